#include "twod/qr/ErrorCorrectionLevel.h"

namespace zxing {
namespace qrcode {

const ErrorCorrectionLevel ErrorCorrectionLevel::L(0, 1, "L");
const ErrorCorrectionLevel ErrorCorrectionLevel::M(1, 0, "M");
const ErrorCorrectionLevel ErrorCorrectionLevel::Q(2, 3, "Q");
const ErrorCorrectionLevel ErrorCorrectionLevel::H(3, 2, "H");

const ErrorCorrectionLevel& ErrorCorrectionLevel::forBits(int bits)
{
    // Indexed by the two format bits: 00 M, 01 L, 10 H, 11 Q.
    static const ErrorCorrectionLevel* const FOR_BITS[4] = {&M, &L, &H, &Q};
    return *FOR_BITS[bits & 3];
}

std::ostream& operator<<(std::ostream& out, const ErrorCorrectionLevel& level)
{
    return out << level.name();
}

}  // namespace qrcode
}  // namespace zxing
