#pragma once

#include <utility>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/ResultPoint.h"

namespace veltrosan {
namespace kjq {

// One side of a DataMatrix candidate quadrilateral with the number of colour
// changes along it: the solid L sides have the fewest.
class ResultPointsAndTransitions : public VTObjectBase {
public:
    ResultPointsAndTransitions(VTRef<zxing::ResultPoint> from, VTRef<zxing::ResultPoint> to, int transitions)
        : to(std::move(to)), from(std::move(from)), transitions(transitions)
    {
    }

    const VTRef<zxing::ResultPoint>& getFrom() const { return from; }
    const VTRef<zxing::ResultPoint>& getTo() const { return to; }
    int getTransitions() const { return transitions; }

    VTRef<zxing::ResultPoint> to;
    VTRef<zxing::ResultPoint> from;
    int transitions;
};

}  // namespace kjq
}  // namespace veltrosan
