#pragma once

#include "twod/qr/BitMatrixParser.h"

namespace zxing {
namespace qrcode {

// Reads a Micro QR grid: version from the dimension, one format copy, no
// skipped column, and a four-bit last data codeword in M1 and M3.
class MicroQRBitMatrixParser : public BitMatrixParser {
public:
    // Null unless the grid is square, odd and above 10 modules.
    static veltrosan::VTRef<MicroQRBitMatrixParser> createBitMatrixParser(const veltrosan::VTRef<BitMatrix>& bits);

    explicit MicroQRBitMatrixParser(const veltrosan::VTRef<BitMatrix>& bits) : BitMatrixParser(bits, false, false) {}

    veltrosan::VTRef<FormatInformation> readFormatInformation() override;
    QRVersion* readVersion() override;
    veltrosan::VTArrayRef<std::uint8_t> readCodewords() override;
};

}  // namespace qrcode
}  // namespace zxing
