/*
 * Classifies a seven-element mark by scoring its four bars against six reference rows and keeping
 * the best row. The three spaces are not used to choose the row; they only confirm it, as one
 * failed space match rejects the mark. The row index stored in the pattern is the key that later
 * yields the text and ideal widths, so the order of the rows ties both steps together.
 */
#include "oned/KJQPatchCodeFragmentDecoder.h"

#include <algorithm>
#include <array>

#include "oned/PatternFormatInfo.h"

namespace veltrosan {
namespace kjq {

// Every row sums to 14 units, which DecodeCounter relies on when it derives a module from the
// bars. The row order must stay that of the texts in PatchCodeNames.
const int PATCHCODE_PATTERNS[kPatchCodeRows * kPatchCodeBars] = {
    5, 5, 2, 2,  // Patch 1
    5, 2, 2, 5,  // Patch 2
    5, 2, 5, 2,  // Patch 3
    2, 5, 5, 2,  // Patch 4
    2, 5, 2, 5,  // Patch T
    2, 2, 5, 5,  // Patch 6
};

const int PATCHCODE_PATTERNS_SPACE[kPatchCodeBars - 1] = {2, 2, 2};

namespace {

struct PatchCodeName {
    const char* text;
    std::array<int, kPatchCodeElements> widths;
};

// Built on first use; a function-local static is set up once for all threads.
const std::array<PatchCodeName, kPatchCodeRows>& PatchCodeNames()
{
    static const std::array<PatchCodeName, kPatchCodeRows> names = [] {
        std::array<PatchCodeName, kPatchCodeRows> table{};
        const char* const texts[kPatchCodeRows] = {"Patch 1", "Patch 2", "Patch 3", "Patch 4", "Patch T", "Patch 6"};
        for (int row = 0; row < kPatchCodeRows; ++row) {
            table[static_cast<size_t>(row)].text = texts[row];
            // Even elements are bars and odd ones spaces, both found at e / 2: row 0 becomes 5, 2,
            // 5, 2, 2, 2, 2.
            for (int e = 0; e < kPatchCodeElements; ++e)
                table[static_cast<size_t>(row)].widths[static_cast<size_t>(e)] =
                    e % 2 == 0 ? PATCHCODE_PATTERNS[row * kPatchCodeBars + e / 2] : PATCHCODE_PATTERNS_SPACE[e / 2];
        }
        return table;
    }();
    return names;
}

}  // namespace

bool KJQPatchCodeFragmentDecoder::DecodeCounter(DecodeFragmentInfo& info, int* widths, OnedPattern& pattern)
{
    if (widths == nullptr)
        return false;
    int bars[kPatchCodeBars];
    int spaces[kPatchCodeBars - 1];
    int barSum = 0;
    for (int k = 0; k < kPatchCodeBars; ++k) {
        bars[k] = widths[2 * k];
        barSum += bars[k];
    }
    for (int k = 0; k + 1 < kPatchCodeBars; ++k)
        spaces[k] = widths[2 * k + 1];

    int bestRow = -1;
    int best = 0;
    for (int row = 0; row < kPatchCodeRows; ++row) {
        // Copied afresh so that each row is scored from the same bars, whatever the matcher does
        // to its argument.
        int scratch[kPatchCodeBars];
        std::copy(bars, bars + kPatchCodeBars, scratch);
        const int s = patternMatchVariance(info, scratch, kPatchCodeBars, PATCHCODE_PATTERNS + row * kPatchCodeBars);
        // Starting from 0 with a strict compare, a tie keeps the earlier row, and a mark with no
        // positive score leaves bestRow at -1.
        if (s > best) {
            best = s;
            bestRow = row;
        }
    }
    if (bestRow < 0)
        return false;
    // The spaces against a module of the bars' own, then the caller's record again.
    PatternFormatInfo own;
    // Integer division: bars summing to 70 give a module of 5, and 69 gives 4.
    own.moduleSize = barSum / 14;
    DecodeFragmentInfo spaceInfo = info;
    spaceInfo.formatInfo = &own;
    if (patternMatchVariance(spaceInfo, spaces, kPatchCodeBars - 1, PATCHCODE_PATTERNS_SPACE) <= 0)
        return false;
    // Written only once both matches have passed, so a failed call leaves the caller's pattern as
    // it was.
    pattern.charIdx = bestRow;
    pattern.score = pattern.matchScore = std::min(best, 100);
    pattern.elementCount = kPatchCodeBars;
    pattern.refPattern = PATCHCODE_PATTERNS + bestRow * kPatchCodeBars;
    return true;
}

std::string KJQPatchCodeFragmentDecoder::GetPatchCodeResult(int row, std::vector<int>& widths)
{
    if (row < 0 || row >= kPatchCodeRows)
        return std::string();
    const PatchCodeName& name = PatchCodeNames()[static_cast<size_t>(row)];
    widths.insert(widths.end(), name.widths.begin(), name.widths.end());
    return name.text;
}

}  // namespace kjq
}  // namespace veltrosan
