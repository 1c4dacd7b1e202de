#pragma once

#include <array>
#include <string>

#include "oned/KJQIFragmentDecoder.h"

namespace veltrosan {
namespace kjq {

// Code 93 values 0..46: 47 rows of 6 module widths (9 modules a character).
// kCode93Characters prints the shifts ($), (%), (/), (+) as a, b, c, d.
constexpr int kCode93Rows = 47;
constexpr int kCode93Elements = 6;
extern const int CODE93_MIDDLE_PATTERNS[kCode93Rows * kCode93Elements];
extern const char kCode93Characters[kCode93Rows + 1];

// Balance key of a character (at most 36) to bucket (-1 none), and the
// buckets: count, then up to 12 rows.
constexpr int kCode93KeyCount = 37;
constexpr int kCode93Buckets = 8;
constexpr int kCode93BucketSize = 13;
extern const std::array<int, kCode93KeyCount> code93_posHash;
extern const std::array<int, kCode93Buckets * kCode93BucketSize> code93_hash;
// Per row the four (type, a, b) groups of its widest and narrowest bar and space.
extern const std::array<int, kCode93Rows * 12> code93_KeyFeature;

// Reads Code 93: balance-key pre-selection, key-feature filter, both check
// characters, and the shift pairs of Full ASCII.
class KJQCode93FragmentDecoder : public KJQIFragmentDecoder {
public:
    void GetPatternTab(PatternTable& out, bool second, bool) override;
    void SetStartOrEndPattern(DecodeFragmentInfo& info, OnedPattern& p, bool isStart) override;
    bool DecodeFragmentInner(DecodeFragmentInfo& info, int* barWidths, int* widths, bool& parityFlag,
                             bool& moduleEstimated, int& charCount, OnedUnit& unit, OnedUnit& secondUnit) override;
    bool TableMatchInner(DecodeFragmentInfo& info, std::vector<OnedPattern>& candidates,
                         std::vector<OnedPattern>& scratch, OnedPattern& pattern, int* widths, int* barWidths,
                         int count, int* order, int key, bool* fullSearch) override;
    // ch = the table character; after a shift prev (a..d), the pair's value where defined.
    void PatternToChar(OnedPattern& p, int codeSet, bool flag, char prev) override;
    bool TryGetDecodeResultStr(void* decoder, std::string& text, std::string& rawText, std::vector<int>* choices,
                               std::vector<int>& widthsOut, bool& flagOut, int& confidence,
                               int& averageScore) override;
    // text holds the data and C; value is K.
    bool ResultCheckSuccess(void* decoder, std::string& text, int value) override;

    // Whether the value at index of the list 0, text's values, value, 0 is the
    // weighted sum mod 47 of those before it (weights 1..maxWeight from the right).
    bool CODE93CheckSum(void* decoder, const std::string& text, int index, int value, int maxWeight);
    // The first row with exactly these six module widths, -1 for none.
    int GetPatternMatchedCharIdx(const int* modules, int);

    // The balance key of six widths at module m; -1 when m is not positive.
    static int BalanceKey(const int* widths, int module);
};

extern KJQCode93FragmentDecoder* const Code93FragmentDecoder;

}  // namespace kjq
}  // namespace veltrosan
