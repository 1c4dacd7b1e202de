/*
 * Defines the QR segment modes, finds the mode for a four-bit indicator and gives the width of its
 * character count field, which grows with the version in three steps.
 */
#include "twod/qr/Mode.h"

#include "twod/qr/QRVersion.h"

namespace zxing {
namespace qrcode {

const Mode Mode::TERMINATOR(0, 0, 0, 0x00, "TERMINATOR");
const Mode Mode::NUMERIC(10, 12, 14, 0x01, "NUMERIC");
const Mode Mode::ALPHANUMERIC(9, 11, 13, 0x02, "ALPHANUMERIC");
const Mode Mode::STRUCTURED_APPEND(0, 0, 0, 0x03, "STRUCTURED_APPEND");
const Mode Mode::BYTE(8, 16, 16, 0x04, "BYTE");
const Mode Mode::FNC1_FIRST_POSITION(0, 0, 0, 0x05, "FNC1_FIRST_POSITION");
const Mode Mode::ECI(0, 0, 0, 0x07, "ECI");
const Mode Mode::KANJI(8, 10, 12, 0x08, "KANJI");
const Mode Mode::FNC1_SECOND_POSITION(0, 0, 0, 0x09, "FNC1_SECOND_POSITION");
const Mode Mode::HANZI(8, 10, 12, 0x0D, "HANZI");

// Indicators 0x6, 0xA to 0xC, 0xE and 0xF name no mode. They return TERMINATOR with ok false, so a
// caller has to check ok to tell them from a real end of data.
const Mode& Mode::forBits(int bits, bool& ok)
{
    ok = true;
    switch (bits) {
    case 0x0:
        return TERMINATOR;
    case 0x1:
        return NUMERIC;
    case 0x2:
        return ALPHANUMERIC;
    case 0x3:
        return STRUCTURED_APPEND;
    case 0x4:
        return BYTE;
    case 0x5:
        return FNC1_FIRST_POSITION;
    case 0x7:
        return ECI;
    case 0x8:
        return KANJI;
    case 0x9:
        return FNC1_SECOND_POSITION;
    case 0xD:
        return HANZI;
    default:
        ok = false;
        return TERMINATOR;
    }
}

// A null version counts as version 1. Number 45 becomes 5, which gives NUMERIC 10 bits, while
// version 10 gives it 12. Negative Micro QR numbers would fall into the first range; their widths
// are in MicroQRMode.
int Mode::getCharacterCountBits(const QRVersion* version) const
{
    int number = version ? version->getVersionNumber() : 1;
    if (number > 40)
        number -= 40;
    if (number <= 9)
        return m_characterCountBitsForVersions[0];
    if (number <= 26)
        return m_characterCountBitsForVersions[1];
    return m_characterCountBitsForVersions[2];
}

}  // namespace qrcode
}  // namespace zxing
