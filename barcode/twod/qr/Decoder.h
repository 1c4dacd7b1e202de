#pragma once

#include <cstdint>
#include <vector>

#include "ostrune/VTArray.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"
#include "twod/common/DecoderResult.h"
#include "twod/common/MirrorMode.h"
#include "twod/common/ReedSolomonDecoder.h"
#include "twod/qr/BitMatrixParser.h"

namespace zxing {
namespace qrcode {

class DataBlock;

// Decodes a sampled QR (Model 2 or Model 1) module grid. The grid is changed
// in place: unmasked and restored, and left transposed after a mirrored read.
class Decoder {
public:
    Decoder(MirrorMode mode, bool isQRM1);
    virtual ~Decoder() = default;

    void SetIsWholeImgDecode(bool value) { m_isWholeImage = value; }
    // Whether the last grid turned out to be Model 1.
    bool isQRM1() const { return m_isQRM1; }

    veltrosan::VTRef<DecoderResult> decode(const veltrosan::VTRef<BitMatrix>& bits, bool skipVersionInfo);
    // False when decode would fail before the codewords: on the grid's size,
    // or on the format or version information of each reading its mirror
    // mode tries. Reads only those modules, so a grid holding just them
    // settles it.
    bool formatVersionReadable(const veltrosan::VTRef<BitMatrix>& bits) const;
    veltrosan::VTRef<DecoderResult> decode(veltrosan::VTRef<BitMatrixParser> parser);

    // Corrects one block in place; the bytes stay as they were on failure.
    bool correctErrors(veltrosan::VTArrayRef<std::uint8_t> codewordBytes, int numDataCodewords,
                       int* errorsCorrected) const;

protected:
    using BitStreamParse = veltrosan::VTRef<DecoderResult> (*)(veltrosan::VTArrayRef<std::uint8_t> bytes,
                                                                const QRVersion* version,
                                                                const ErrorCorrectionLevel& level);

    // Splits the codewords into blocks, corrects each, and hands their data
    // codewords in block order to parse; the result carries the codeword and
    // correction counts. Null when any step fails.
    veltrosan::VTRef<DecoderResult> decodeCodewords(veltrosan::VTArrayRef<std::uint8_t> codewords,
                                                    const QRVersion* version, const ErrorCorrectionLevel& level,
                                                    BitStreamParse parse) const;

    ReedSolomonDecoder m_rsDecoder;
    bool m_isWholeImage = false;
    bool m_isQRM1;
    MirrorMode m_mirrorMode;

private:
    // Reads the grid again as its mirror image; false when its format or
    // version cannot be read that way.
    bool decodeMirrored(const veltrosan::VTRef<BitMatrixParser>& parser, veltrosan::VTRef<DecoderResult>& result);
};

void decodeQRCode(MirrorMode mode, const veltrosan::VTRef<BitMatrix>& bits, veltrosan::VTRef<DecoderResult>& result);

}  // namespace qrcode
}  // namespace zxing
