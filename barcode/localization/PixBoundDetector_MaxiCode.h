#pragma once

#include "localization/PixBoundDetector.h"

namespace veltrosan {
namespace kjq {

// Bound search on MaxiCode zones: the line may not leave the zone's
// reference point farther than the MaxiCode extend distance; a line that
// does falls back to a quiet line between the given and the current one.
class VT_API PixBoundDetector_MaxiCode : public PixBoundDetector {
public:
    explicit PixBoundDetector_MaxiCode(const VTMatrix* image) : PixBoundDetector(image) {}

    void LimitMaxExtendDistance() override;
    bool CheckWhetherExtendTooFar() override;
    void HandleBoundLineThatExtendTooFar(bool& done) override;

protected:
    bool m_extendLimited = false;
    float m_maxiCodeExtend = -1.0f;
};

}  // namespace kjq
}  // namespace veltrosan
