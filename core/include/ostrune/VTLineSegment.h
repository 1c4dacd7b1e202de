#pragma once

#include "ostrune/LineSegment.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {

// Reference-counted line segment from start to end.
class VT_API VT_LineSegment : public basic_structures::CLineSegment, public VTObjectBase {
public:
    VT_LineSegment() = default;
    VT_LineSegment(const VTPoint_<int>& start, const VTPoint_<int>& end) : CLineSegment(start, end) {}
    VT_LineSegment(const VT_LineSegment&) = default;
    VT_LineSegment& operator=(const VT_LineSegment&) = default;
    ~VT_LineSegment() override = default;

    void SetVertices(const VTPoint_<int>& start, const VTPoint_<int>& end)
    {
        startPoint = start;
        endPoint = end;
        Init();
    }
    void SetVertices(const VTPoint_<int>* twoPoints) { SetVertices(twoPoints[0], twoPoints[1]); }
    virtual void SwapVertices();

    // Copies the start and end points.
    void GetVertices(VTPoint_<int>* twoOut) const
    {
        twoOut[0] = startPoint;
        twoOut[1] = endPoint;
    }
    // True when an end point lies outside [0, width) x [0, height).
    bool IsOutOfBounds(int width, int height) const;
};

}  // namespace veltrosan
