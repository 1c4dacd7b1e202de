#pragma once

#include "oned/KJQIFragmentDecoder.h"

namespace veltrosan {
namespace kjq {

// Codabar characters: 20 rows of 7 elements (1 narrow, 3 wide), A..D first.
constexpr int kCodabarRows = 20;
constexpr int kCodabarElements = 7;
extern const int CODABAR_ALL_PATTERNS[kCodabarRows * kCodabarElements];
// Data character number (row - 4) by wide-element mask / 3, -1 for none; the
// mask has bit 6 - i set for a wide element i.
constexpr int kCodabarHashSize = 33;
extern const int CODABAR_MIDDLE_HASH[kCodabarHashSize];
extern const char kCodabarCharacters[kCodabarRows + 1];

// Reads Codabar: start and stop A..D, data characters looked up by which of
// their elements are wide.
class KJQCodaBarFragmentDecoder : public KJQIFragmentDecoder {
public:
    void GetPatternTab(PatternTable& out, bool second, bool) override;
    void SetStartOrEndPattern(DecodeFragmentInfo&, OnedPattern&, bool) override {}
    bool FindStartOrEndInner(DecodeFragmentInfo& info, int* widths, int* barWidths, int count, OnedPattern& pattern,
                             std::vector<OnedPattern>& found, int direction, bool isStart, int* sizes,
                             int* startRows) override;
    long long GetStartOrEndPatternRange(const Segments& runs, int first, int last, bool fromStart,
                                        std::uint64_t format, int divisor) override;
    void CalculateStartAndEndScore(Segments& runs, oneDIntermediateResultInfo& info, std::uint64_t format) override;
    bool DecodeFragmentInner(DecodeFragmentInfo& info, int* barWidths, int* widths, bool& parityFlag,
                             bool& moduleEstimated, int& charCount, OnedUnit& unit, OnedUnit& secondUnit) override;
    bool TableMatchInner(DecodeFragmentInfo& info, std::vector<OnedPattern>& candidates,
                         std::vector<OnedPattern>& scratch, OnedPattern& pattern, int* widths, int* barWidths,
                         int count, int* order, int key, bool* fullSearch) override;
    void PatternToChar(OnedPattern& p, int codeSet, bool flag, char prev) override;
};

extern KJQCodaBarFragmentDecoder* const CodaBarFragmentDecoder;

}  // namespace kjq
}  // namespace veltrosan
