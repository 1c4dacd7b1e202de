#pragma once

#include <string>

namespace zxing {
namespace qrcode {

class QRVersion;

// A QR segment mode: its four-bit indicator and count lengths.
class Mode {
public:
    Mode(int countBits1to9, int countBits10to26, int countBits27to40, int bits, const char* name)
        : m_characterCountBitsForVersions{countBits1to9, countBits10to26, countBits27to40}, m_bits(bits), m_name(name)
    {
    }

    int getBits() const { return m_bits; }
    const std::string& getName() const { return m_name; }
    // Model 1 numbers (above 40) count as their Model 1 version.
    int getCharacterCountBits(const QRVersion* version) const;

    // ok becomes false for indicators that name no mode.
    static const Mode& forBits(int bits, bool& ok);

    static const Mode TERMINATOR;
    static const Mode NUMERIC;
    static const Mode ALPHANUMERIC;
    static const Mode STRUCTURED_APPEND;
    static const Mode BYTE;
    static const Mode FNC1_FIRST_POSITION;
    static const Mode ECI;
    static const Mode KANJI;
    static const Mode FNC1_SECOND_POSITION;
    static const Mode HANZI;

private:
    int m_characterCountBitsForVersions[3];
    int m_bits;
    std::string m_name;
};

inline bool operator==(const Mode& a, const Mode& b)
{
    return a.getBits() == b.getBits();
}
inline bool operator!=(const Mode& a, const Mode& b)
{
    return !(a == b);
}

}  // namespace qrcode
}  // namespace zxing
