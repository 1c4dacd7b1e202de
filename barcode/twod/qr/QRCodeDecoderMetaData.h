#pragma once

#include <utility>
#include <vector>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/ResultPoint.h"

namespace zxing {
namespace qrcode {

// Tells a reader that a symbol was read mirrored, so its corner points
// can be put back in the upright order.
class QRCodeDecoderMetaData : public veltrosan::VTObjectBase {
public:
    explicit QRCodeDecoderMetaData(bool mirrored) : m_mirrored(mirrored) {}

    bool isMirrored() const { return m_mirrored; }
    void applyMirroredCorrection(std::vector<veltrosan::VTRef<ResultPoint>>& points) const
    {
        if (!m_mirrored || points.size() < 3)
            return;
        std::swap(points[0], points[2]);
    }

private:
    bool m_mirrored;
};

}  // namespace qrcode
}  // namespace zxing
