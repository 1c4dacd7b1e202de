#pragma once

#include <string>
#include <vector>

#include "oned/KJQIFragmentDecoder.h"

namespace veltrosan {
namespace kjq {

// The six patch-code types: four bars each, 5 for a wide and 2 for a narrow
// bar, the three spaces narrow.
constexpr int kPatchCodeRows = 6;
constexpr int kPatchCodeBars = 4;
constexpr int kPatchCodeElements = 7;
extern const int PATCHCODE_PATTERNS[kPatchCodeRows * kPatchCodeBars];
extern const int PATCHCODE_PATTERNS_SPACE[kPatchCodeBars - 1];

// Classifies the seven elements of a patch-code mark; no character table.
class KJQPatchCodeFragmentDecoder : public KJQIFragmentDecoder {
public:
    bool DecodeFragmentInner(DecodeFragmentInfo&, int*, int*, bool&, bool&, int&, OnedUnit&, OnedUnit&) override
    {
        return false;
    }
    bool TableMatchInner(DecodeFragmentInfo&, std::vector<OnedPattern>&, std::vector<OnedPattern>&, OnedPattern&,
                         int*, int*, int, int*, int, bool*) override
    {
        return false;
    }
    void GetPatternTab(PatternTable&, bool, bool) override {}
    void SetStartOrEndPattern(DecodeFragmentInfo&, OnedPattern&, bool) override {}

    // widths: bar, space, bar, space, bar, space, bar. On success the
    // pattern's charIdx is the row and both its scores the bar score (<= 100).
    bool DecodeCounter(DecodeFragmentInfo& info, int* widths, OnedPattern& pattern);
    // The text of row ("Patch 1" ...), its seven ideal widths appended; empty
    // for a row outside 0..5.
    static std::string GetPatchCodeResult(int row, std::vector<int>& widths);
};

}  // namespace kjq
}  // namespace veltrosan
