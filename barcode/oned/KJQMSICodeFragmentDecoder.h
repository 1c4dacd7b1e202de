#pragma once

#include <string>

#include "oned/KJQIFragmentDecoder.h"

namespace veltrosan {
namespace kjq {

// MSI digits: ten rows of eight elements, each bit of the digit (most
// significant first) a bar-space pair, 0 = 1 2 and 1 = 2 1.
constexpr int kMsiRows = 10;
constexpr int kMsiElements = 8;
extern const int MSI_PATTERNS[kMsiRows * kMsiElements];
extern const PatternTable MSICodeTable;

// Reads MSI by scoring every digit, and verifies the check digits the
// format's settings name ("MSICCDC_*"), modulo 10 when nothing is set.
class KJQMSICodeFragmentDecoder : public KJQIFragmentDecoder {
public:
    bool DecodeFragmentInner(DecodeFragmentInfo& info, int* barWidths, int* widths, bool& parityFlag,
                             bool& moduleEstimated, int& charCount, OnedUnit& unit, OnedUnit& secondUnit) override;
    bool TableMatchInner(DecodeFragmentInfo&, std::vector<OnedPattern>&, std::vector<OnedPattern>&, OnedPattern&,
                         int*, int*, int, int*, int, bool*) override
    {
        return false;
    }
    void GetPatternTab(PatternTable& out, bool second, bool) override;
    bool TryGetDecodeResultStr(void* decoder, std::string& text, std::string& rawText, std::vector<int>* choices,
                               std::vector<int>& widthsOut, bool& flagOut, int& confidence,
                               int& averageScore) override;
    bool ResultCheckSuccess(void* decoder, std::string& text, int value) override;
    void SetStartOrEndPattern(DecodeFragmentInfo& info, OnedPattern& p, bool isStart) override;

    // The check mode of decoder's format settings, modulo 10 without any.
    static int CheckMode(const void* decoder);
    // How many check digits mode verifies: 0, 1 or 2.
    static int CheckDigitCount(int mode);
    // Whether text (check digits last) passes the check of mode, an
    // MSICodeCheckDigitCalculation value.
    static bool CheckDigitsHold(const std::string& text, int mode);
    // Luhn-style sum of data with checkDigit: every other digit from the right doubled.
    static bool TenCheck(std::string& data, int checkDigit);
    // Weights 2..7 from the right, repeating.
    static bool ElevenCheck(std::string data, int checkDigit);
};

extern KJQMSICodeFragmentDecoder* const MSICodeFragmentDecoder;

}  // namespace kjq
}  // namespace veltrosan
