#pragma once

#include <string>

namespace zxing {
namespace qrcode {

class QRVersion;

// A Micro QR segment mode with its count lengths for M1..M4 (-1 where the
// mode does not exist) and the QR mode indicator of the same kind.
class MicroQRMode {
public:
    MicroQRMode(int m1, int m2, int m3, int m4, int bits, const char* name)
        : m_characterCountBitsForVersions{m1, m2, m3, m4}, m_bits(bits), m_name(name)
    {
    }

    int getBits() const { return m_bits; }
    const std::string& getName() const { return m_name; }
    int getCharacterCountBits(const QRVersion* version) const;
    static int getModeIndicatorLength(const QRVersion* version);
    // Terminator bits left after the mode indicator and a zero count.
    int getRemainingTerminatorLength(const QRVersion* version) const;

    static const MicroQRMode& forBits(int bits, bool& ok);

    // The symbol's segment modes are the four that forBits reads; TERMINATOR
    // and HANZI exist for callers that name the QR indicators.
    static const MicroQRMode TERMINATOR;
    static const MicroQRMode NUMERIC;
    static const MicroQRMode ALPHANUMERIC;
    static const MicroQRMode BYTE;
    static const MicroQRMode KANJI;
    static const MicroQRMode HANZI;
    static const int TERMINATOR_LENGTH[4];

private:
    static int index(const QRVersion* version);

    int m_characterCountBitsForVersions[4];
    int m_bits;
    std::string m_name;
};

inline bool operator==(const MicroQRMode& a, const MicroQRMode& b)
{
    return a.getBits() == b.getBits();
}

}  // namespace qrcode
}  // namespace zxing
