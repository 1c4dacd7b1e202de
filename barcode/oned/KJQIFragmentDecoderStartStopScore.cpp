// The guard score of a whole row: its first and last widths against its
// format's start and stop rows.
#include <algorithm>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/OneDIntermediateResultInfo.h"
#include "oned/OnedStartStopPatterns.h"

namespace veltrosan {
namespace kjq {

namespace {

// Score of the first (or last) count widths of a row against a guard row.
int GuardScore(const KJQIFragmentDecoder::Segments& runs, const int* guard, int count, bool atEnd)
{
    // A row shorter than the guard scores 0, which also keeps from below from going negative.
    if (count <= 0 || static_cast<int>(runs.size()) < count)
        return 0;
    // Count must not exceed kGuardPatternWidth; the largest count passed below is 9.
    int widths[kGuardPatternWidth];
    // With 40 runs and a count of 7 at the end, from is 33 and runs 33 to 39 are taken in row
    // order, not mirrored, so end rows are written left to right.
    const int from = atEnd ? static_cast<int>(runs.size()) - count : 0;
    for (int i = 0; i < count; ++i)
        widths[i] = runs[static_cast<size_t>(from + i)].normalizedLength;
    return KJQIFragmentDecoder::CalculateMatchScore(10, widths, count, guard, 1);
}

}  // namespace

void KJQIFragmentDecoder::CalculateStartAndEndScore(Segments& runs, oneDIntermediateResultInfo& info,
                                                    std::uint64_t format)
{
    // Returns without writing startEndScore, so info keeps the value it came with; the default
    // case below writes 0 instead.
    if (format == BF_GS1_DATABAR_LIMITED)
        return;
    int startRow = -1, startCount = 0, endRow = -1, endCount = 0;
    switch (format) {
    case BF_CODE_128: {
        int best = 0;
        // Any of three start rows may open the symbol, so the best one counts. Scores of 40, 90
        // and 60 give 90, and with an end score of 80 the result is (90 + 80) >> 1 = 85.
        for (int row = 3; row <= 5; ++row)
            best = std::max(best, GuardScore(runs, START_PATTERNS[row], 6, false));
        info.startEndScore = (best + GuardScore(runs, END_PATTERNS[3], 7, true)) >> 1;
        return;
    }
    case BF_CODE_39:
    case BF_CODE_39_EXTENDED:
    // The switch compares the whole mask, so a combination of formats needs its own case; one not
    // listed falls to the default and scores 0.
    case BF_CODE_39 | BF_CODE_39_EXTENDED:
        startRow = 7, startCount = 9, endRow = 5, endCount = 9;
        break;
    case BF_CODE_93:
        startRow = 2, startCount = 6, endRow = 2, endCount = 7;
        break;
    case BF_EAN_13:
    case BF_EAN_8:
    case BF_UPC_A:
    case BF_EAN_13 | BF_EAN_8 | BF_UPC_A:
        startRow = 0, startCount = 3, endRow = 0, endCount = 3;
        break;
    case BF_UPC_E:
        startRow = 1, startCount = 3, endRow = 1, endCount = 6;
        break;
    case BF_ITF:
        startRow = 6, startCount = 4, endRow = 4, endCount = 3;
        break;
    case BF_INDUSTRIAL_25:
        startRow = 8, startCount = 3, endRow = 6, endCount = 3;
        break;
    case BF_MSI_CODE:
        startRow = 9, startCount = 2, endRow = 7, endCount = 3;
        break;
    case BF_CODE_11:
        startRow = 10, startCount = 5, endRow = 8, endCount = 5;
        break;
    case BF_MATRIX_25:
        startRow = 11, startCount = 5, endRow = 9, endCount = 5;
        break;
    default:
        info.startEndScore = 0;
        return;
    }
    // The mean of both sides, rounded down. A side that scores 0 still counts, so 91 at the start
    // and 0 at the end give 45.
    info.startEndScore = (GuardScore(runs, START_PATTERNS[startRow], startCount, false) +
                          GuardScore(runs, END_PATTERNS[endRow], endCount, true)) >>
                         1;
}

}  // namespace kjq
}  // namespace veltrosan
