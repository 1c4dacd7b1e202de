#pragma once

#include <string>
#include <vector>

#include "oned/KJQDatabarFragmentDecoder.h"

namespace veltrosan {
namespace kjq {

// Characters of GS1 DataBar Omnidirectional, Truncated, Stacked and Stacked
// Omnidirectional. A unit's run id is its position: 0 left outside
// character, 1 left finder, 2 left inside, 3 right inside, 4 right finder,
// 5 right outside; a symbol is the six units in this order.
class KJQDataBarOmnidirectionalFragmentDecoder : public KJQDatabarFragmentDecoder {
public:
    bool DecodeFragmentInner(DecodeFragmentInfo& info, int* barWidths, int* widths, bool& parityFlag,
                             bool& moduleEstimated, int& charCount, OnedUnit& unit, OnedUnit& secondUnit) override;
    bool JudgeDecodeResultsLength(void* decoder) override;
    bool TryGetDecodeResultStr(void* decoder, std::string& text, std::string& rawText, std::vector<int>* choices,
                               std::vector<int>& widthsOut, bool& linkage, int& minScore, int& unused) override;
    long long GetStartOrEndPatternRange(const Segments& runs, int first, int last, bool fromStart,
                                        std::uint64_t format, int divisor) override;
    int GetcurrentIdx(int group, int evenValue, int oddValue, int position) override;
    const int* GetFinderPatternTable() override;

    // The symbol's check and text: values and portions of the characters at
    // positions 0, 2, 3 and 5, finderPair = 9 x left finder + right finder.
    static bool checkSuccess(const int* values, const int* portions, std::string& text, int finderPair,
                             bool& linkage);
    // Sum of element x weight for the characters at positions 0, 2, 3 and 5; 0 elsewhere.
    static int CalculateOneUnitChecksum(const int* elements, int position);
    // "{FP0}" .. "{FP8}", empty for other values.
    static std::string GetFinderPatternNo(int value);
};

extern KJQDataBarOmnidirectionalFragmentDecoder* const DataBarOmnidirectionalFragmentDecoder;

}  // namespace kjq
}  // namespace veltrosan
