#pragma once

#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRect.h"

namespace veltrosan {
namespace kjq {

// The run statistics of one sampled row of a binary image (255 = dark).
struct RowRunStatistics {
    int transitions = 0;  // value changes along the row, the first pixel counted
    int total = 0;        // dark pixels in runs ended inside the row
    int longest = 0;
    int density = 0;      // 200 * total / width
    // The lengths of the dark runs ended inside the row; the rows of one
    // judgement share a list that holds them.
    const int* runs = nullptr;
    int runCount = 0;
};

// One bin of a run-length histogram with the runs it holds.
struct StatisticPeakInfo {
    int index = 0;
    int count = 0;
};
// The larger count first.
bool ComparePeakInfo(const StatisticPeakInfo& a, const StatisticPeakInfo& b);

// The four scores of the judgement; each adds to the five scores s0..s4:
// s0..s2 stand for codes of falling certainty, s3 for a solid or sparse
// area, s4 for text.
void CalBlackRationScore(const std::vector<RowRunStatistics>& rows, int width, int scores[5]);
void CalBlackWhiteChangeCountScore(const std::vector<RowRunStatistics>& rows, int scores[5]);
// Also returns the run-length histogram (bin = length - 1).
void CalBlackDisStatisticScore(const std::vector<RowRunStatistics>& rows, int scores[5], std::vector<int>& histogram);
void CalPerRowMaxBlackDisScore(const std::vector<RowRunStatistics>& rows, int width, int scores[5]);
// A code when the best score (the first on ties) exceeds 120 and is one
// of s0..s2.
bool IsCodeByRangeScores(const int scores[5]);

// Whether rect of a binary image (255 = dark) holds a barcode, judged
// from row run statistics alone; on true outRect is rect shrunk to the
// code and padded, and scaleLevel estimates how coarse the bars are.
// fromBlockCandidate grows the code's rows to every dense row (connected
// blocks) instead of from the densest rows outwards (pixel statistics).
bool ScaleDownRangeToCode(const VTMatrix* image, VTRect_<int> rect, VTRect_<int>& outRect, int& scaleLevel,
                          bool fromBlockCandidate);
// ScaleDownRangeToCode with pixel statistics, and when the rows find no
// code, the same judgement on the columns (a code turned a quarter).
bool ScaleDownRangeToCodeEitherAxis(const VTMatrix* image, VTRect_<int> rect, VTRect_<int>& outRect,
                                    int& scaleLevel);
// Whether the parallelogram of a connected block holds a code: its corner
// at corners[3], its sides running to corners[0] and corners[2], pad
// pixels of margin around it. Judged by ScaleDownRangeToCode on its
// bounding rectangle, and when those rows find no code, on the
// parallelogram laid upright with its longer side along the rows: a thin
// block turned leaves most of its bounding rectangle empty, so that no row
// there is as dense as a code's.
bool IsCodeInBlock(const VTMatrix* image, const VTPoint_<int> corners[4], int pad);

}  // namespace kjq
}  // namespace veltrosan
