#pragma once

#include <cstdint>

#include "oned/OnedPattern.h"
#include "oned/PatternFormatInfo.h"
#include "oned/PatternTable.h"

namespace veltrosan {
namespace kjq {

// The edge scores of one character's widths against the rows of a table,
// each as patternMatchVarianceByEdges gives it. When all rows share their
// width sum they share the module too: each element's fit and each pair's
// limit then depend only on how many modules a row gives them, and are
// judged once for each count. The rows a judgement rejects, by the tests the
// score itself rejects them by, are known to score 0 without scoring them.
class EdgeRowScores {
public:
    // Table and widths (count of them, the table's element count) stay the
    // caller's and must outlive the scorer.
    EdgeRowScores(const PatternFormatInfo& f, const PatternTable& table, const int* widths, int count);

    // False only for a row that scores 0.
    bool MayScore(int row) const
    {
        return row < 0 || row >= kRows || (mPassing[row >> 6] >> (row & 63) & 1u) != 0;
    }
    int Score(int row) const;

    // Which rows give element (or pair) i each count of modules.
    struct CountRows;

private:
    static constexpr int kRows = 128;

    void Judge(const CountRows& rows, float a);

    const PatternFormatInfo& mFormat;
    const PatternTable& mTable;
    const int* mWidths;
    int mCount;
    int mWidthSum = 0;
    std::uint64_t mPassing[kRows / 64];
};

}  // namespace kjq
}  // namespace veltrosan
