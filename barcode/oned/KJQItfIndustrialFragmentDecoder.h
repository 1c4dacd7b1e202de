#pragma once

#include "oned/KJQIFragmentDecoder.h"

namespace veltrosan {
namespace kjq {

// The 2 of 5 digits: ten rows of five elements, two wide (3) and three narrow (1).
constexpr int kTwoOfFiveRows = 10;
constexpr int kTwoOfFiveElements = 5;
extern const int ITF_INDUSTRY25_MIDDLE_PATTERNS[kTwoOfFiveRows * kTwoOfFiveElements];
// Digit by 2^(4 - p) + 2^(4 - q) for the wide positions p and q, -1 for none.
constexpr int kTwoOfFiveHashSize = 32;
extern const int ITF_INDUSTRY_HASH[kTwoOfFiveHashSize];
extern const PatternTable ITFTable;
extern const PatternTable INDUSTRY25Table;

// Reads Interleaved, Industrial and Matrix 2 of 5: the positions of a digit's
// two wide elements name it. ITF carries one digit in the bars and the next
// in the spaces of each step; Industrial carries its digits in the bars alone.
class KJQItfIndustrialFragmentDecoder : public KJQIFragmentDecoder {
public:
    bool FindStartOrEndInner(DecodeFragmentInfo& info, int* widths, int* barWidths, int count, OnedPattern& pattern,
                             std::vector<OnedPattern>& found, int direction, bool isStart, int* sizes,
                             int* startRows) override;
    bool DecodeFragmentInner(DecodeFragmentInfo& info, int* barWidths, int* widths, bool& parityFlag,
                             bool& moduleEstimated, int& charCount, OnedUnit& unit, OnedUnit& secondUnit) override;
    bool TableMatchInner(DecodeFragmentInfo& info, std::vector<OnedPattern>& candidates,
                         std::vector<OnedPattern>& scratch, OnedPattern& pattern, int* widths, int* barWidths,
                         int count, int* order, int key, bool* fullSearch) override;
    // ITFTable when second is set, else INDUSTRY25Table (Matrix 2 of 5 shares it).
    void GetPatternTab(PatternTable& out, bool second, bool) override;
    void SetStartOrEndPattern(DecodeFragmentInfo& info, OnedPattern& p, bool isStart) override;
    // ITF digits come in pairs: a result of an odd digit count is refused.
    bool TryGetDecodeResultStr(void* decoder, std::string& text, std::string& rawText, std::vector<int>* choices,
                               std::vector<int>& widthsOut, bool& flagOut, int& confidence,
                               int& averageScore) override;

    // The digit whose wide elements sit at positions p and q, -1 for none.
    static int DigitOfWidePair(int p, int q);

    // A digit's candidates, best first, as a match puts them into its unit.
    struct DigitMatch {
        int found = 0;
        OnedPattern matches[3];

        void PlaceInto(OnedUnit& unit) const;
    };

private:
    // Matches one digit's five elements (order widest first) into match,
    // each candidate row scored in place: by the row's narrow and wide
    // widths, else by the digit's own.
    bool MatchDigit(DecodeFragmentInfo& info, int* elements, int* order, DigitMatch& match);
    // The table match of one digit's elements, each candidate row scored in
    // place; a row whose two wide elements differ in width is none.
    bool MatchWidePairs(DecodeFragmentInfo& info, int* elements, const int* order, DigitMatch& match);
    // DecodeFragmentInner of a step read in place: ITF's two digits or an
    // Industrial one, placed into unit and second as they match.
    bool DecodeStepInPlace(DecodeFragmentInfo& info, const int* widths, int& charCount, OnedUnit& unit,
                           OnedUnit& second);
};

extern KJQItfIndustrialFragmentDecoder* const ItfIndustrialFragmentDecoder;

}  // namespace kjq
}  // namespace veltrosan
