#pragma once

#include <string>
#include <vector>

#include "oned/KJQDatabarFragmentDecoder.h"

namespace veltrosan {
namespace kjq {

// Check values of GS1 DataBar Limited's check character, indexed
// [odd value x 21 + even value] (six elements a set, widest 3); 0 elsewhere.
extern const int LIMITED_CHECK_PATTERNS[17 * 21];

// GS1 DataBar Limited: no finder patterns, so the search finds the whole
// symbol in one window of 42 elements and decodes both data characters
// (units of status start and stop); the fragment loop then decodes the
// check character between them.
class KJQDatabarLimitedFragmentDecoder : public KJQDatabarFragmentDecoder {
public:
    using KJQDatabarFragmentDecoder::GetcurrentIdx;

    bool FindStartOrEnd(DecodeFragmentInfo& info, int first, int last, std::vector<int>& unitsOut,
                        std::vector<int>& otherUnits, bool fromStart, bool reversed) override;
    bool DecodeFragmentInner(DecodeFragmentInfo& info, int* barWidths, int* widths, bool& parityFlag,
                             bool& moduleEstimated, int& charCount, OnedUnit& unit, OnedUnit& secondUnit) override;
    // Sets the elements per pattern to 14 and nothing else.
    void GetPatternTab(PatternTable& out, bool second, bool) override;
    bool JudgeDecodeResultsLength(void* decoder) override;
    bool TryGetDecodeResultStr(void* decoder, std::string& text, std::string& rawText, std::vector<int>* choices,
                               std::vector<int>& widthsOut, bool& linkage, int& minScore, int& unused) override;

    // Decodes 14 normalised widths of a data character measured against
    // span; side 0 is the left character. pattern stays untouched on failure.
    bool DecodeStartOrEnd(DecodeFragmentInfo& info, OnedPattern& pattern, int* widths, int span, int side);
    // oddValue x T + evenValue + G of group 0..6; -1 for another group.
    static int GetcurrentIdx(int group, int evenValue, int oddValue);
    // Sum of element x weight, the left character's weights for side 0.
    static int CalculateOneUnitChecksum(const int* elements, int side);
};

extern KJQDatabarLimitedFragmentDecoder* const DatabarLimitedFragmentDecoder;

}  // namespace kjq
}  // namespace veltrosan
