#pragma once

#include "ostrune/IntermediateResultUnit.h"
#include "ostrune/LineSegment.h"

namespace veltrosan {
namespace intermediate_results {

// The straight line segments extracted from a region's contours.
class VT_API CLineSegmentsUnit : public CIntermediateResultUnit {
public:
    virtual int GetCount() const = 0;
    // Null for an index out of range.
    virtual const basic_structures::CLineSegment* GetLineSegment(int index) const = 0;
};

}  // namespace intermediate_results
}  // namespace veltrosan
