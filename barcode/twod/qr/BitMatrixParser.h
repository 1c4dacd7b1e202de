#pragma once

#include <cstdint>

#include "ostrune/VTArray.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"
#include "twod/qr/FormatInformation.h"
#include "twod/qr/QRVersion.h"

namespace zxing {
namespace qrcode {

// Reads format, version and codewords from a QR module grid. Works on the
// caller's grid in place: readCodewords leaves it unmasked until remask().
class BitMatrixParser : public veltrosan::VTObjectBase {
public:
    // Null for grids below 21 modules or not 1 mod 4 high.
    static veltrosan::VTRef<BitMatrixParser> createBitMatrixParser(const veltrosan::VTRef<BitMatrix>& bits,
                                                                   bool isQRM1, bool skipVersionInfo);

    BitMatrixParser(const veltrosan::VTRef<BitMatrix>& bits, bool isQRM1, bool skipVersionInfo);
    ~BitMatrixParser() override = default;

    virtual veltrosan::VTRef<FormatInformation> readFormatInformation();
    virtual QRVersion* readVersion();
    virtual veltrosan::VTArrayRef<std::uint8_t> readCodewords();
    // Restores the grid after readCodewords; does nothing when the grid is
    // not unmasked, so a reading that failed early leaves it untouched.
    bool remask();

    void setMirror(bool mirror);
    void mirror();
    bool isMirror() const { return m_mirror; }
    bool isQRM1() const { return m_isQRM1; }
    void setQRM1(bool value) { m_isQRM1 = value; }

protected:
    int copyBit(int i, int j, int versionBits) const;
    // Removes a data mask, first restoring any mask removed before.
    void unmask(int reference);

    veltrosan::VTRef<BitMatrix> m_bitMatrix;
    QRVersion* m_parsedVersion = nullptr;
    veltrosan::VTRef<FormatInformation> m_parsedFormatInfo;
    bool m_mirror = false;
    bool m_skipVersionInfo;
    bool m_isQRM1;
    int m_unmaskedWith = -1;  // mask reference currently removed from the grid
};

}  // namespace qrcode
}  // namespace zxing
