#pragma once

#include "oned/KJQIFragmentDecoder.h"

namespace veltrosan {
namespace kjq {

// Code 11 characters "0".."9" and "-": 11 rows of 5 elements (1 narrow, 3 wide).
constexpr int kCode11Rows = 11;
constexpr int kCode11Elements = 5;
extern const int CODE11_PATTERNS[kCode11Rows * kCode11Elements];

// Reads Code 11 by scoring every pattern, and verifies its check digits when
// the format's settings ask for it.
class KJQCode11FragmentDecoder : public KJQIFragmentDecoder {
public:
    void GetPatternTab(PatternTable& out, bool second, bool) override;
    void SetStartOrEndPattern(DecodeFragmentInfo& info, OnedPattern& p, bool isStart) override;
    bool DecodeFragmentInner(DecodeFragmentInfo& info, int* barWidths, int* widths, bool& parityFlag,
                             bool& moduleEstimated, int& charCount, OnedUnit& unit, OnedUnit& secondUnit) override;
    bool TableMatchInner(DecodeFragmentInfo&, std::vector<OnedPattern>&, std::vector<OnedPattern>&, OnedPattern&,
                         int*, int*, int, int*, int, bool*) override
    {
        return false;
    }
    void PatternToChar(OnedPattern& p, int codeSet, bool flag, char prev) override;
    bool TryGetDecodeResultStr(void* decoder, std::string& text, std::string& rawText, std::vector<int>* choices,
                               std::vector<int>& widthsOut, bool& flagOut, int& confidence,
                               int& averageScore) override;
    bool ResultCheckSuccess(void* decoder, std::string& text, int value) override;

    // Whether text ends in its check digits: one (C) below 12 characters,
    // two (C then K) from 12 on; '-' counts 10.
    static bool CheckDigitsHold(const std::string& text);
};

extern KJQCode11FragmentDecoder* const Code11FragmentDecoder;

}  // namespace kjq
}  // namespace veltrosan
