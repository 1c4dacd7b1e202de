/*
 * Rules out table rows for one character's widths with 128-bit row masks, so the full score runs
 * just for rows that may pass. The constructor sums the widths and looks up the table's index;
 * Judge then tests each module count once and clears the bits of rejected rows, which Score checks
 * first. A table without an index leaves every bit set, so its rows all go through the full score.
 */
#include "oned/EdgeRowScores.h"

#include "oned/Code128Tables.h"
#include "oned/EdgeScoreTerms.h"
#include "oned/SharedGuardRows.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kCounts = 5;                   // element counts 0..4
constexpr int kPairCounts = 2 * kCounts - 1;  // pair counts 0..8
// The loops stop at e + 2 < k, so the pair of the last two elements is left out: six elements give
// pairs starting at 0..3.
constexpr int kMaxPairs = OnedPattern::kMaxElements - 2;

struct RowMask {
    std::uint64_t words[2] = {};

    // Needs row in 0..127; row 70 lands in word 1, bit 6.
    void Set(int row) { words[row >> 6] |= std::uint64_t{1} << (row & 63); }
    RowMask& operator|=(const RowMask& other)
    {
        words[0] |= other.words[0];
        words[1] |= other.words[1];
        return *this;
    }
};

}  // namespace

// A reverse index from element or pair position and module count to the rows having that count
// there. It is usable only while valid is true: counts must lie in 0..4 and all rows must share
// row 0's width sum.
struct EdgeRowScores::CountRows {
    explicit CountRows(const PatternTable& table)
    {
        const int k = table.elementCount;
        valid = table.patterns != nullptr && table.patternCount > 0 && table.patternCount <= kRows && k >= 3 &&
                k <= OnedPattern::kMaxElements;
        for (int e = 0; valid && e < k; ++e)
            refSum += table.patterns[e];
        for (int r = 0; valid && r < table.patternCount; ++r) {
            const int* row = table.patterns + r * k;
            int sum = 0;
            for (int e = 0; valid && e < k; ++e) {
                sum += row[e];
                valid = row[e] >= 0 && row[e] < kCounts;
                // A count outside 0..4 would index past the masks, so validity is settled first,
                // and the pair loop below runs just for a row that passed.
                if (valid)
                    elements[e][row[e]].Set(r);
            }
            for (int e = 0; valid && e + 2 < k; ++e)
                pairs[e][row[e] + row[e + 1]].Set(r);
            valid = valid && sum == refSum;
        }
        valid = valid && refSum > 0;
        for (int r = 0; r < table.patternCount && r < kRows; ++r)
            all.Set(r);
    }

    bool valid = false;
    int refSum = 0;
    RowMask all;
    RowMask elements[OnedPattern::kMaxElements][kCounts];
    RowMask pairs[kMaxPairs][kPairCounts];
};

namespace {

// The index of the one table it serves: made once, read by every thread.
const EdgeRowScores::CountRows* CountRowsOf(const PatternTable& table)
{
    // Built on the first call, which the language makes thread-safe, and unchanged afterwards, so
    // the pointer handed out stays good.
    static const EdgeRowScores::CountRows code128(Code128Table);
    const bool same = table.patterns == Code128Table.patterns && table.patternCount == Code128Table.patternCount &&
                      table.elementCount == Code128Table.elementCount;
    return same && code128.valid ? &code128 : nullptr;
}

}  // namespace

EdgeRowScores::EdgeRowScores(const PatternFormatInfo& f, const PatternTable& table, const int* widths, int count)
    : mFormat(f), mTable(table), mWidths(widths), mCount(count), mPassing{~std::uint64_t{0}, ~std::uint64_t{0}}
{
    for (int i = 0; widths != nullptr && i < count; ++i)
        mWidthSum += widths[i];
    const CountRows* rows = widths != nullptr && count == table.elementCount ? CountRowsOf(table) : nullptr;
    if (rows == nullptr)
        return;
    Judge(*rows, EdgeModuleOfSums(f, mWidthSum, rows->refSum));
}

void EdgeRowScores::Judge(const CountRows& rows, float a)
{
    // Score gives 0 without a positive module, so no row passes.
    if (a <= 0.0f) {
        mPassing[0] = mPassing[1] = 0;
        return;
    }
    // Rows two elements misfit, a pair fails outright, or two pairs pass
    // only as the outlier: each test as the score makes it.
    RowMask rejected;
    if (!mFormat.estimateModule && !mFormat.deblurred) {
        RowMask once;
        for (int i = 0; i < mCount; ++i) {
            RowMask misfit;
            for (int r = 0; r < kCounts; ++r)
                if (EdgeElementMisfits(a, mWidths[i], r))
                    misfit |= rows.elements[i][r];
            for (int w = 0; w < 2; ++w) {
                // Tested before this element's misfits join once; the other way round, a row's
                // first misfit would already reject it.
                rejected.words[w] |= once.words[w] & misfit.words[w];
                once.words[w] |= misfit.words[w];
            }
        }
    }
    RowMask outlier;
    for (int i = 0; i + 2 < mCount; ++i) {
        const int measured = mFormat.deblurred ? mWidths[i] : mWidths[i] + mWidths[i + 1];
        RowMask fails, outliers;
        for (int h = 0; h < kPairCounts; ++h) {
            int expected = 0;
            int deviation = 0;
            const bool within = PairWithinLimit(mFormat, a, measured, h, expected, deviation);
            // The last argument stays false because the outlier mask tracks, row by row, whether
            // the allowance is spent. With a = 2 and h = 3 in a format not deblurred, 6 is
            // expected within 1.6: a measured 8 can only be the outlier (2 < 2.8), while 9 fails.
            const bool spare = !within && EdgePairMayBeOutlier(mFormat, a, deviation, false);
            if (expected < 1 || (!within && !spare))
                fails |= rows.pairs[i][h];
            else if (spare)
                outliers |= rows.pairs[i][h];
        }
        for (int w = 0; w < 2; ++w) {
            rejected.words[w] |= fails.words[w] | (outlier.words[w] & outliers.words[w]);
            outlier.words[w] |= outliers.words[w];
        }
    }
    for (int w = 0; w < 2; ++w)
        mPassing[w] = rows.all.words[w] & ~rejected.words[w];
}

// MayScore lets rows outside 0..127 through, so the caller must keep row within the table.
int EdgeRowScores::Score(int row) const
{
    if (!MayScore(row))
        return 0;
    const int* reference = mTable.patterns + row * mTable.elementCount;
    if (mCount < 3 || mWidths == nullptr)
        return 0;
    // Summed for each row, since rows of a table without an index may differ in width and so in
    // module.
    int refSum = 0;
    for (int i = 0; i < mCount; ++i)
        refSum += reference[i];
    const float a = EdgeModuleOfSums(mFormat, mWidthSum, refSum);
    return a > 0.0f ? EdgeScoreAtModule(mFormat, a, mWidths, mCount, reference) : 0;
}

}  // namespace kjq
}  // namespace veltrosan
