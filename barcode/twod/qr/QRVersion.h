#pragma once

#include <mutex>
#include <vector>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"
#include "twod/common/ECBlocks.h"
#include "twod/qr/ErrorCorrectionLevel.h"

namespace zxing {
namespace qrcode {

// One symbol size: QR Model 2 versions 1..40 (numbers 1..40), Model 1
// versions 1..14 (numbers 41..54) and Micro QR M1..M4 (numbers -1..-4).
class QRVersion : public veltrosan::VTObjectBase {
public:
    QRVersion(int versionNumber, std::vector<int> alignmentPatternCenters,
              std::vector<veltrosan::VTRef<ECBlocks>> ecBlocks, bool isMicro);

    int getVersionNumber() const { return m_versionNumber; }
    const std::vector<int>& getAlignmentPatternCenters() const { return m_alignmentPatternCenters; }
    int getTotalCodewords() const { return m_totalCodewords; }
    int getDimensionForVersion() const;
    bool isMicro() const { return m_isMicro; }
    bool isModel1() const { return m_versionNumber > 40; }
    // Null where the version lacks the level.
    veltrosan::VTRef<ECBlocks> getECBlocksForLevel(const ErrorCorrectionLevel& level) const;

    // Every function-pattern module set; null when a region does not fit.
    veltrosan::VTRef<BitMatrix> buildFunctionPattern() const;
    // The same, built on first use and shared by every reader of the
    // version (codeword reads run once per candidate grid).
    const BitMatrix* functionPattern() const;

    static QRVersion* getVersionForNumber(int number, bool isMicro = false, bool isModel1 = false);
    static QRVersion* getProvisionalVersionForDimension(int dimension);
    // The Model 2 version of an 18-bit version word, up to 3 bits wrong.
    static QRVersion* decodeVersionInformation(unsigned int versionBits);

    // The 18-bit version words of versions 7..40.
    static const std::vector<unsigned int>& versionDecodeInfo();
    static const int N_VERSION_DECODE_INFOS = 34;

    // Micro M1..M4, Model 2 versions 1..40, then Model 1 versions 1..14;
    // built on first use, so a process that reads no QR code never pays for it.
    static const std::vector<veltrosan::VTRef<QRVersion>>& versions();

private:
    int m_versionNumber;
    std::vector<int> m_alignmentPatternCenters;
    std::vector<veltrosan::VTRef<ECBlocks>> m_ecBlocks;
    int m_totalCodewords;
    bool m_isMicro;
    mutable std::once_flag m_functionPatternBuilt;
    mutable veltrosan::VTRef<BitMatrix> m_functionPattern;
};

}  // namespace qrcode
}  // namespace zxing
