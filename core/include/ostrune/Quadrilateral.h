#pragma once

#include "ostrune/VTExport.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace basic_structures {

#pragma pack(push, 1)

// Public quadrilateral; its points are meant to run clockwise on the image.
class VT_API CQuadrilateral {
public:
    // True when p lies strictly right of all four directed edges; a point on
    // an edge is outside.
    bool Contains(const CPoint* p) const;
    // Integer area from the two triangles on the 0-2 diagonal.
    int GetArea() const;

    CPoint points[4];
};

#pragma pack(pop)

// True when p is strictly right of the directed line a->b (y grows downward).
VT_API bool IsPointAtRightOfLine(const CPoint& a, const CPoint& b, const CPoint& p);
// Euclidean distance rounded half away from zero.
VT_API int CalcDistanceOfPoints(const CPoint& a, const CPoint& b);

}  // namespace basic_structures
}  // namespace veltrosan
