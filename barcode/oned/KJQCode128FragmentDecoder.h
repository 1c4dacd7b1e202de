#pragma once

#include "oned/Code128Tables.h"
#include "oned/KJQIFragmentDecoder.h"

namespace veltrosan {
namespace kjq {

// Function codes PatternToChar writes into OnedPattern::charKind.
enum Code128CharKind : int {
    C128_FNC1 = 0,
    C128_FNC2 = 1,
    C128_FNC3 = 2,
    C128_FNC4_A = 3,
    C128_FNC4_B = 4,
    C128_SHIFT = 5,
    C128_CODE_A = 6,
    C128_CODE_B = 7,
    C128_CODE_C = 8,
    C128_ORDINARY = 9,
};

// Code sets by the value that switches to them.
constexpr int kCode128SetA = 101;
constexpr int kCode128SetB = 100;
constexpr int kCode128SetC = 99;

// Reads Code 128: rows pre-selected by an edge-distance key and filtered by
// their widest and narrowest elements, scored by edge distances, assembled
// through code sets A, B, C with SHIFT, FNC1 and FNC4 and checked modulo 103.
class KJQCode128FragmentDecoder final : public KJQIFragmentDecoder {
public:
    void GetPatternTab(PatternTable& out, bool second, bool) override;
    void SetStartOrEndPattern(DecodeFragmentInfo& info, OnedPattern& p, bool isStart) override;
    bool FindStartOrEndInner(DecodeFragmentInfo& info, int* widths, int* barWidths, int count, OnedPattern& pattern,
                             std::vector<OnedPattern>& found, int direction, bool isStart, int* sizes,
                             int* startRows) override;
    bool DecodeFragmentInner(DecodeFragmentInfo& info, int* barWidths, int* widths, bool& parityFlag,
                             bool& moduleEstimated, int& charCount, OnedUnit& unit, OnedUnit& secondUnit) override;
    bool TableMatchInner(DecodeFragmentInfo& info, std::vector<OnedPattern>& candidates,
                         std::vector<OnedPattern>& scratch, OnedPattern& pattern, int* widths, int* barWidths,
                         int count, int* order, int key, bool* fullSearch) override;
    void updateAllCandidatePatterns(std::vector<OnedPattern>& candidates, DecodeFragmentInfo& info,
                                    const std::vector<DeblurResultBar>& bars, int* widths, int count,
                                    int defaultScore, int* existing, float* pairWidths, bool reversed) override;
    // Character and charKind of p's row in code set codeSet (101 A, 100 B,
    // 99 C); high raises characters of A and B by 128.
    void PatternToChar(OnedPattern& p, int codeSet, bool high, char prev) override;
    bool TryGetDecodeResultStr(void* decoder, std::string& text, std::string& rawText, std::vector<int>* choices,
                               std::vector<int>& widthsOut, bool& flagOut, int& confidence,
                               int& averageScore) override;
    // True when value mod 103 is the check character of the decoder's result.
    bool ResultCheckSuccess(void* decoder, std::string& text, int value) override;

    // The first row whose six module widths equal modules, else -1.
    static int GetPatternMatchedCharIdx(const int* modules, int count = kCode128Elements);
};

extern KJQCode128FragmentDecoder* const Code128FragmentDecoder;

}  // namespace kjq
}  // namespace veltrosan
