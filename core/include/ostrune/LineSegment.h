#pragma once

#include "ostrune/VTExport.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace basic_structures {

#pragma pack(push, 1)

// Public line segment. Derived working segments cache values derived from the
// end points and recompute them in Init.
class VT_API CLineSegment {
public:
    CLineSegment() = default;
    CLineSegment(const CPoint& start, const CPoint& end) : startPoint(start), endPoint(end) {}
    CLineSegment(const CLineSegment&) = default;
    CLineSegment& operator=(const CLineSegment& other)
    {
        startPoint = other.startPoint;
        endPoint = other.endPoint;
        return *this;
    }

    virtual void Init() {}
    virtual ~CLineSegment() = default;

    const CPoint& GetStartPoint() const { return startPoint; }
    const CPoint& GetEndPoint() const { return endPoint; }
    void SetStartPoint(const CPoint& point)
    {
        startPoint = point;
        Init();
    }
    void SetEndPoint(const CPoint& point)
    {
        endPoint = point;
        Init();
    }

    CPoint startPoint;
    CPoint endPoint;
};

#pragma pack(pop)

}  // namespace basic_structures
}  // namespace veltrosan
