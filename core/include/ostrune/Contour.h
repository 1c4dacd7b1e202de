#pragma once

#include "ostrune/VTExport.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace basic_structures {

#pragma pack(push, 1)

// Public contour: an owned array of points.
class VT_API CContour {
public:
    CContour() : pointsCount(0), points(nullptr) {}
    ~CContour() { delete[] points; }
    CContour(const CContour&) = delete;
    CContour& operator=(const CContour&) = delete;

    int pointsCount;
    CPoint* points;  // array-new, or null
};

#pragma pack(pop)

}  // namespace basic_structures
}  // namespace veltrosan
