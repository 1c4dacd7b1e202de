#pragma once

#include <cstdint>

#include "ostrune/VTArray.h"
#include "ostrune/VTRef.h"
#include "twod/common/DecoderResult.h"
#include "twod/qr/ErrorCorrectionLevel.h"
#include "twod/qr/QRVersion.h"

namespace zxing {
namespace qrcode {

// Reads Micro QR data codewords: short mode indicators, version-specific
// count lengths and a 3..9 bit terminator.
class MicroQRDecodedBitStreamParser {
public:
    static veltrosan::VTRef<DecoderResult> decode(veltrosan::VTArrayRef<std::uint8_t> bytes, const QRVersion* version,
                                                  const ErrorCorrectionLevel& level);
};

}  // namespace qrcode
}  // namespace zxing
