#pragma once

#include "localization/PixBoundDetector.h"

namespace veltrosan {
namespace kjq {

// Bound search on 1D zones: in the long-side mode the line may travel at
// most two thirds of the zone's shortest side from where it started, and a
// line that goes farther falls back to a quiet line between the two.
class VT_API PixBoundDetector_1D : public PixBoundDetector {
public:
    explicit PixBoundDetector_1D(const VTMatrix* image) : PixBoundDetector(image) {}

    void LimitMaxExtendDistance() override;
    bool CheckWhetherExtendTooFar() override;
    void HandleBoundLineThatExtendTooFar(bool& done) override;
    bool IsExtendLimited() const { return m_extendLimited; }

protected:
    bool m_extendLimited = false;
};

}  // namespace kjq
}  // namespace veltrosan
