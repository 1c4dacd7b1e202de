#pragma once

#include "localization/PixBoundDetector.h"

namespace veltrosan {
namespace kjq {

// Bound search on the 2D component of a composite code. Its extend limit is
// never switched on, so the search runs as the plain one.
class VT_API PixBoundDetector_PDF417 : public PixBoundDetector {
public:
    explicit PixBoundDetector_PDF417(const VTMatrix* image) : PixBoundDetector(image) {}

    void LimitMaxExtendDistance() override;
    bool CheckWhetherExtendTooFar() override;
    void HandleBoundLineThatExtendTooFar(bool& done) override;

protected:
    bool m_extendLimited = false;
};

}  // namespace kjq
}  // namespace veltrosan
