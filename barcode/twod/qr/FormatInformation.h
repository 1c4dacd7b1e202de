#pragma once

#include <cstdint>
#include <ostream>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/qr/ErrorCorrectionLevel.h"

namespace zxing {
namespace qrcode {

// Level and data mask read from a symbol's 15-bit format information.
class FormatInformation : public veltrosan::VTObjectBase {
public:
    // formatInfo: the five data bits.
    FormatInformation(int formatInfo, bool isMicro);

    const ErrorCorrectionLevel& getErrorCorrectionLevel() const { return m_errorCorrectionLevel; }
    std::uint8_t getDataMask() const { return m_dataMask; }
    bool isMicro() const { return m_isMicro; }

    // QR Model 2 or Model 1 from the symbol's two copies; null when neither is
    // within three bits of a code word, as read or with the mask word removed.
    static veltrosan::VTRef<FormatInformation> decodeFormatInformation(int maskedFormatInfo1, int maskedFormatInfo2,
                                                                       bool isModel1);
    // Micro QR from its single copy.
    static veltrosan::VTRef<FormatInformation> decodeFormatInformation(int maskedFormatInfo);

    static veltrosan::VTRef<FormatInformation> doDecodeFormatInformation(int maskedFormatInfo1, int maskedFormatInfo2,
                                                                         bool isModel1, bool& found);
    static veltrosan::VTRef<FormatInformation> doDecodeFormatInformation(int maskedFormatInfo, bool& found);

    static int numBitsDiffering(unsigned int a, unsigned int b);

    static const int FORMAT_INFO_MASK_QR = 0x5412;
    static const int FORMAT_INFO_MASK_QR_MODEL1 = 0x2825;
    static const int FORMAT_INFO_MASK_MICRO_QR = 0x4445;
    static const int N_FORMAT_INFO_DECODE_LOOKUPS = 32;

    // (masked format word, data bits) for data 0..31.
    static const int (&qrLookup())[32][2];
    static const int (&model1Lookup())[32][2];
    static const int (&microLookup())[32][2];

private:
    ErrorCorrectionLevel m_errorCorrectionLevel;
    std::uint8_t m_dataMask;
    bool m_isMicro;
};

bool operator==(const FormatInformation& a, const FormatInformation& b);
std::ostream& operator<<(std::ostream& out, const FormatInformation& info);

}  // namespace qrcode
}  // namespace zxing
