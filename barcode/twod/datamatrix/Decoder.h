#pragma once

#include <cstdint>

#include "ostrune/VTArray.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"
#include "twod/common/DecoderResult.h"
#include "twod/common/ReedSolomonDecoder.h"
#include "twod/common/MirrorMode.h"

namespace zxing {
namespace datamatrix {

class BitMatrixParser;

// Decodes the module grid of a whole ECC 200 symbol (finder and timing
// borders included), retrying as a mirror image when the mode allows.
class Decoder {
public:
    explicit Decoder(int mirrorMode = MM_BOTH);

    veltrosan::VTRef<DecoderResult> decode(veltrosan::VTRef<BitMatrix> bits);
    bool correctErrors(veltrosan::VTArrayRef<std::uint8_t> codewordBytes, int numDataCodewords,
                       int& errorsCorrected);

private:
    enum class Pass { Decoded, RetryMirrored, Failed };
    Pass decodeOnce(BitMatrixParser& parser, bool retryAllowed, veltrosan::VTRef<DecoderResult>& result);

    ReedSolomonDecoder m_rsDecoder;
    int m_mirrorMode;
};

}  // namespace datamatrix
}  // namespace zxing
