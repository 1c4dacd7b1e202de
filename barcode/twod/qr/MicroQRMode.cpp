/*
 * Holds the Micro QR segment modes and the field widths that change with the version. The lookups
 * share one index, 0 to 3 for M1 to M4, which is also the length of the mode indicator in bits.
 */
#include "twod/qr/MicroQRMode.h"

#include "twod/qr/QRVersion.h"

namespace zxing {
namespace qrcode {

const MicroQRMode MicroQRMode::TERMINATOR(0, 0, 0, 0, 0x00, "TERMINATOR");
const MicroQRMode MicroQRMode::NUMERIC(3, 4, 5, 6, 0x01, "NUMERIC");
const MicroQRMode MicroQRMode::ALPHANUMERIC(-1, 3, 4, 5, 0x02, "ALPHANUMERIC");
const MicroQRMode MicroQRMode::BYTE(-1, -1, 4, 5, 0x04, "BYTE");
const MicroQRMode MicroQRMode::KANJI(-1, -1, 3, 4, 0x08, "KANJI");
const MicroQRMode MicroQRMode::HANZI(-1, -1, 3, 4, 0x0D, "HANZI");
const int MicroQRMode::TERMINATOR_LENGTH[4] = {3, 5, 7, 9};

// Version -3 gives 2. Null and positive QR numbers end up at 0 and numbers below -4 at 3, so the
// tables are not read out of range.
int MicroQRMode::index(const QRVersion* version)
{
    int i = version ? -version->getVersionNumber() - 1 : 0;
    return i < 0 ? 0 : (i > 3 ? 3 : i);
}

// The indicator differs from getBits(): 2 selects BYTE, whose getBits() is 4. An unknown value
// also returns NUMERIC, so ok has to be checked.
const MicroQRMode& MicroQRMode::forBits(int bits, bool& ok)
{
    ok = true;
    switch (bits) {
    case 0:
        return NUMERIC;
    case 1:
        return ALPHANUMERIC;
    case 2:
        return BYTE;
    case 3:
        return KANJI;
    default:
        ok = false;
        return NUMERIC;
    }
}

int MicroQRMode::getCharacterCountBits(const QRVersion* version) const
{
    return m_characterCountBitsForVersions[index(version)];
}

int MicroQRMode::getModeIndicatorLength(const QRVersion* version)
{
    return index(version);
}

// In M4, KANJI leaves 9 - 3 - 4 = 2 bits and NUMERIC 9 - 3 - 6 = 0.
int MicroQRMode::getRemainingTerminatorLength(const QRVersion* version) const
{
    int i = index(version);
    return TERMINATOR_LENGTH[i] - i - getCharacterCountBits(version);
}

}  // namespace qrcode
}  // namespace zxing
