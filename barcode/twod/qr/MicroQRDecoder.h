#pragma once

#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"
#include "twod/common/DecoderResult.h"
#include "twod/common/MirrorMode.h"
#include "twod/qr/Decoder.h"
#include "twod/qr/MicroQRBitMatrixParser.h"

namespace zxing {
namespace qrcode {

// Decodes Micro QR grids (M1..M4) with the QR machinery.
class MicroQRDecoder : public Decoder {
public:
    explicit MicroQRDecoder(MirrorMode mode) : Decoder(mode, false) {}

    veltrosan::VTRef<DecoderResult> decode(const veltrosan::VTRef<BitMatrix>& bits);
    veltrosan::VTRef<DecoderResult> decode(veltrosan::VTRef<MicroQRBitMatrixParser> parser);

private:
    // Reads the grid again as its mirror image; false when its version or
    // format cannot be read that way.
    bool decodeMirrored(const veltrosan::VTRef<MicroQRBitMatrixParser>& parser,
                        veltrosan::VTRef<DecoderResult>& result);
};

// Whether a symbol number fits the grid's version (a smaller one is read
// with the grid's version and the level it names).
bool checkVersionAndECLevel(const ErrorCorrectionLevel& level, QRVersion& version);

}  // namespace qrcode
}  // namespace zxing

// Decoder table entry of the barcode library; result is null on failure.
void MicroQRDecode(veltrosan::VTRef<zxing::DecoderResult>& result, zxing::MirrorMode mode, bool wholeImage,
                   const veltrosan::VTRef<zxing::BitMatrix>& bits);
