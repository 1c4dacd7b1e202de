#pragma once

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"
#include "twod/common/DecoderResult.h"
#include "twod/common/MirrorMode.h"

namespace veltrosan {
namespace kjq {

// Decodes a sampled DotCode grid in the directions the mirror mode allows.
// Until the DotCode decoding is built it decodes nothing.
class DotCodeDecoder : public VTObjectBase {
public:
    explicit DotCodeDecoder(zxing::MirrorMode mirrorMode) : m_mirrorMode(mirrorMode) {}
    ~DotCodeDecoder() override = default;

    // Null when the grid does not decode.
    virtual VTRef<zxing::DecoderResult> decode(const VTRef<zxing::BitMatrix>& bits);

    // Quarter turns (0 to 3) the last decoded grid was read in.
    int getRotationState() const { return m_rotationState; }

protected:
    zxing::MirrorMode m_mirrorMode;
    int m_rotationState = 0;
};

}  // namespace kjq
}  // namespace veltrosan
