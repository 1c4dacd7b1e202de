#pragma once

#include <ostream>
#include <string>

namespace zxing {
namespace qrcode {

// A QR error-correction level. For Micro QR, bits holds the three-bit symbol
// number instead of the two format bits.
class ErrorCorrectionLevel {
public:
    ErrorCorrectionLevel(int ordinal, int bits, const std::string& name)
        : m_ordinal(ordinal), m_bits(bits), m_name(name)
    {
    }

    int ordinal() const { return m_ordinal; }
    int bits() const { return m_bits; }
    const std::string& name() const { return m_name; }
    operator std::string() const { return m_name; }

    // bits must be 0..3.
    static const ErrorCorrectionLevel& forBits(int bits);
    static bool isValidBits(int, bool) { return true; }

    static const ErrorCorrectionLevel L;
    static const ErrorCorrectionLevel M;
    static const ErrorCorrectionLevel Q;
    static const ErrorCorrectionLevel H;
    static const int N_LEVELS = 4;

private:
    int m_ordinal;
    int m_bits;
    std::string m_name;
};

std::ostream& operator<<(std::ostream& out, const ErrorCorrectionLevel& level);

}  // namespace qrcode
}  // namespace zxing
