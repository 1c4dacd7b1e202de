#pragma once

#include <cstdint>

#include "ostrune/VTArray.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"
#include "twod/common/DecoderResult.h"
#include "twod/common/MirrorMode.h"
#include "twod/common/ReedSolomonDecoder.h"

namespace zxing {
namespace maxicode {

// Corrects the primary and secondary messages of a MaxiCode grid and
// parses the data codewords of its mode.
class Decoder {
public:
    explicit Decoder(int mirrorMode = MM_NORMAL);

    veltrosan::VTRef<DecoderResult> decode(veltrosan::VTRef<BitMatrix> bits);
    // part 0 takes all codewords, 1 the even and 2 the odd offsets from start.
    bool correctErrors(veltrosan::VTArrayRef<std::uint8_t> codewords, int start, int dataCodewords, int ecCodewords,
                       int part, int& errorsCorrected);

    // Kept for the reader's interface; MaxiCode has no mirror reading.
    int getMirrorMode() const { return m_mirrorMode; }

private:
    ReedSolomonDecoder m_rsDecoder;
    int m_mirrorMode;
};

// Entry placed into the reader's decoder table: the result of a decoder that
// reads the grid as printed.
void MaxiCodeDecode(veltrosan::VTRef<BitMatrix> bits, veltrosan::VTRef<DecoderResult>& result);

}  // namespace maxicode
}  // namespace zxing
