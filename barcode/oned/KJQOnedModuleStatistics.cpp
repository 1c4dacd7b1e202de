// Module-size statistics of the probe rows: the quarters' width histograms
// and the module and two-width sizes written from them.
#include <algorithm>
#include <initializer_list>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/ModuleSizeQuarters.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr std::uint64_t kModuleFormats = 0x13e9e6ULL;
constexpr std::uint64_t kTwoWidthPooledFormats = 0x1400200219ULL;  // also Pharmacode one-track

// The quarters' width histograms of a module-size statistic, kept by the
// thread: every decode pass takes one statistic.
struct QuarterHistograms {
    WidthHistogram bars[4];
    WidthHistogram spaces[4];
    // Sets pooled from them.
    WidthHistogram allBars;
    WidthHistogram allSpaces;
    WidthHistogram firstHalf;
    WidthHistogram secondHalf;
    WidthHistogram middle;
    WidthHistogram outer;
    WidthHistogram pooled;
};

// A histogram's bins as a counting loop holds them, in locals: a width
// past them grows them, which few widths do, so one pass over the runs
// counts them all.
class BinCounter {
public:
    // Each width counts weight times.
    BinCounter(WidthHistogram& histogram, int weight)
        : histogram_(histogram), bins_(histogram.counts.data()), size_(histogram.counts.size()), weight_(weight)
    {
    }

    void Count(int w)
    {
        count_ += weight_;
        // A negative width, made unsigned, lies past the bins too: one test
        // serves both rare cases.
        if (static_cast<size_t>(w) >= size_) {
            if (w < 0)
                return;
            bins_ = histogram_.BinsUpTo(w);
            size_ = static_cast<size_t>(w) + 1;
        }
        bins_[w] += weight_;
    }

    // Adds the widths counted to the histogram's total.
    void Finish() { histogram_.total += count_; }

private:
    WidthHistogram& histogram_;
    int* bins_;
    size_t size_;
    const int weight_;
    int count_ = 0;
};

// Counts the widths of runs from..to (within 0..lineEnd) into the bars' or
// the spaces' histogram by colour; a lineEnd of 0 or more leaves out the
// line's first and last runs, which only the range's ends can be.
// Kept out of line: inlined into the statistic, the loop found no registers
// left for its index and counters, and each run waited on their stores.
[[gnu::noinline]] void AddRunWidths(const VT_BinaryImageProbeLine::SegmentInfo* runs, int from, int to, int lineEnd,
                  int weight, WidthHistogram& bars, WidthHistogram& spaces)
{
    if (lineEnd >= 0) {
        if (from == 0)
            from = 1;
        if (to == lineEnd)
            to = lineEnd - 1;
    }
    BinCounter barBins(bars, weight);
    BinCounter spaceBins(spaces, weight);
    // Walked by pointer: an index beside it took the register the bars'
    // bin count needs.
    const VT_BinaryImageProbeLine::SegmentInfo* const end = runs + to + 1;
    for (const VT_BinaryImageProbeLine::SegmentInfo* run = runs + from; run < end; ++run) {
        if (run->color == 255)
            barBins.Count(run->length);
        else
            spaceBins.Count(run->length);
    }
    barBins.Finish();
    spaceBins.Finish();
}

// The sum of the given quarters of bars and, when given, spaces, into sum
// (its storage kept), sized for its widest part at once.
void JoinQuarters(WidthHistogram& sum, const WidthHistogram* bars, const WidthHistogram* spaces,
                  std::initializer_list<int> which)
{
    size_t bins = 0;
    for (int k : which) {
        bins = std::max(bins, bars[k].counts.size());
        if (spaces != nullptr)
            bins = std::max(bins, spaces[k].counts.size());
    }
    sum.Clear();
    sum.counts.reserve(bins);
    // Counts add up in any order: the first part is copied in rather than
    // added to bins cleared for it.
    bool copied = false;
    const auto join = [&](const WidthHistogram& part) {
        if (copied) {
            sum += part;
            return;
        }
        sum.counts = part.counts;
        sum.total = part.total;
        copied = true;
    };
    for (int k : which) {
        join(bars[k]);
        if (spaces != nullptr)
            join(spaces[k]);
    }
}

WidthHistogram JoinedQuarters(const WidthHistogram* bars, const WidthHistogram* spaces,
                              std::initializer_list<int> which)
{
    WidthHistogram r;
    JoinQuarters(r, bars, spaces, which);
    return r;
}

}  // namespace

void KJQOnedDecoderBase::WriteModule(int from, int to, float spaceSize, float barSize)
{
    if ((mBarcodeFormat & kModuleFormats) == 0)
        return;
    for (int q = from; q < to; ++q) {
        mQuarterModuleSizes[q][kSpaceModule] = spaceSize;
        mQuarterModuleSizes[q][kBarModule] = barSize;
    }
}

void KJQOnedDecoderBase::WriteTwoWidth(int from, int to, const WidthHistogram& bars, const WidthHistogram& spaces,
                                       std::uint64_t formats)
{
    if ((mBarcodeFormat & formats) == 0)
        return;
    float barNarrow = -1.0f, barWide = -1.0f, spaceNarrow = -1.0f, spaceWide = -1.0f;
    StatisticWideAndNarrowPeekLength(bars, barNarrow, barWide, false);
    const bool withSpaces = mBarcodeFormat != BF_INDUSTRIAL_25;
    // The peaks read the set alone (no hint is updated): a pooled set passed
    // for both gives the spaces the bars' peaks.
    if (withSpaces && &spaces == &bars) {
        spaceNarrow = barNarrow;
        spaceWide = barWide;
    } else if (withSpaces) {
        StatisticWideAndNarrowPeekLength(spaces, spaceNarrow, spaceWide, false);
    }
    for (int q = from; q < to; ++q) {
        mQuarterModuleSizes[q][kBarNarrow] = barNarrow;
        mQuarterModuleSizes[q][kBarWide] = barWide;
        if (withSpaces) {
            mQuarterModuleSizes[q][kSpaceNarrow] = spaceNarrow;
            mQuarterModuleSizes[q][kSpaceWide] = spaceWide;
        }
    }
}

void KJQOnedDecoderBase::StatisticOnedModuleSize(bool byColour, int* status, bool checkOneModuleBars,
                                                 int* oneModuleResult, bool quick, bool rowsAsMade)
{
    if (mProbeRows.empty())
        return;
    int st = 0;
    const bool industrial = mBarcodeFormat == BF_INDUSTRIAL_25;

    long long longSegments = 0;
    for (const auto& row : mProbeRows) {
        const int count = row->lastSeg - row->firstSeg + 1;
        if (count > 9)
            longSegments += count;
    }
    const int minSegments =
        MathUtils::round(static_cast<float>(longSegments) / static_cast<float>(mProbeRows.size()));
    auto used = [&](const VTRef<KJQOnedRowDecoder>& row) {
        return row->lastSeg - row->firstSeg + 1 >= minSegments && row->firstSeg >= 0 &&
               row->lastSeg < static_cast<int>(row->segments.size());
    };

    bool lowerBound = true;
    if (mBarcodeFormat == BF_CODE_128) {
        int regular = 0, considered = 0;
        for (const auto& row : mProbeRows) {
            if (!used(row) || row->lastSeg < row->firstSeg)
                continue;
            ++considered;
            const int a = row->firstSeg + (row->segments[static_cast<size_t>(row->firstSeg)].color == 0 ? 1 : 0);
            const int b = row->lastSeg - (row->segments[static_cast<size_t>(row->lastSeg)].color == 0 ? 1 : 0);
            if ((b - a) % 6 == 0)
                ++regular;
        }
        lowerBound = considered == 0 || static_cast<float>(regular) / static_cast<float>(considered) <= 0.7f;
    }

    // The thread's quarters keep their bins' storage from the last statistic.
    PerThreadLoan<QuarterHistograms> quarters;
    WidthHistogram* const bars = quarters.value.bars;
    WidthHistogram* const spaces = quarters.value.spaces;
    for (int k = 0; k < 4; ++k) {
        bars[k].Clear();
        spaces[k].Clear();
    }
    const bool dataBar = OnlyIn(mBarcodeFormat, BF_GS1_DATABAR);
    // Rows still as made, of one keeping of runs, hold the same runs: the
    // first of a sequence of them counts its widths for all. The histograms
    // are counts alone, so the order the widths come in does not matter.
    const size_t rowCount = mProbeRows.size();
    for (size_t r = 0; r < rowCount;) {
        const VTRef<KJQOnedRowDecoder>& row = mProbeRows[r];
        size_t next = r + 1;
        if (rowsAsMade && row->keptRunsSerial != 0)
            while (next < rowCount && mProbeRows[next]->keptRunsSerial == row->keptRunsSerial &&
                   mProbeRows[next]->firstSeg == row->firstSeg && mProbeRows[next]->lastSeg == row->lastSeg &&
                   mProbeRows[next]->segments.size() == row->segments.size())
                ++next;
        const int weight = static_cast<int>(next - r);
        r = next;
        if (!used(row) || row->firstSeg == row->lastSeg)
            continue;
        const float q = static_cast<float>(row->lastSeg - row->firstSeg + 1) * 0.25f;
        const VT_BinaryImageProbeLine::SegmentInfo* runs = row->segments.data();
        // A DataBar zone is cropped to the symbol: the line's two end runs
        // are cut where the zone ends, and their widths tell nothing of the
        // module. Left in, a half-module run beside the short rows of a
        // symbol on the image edge makes spaces look thinner than bars.
        const int lineEnd = static_cast<int>(row->segments.size()) - 1;
        for (int k = 0; k < 4; ++k) {
            const float limit = std::min(static_cast<float>(row->firstSeg) + static_cast<float>(k + 1) * q,
                                         static_cast<float>(row->lastSeg));
            // The limit is not negative: i <= limit holds up to its whole part.
            const int from = static_cast<int>(static_cast<float>(row->firstSeg) + static_cast<float>(k) * q);
            const int to = static_cast<int>(limit);
            AddRunWidths(runs, from, to, dataBar ? lineEnd : -1, weight, bars[k], spaces[k]);
        }
    }

    auto M = [&](const WidthHistogram& set, bool hint) {
        float size = -1.0f;
        StatisticModuleSizeForSingleSegmentSet(set, size, lowerBound, 20, false, -1.0f, hint);
        return size;
    };
    auto joinQuarters = [](const WidthHistogram* parts, std::initializer_list<int> which) {
        return JoinedQuarters(parts, nullptr, which);
    };
    // Bars and spaces of the quarters in one set.
    auto joinBoth = [&](WidthHistogram& sum, std::initializer_list<int> which) -> const WidthHistogram& {
        JoinQuarters(sum, bars, spaces, which);
        return sum;
    };
    WidthHistogram& allBars = quarters.value.allBars;
    WidthHistogram& allSpaces = quarters.value.allSpaces;
    JoinQuarters(allBars, bars, nullptr, {0, 1, 2, 3});
    JoinQuarters(allSpaces, spaces, nullptr, {0, 1, 2, 3});
    // Pooled set for stored values: without spaces where the format's spaces
    // do not count. One kept set, rewritten for each use.
    auto pooled = [&](const WidthHistogram& b, const WidthHistogram& s, bool withSpaces) -> const WidthHistogram& {
        WidthHistogram& set = quarters.value.pooled;
        set = b;
        if (withSpaces)
            set += s;
        return set;
    };
    auto writePooled = [&](int from, int to, const WidthHistogram& b, const WidthHistogram& s, bool hint) {
        const WidthHistogram& set = pooled(b, s, !industrial);
        const float size = M(set, hint);
        WriteModule(from, to, size, size);
        WriteTwoWidth(from, to, set, set);
    };
    auto writeByColour = [&](int from, int to, const WidthHistogram& b, const WidthHistogram& s) {
        WriteModule(from, to, M(s, false), M(b, false));
        WriteTwoWidth(from, to, b, s);
    };

    if (!byColour) {
        const bool pharmacode = mBarcodeFormat == BF_PHARMACODE_ONE_TRACK;
        const WidthHistogram& set = pooled(allBars, allSpaces, !pharmacode && !industrial);
        const float size = M(set, false);
        WriteModule(0, 4, size, size);
        WriteTwoWidth(0, 4, set, set, kTwoWidthPooledFormats);
    } else {
        float sizeS = -1.0f, sizeB = -1.0f;
        const bool colourDiff =
            JudgeIfTwoSegmentSetHasUniformModuleSize(allSpaces, allBars, sizeS, sizeB, quick, lowerBound);
        if (quick) {
            if (!colourDiff) {
                writePooled(0, 4, allBars, allSpaces, true);
            } else {
                writeByColour(0, 4, allBars, allSpaces);
                st |= 1;
            }
        } else {
            float h1 = -1.0f, h2 = -1.0f, middle = -1.0f, outer = -1.0f;
            const WidthHistogram& firstHalf = joinBoth(quarters.value.firstHalf, {0, 1});
            const WidthHistogram& secondHalf = joinBoth(quarters.value.secondHalf, {2, 3});
            const WidthHistogram& middleSet = joinBoth(quarters.value.middle, {1, 2});
            const WidthHistogram& outerSet = joinBoth(quarters.value.outer, {0, 3});
            const bool halfDiff =
                JudgeIfTwoSegmentSetHasUniformModuleSize(firstHalf, secondHalf, h1, h2, false, lowerBound);
            const bool midDiff =
                JudgeIfTwoSegmentSetHasUniformModuleSize(middleSet, outerSet, middle, outer, false, lowerBound);
            if (!halfDiff && !midDiff) {
                if (!colourDiff) {
                    writePooled(0, 4, allBars, allSpaces, false);
                } else {
                    writeByColour(0, 4, allBars, allSpaces);
                    st |= 1;
                }
            } else if (colourDiff && halfDiff) {
                for (int k = 0; k < 4; ++k)
                    writeByColour(k, k + 1, bars[k], spaces[k]);
                st |= 1 | 2 | (midDiff ? 4 : 0);
            } else if (colourDiff) {
                const WidthHistogram outerBars = joinQuarters(bars, {0, 3});
                const WidthHistogram outerSpaces = joinQuarters(spaces, {0, 3});
                writeByColour(0, 1, outerBars, outerSpaces);
                writeByColour(3, 4, outerBars, outerSpaces);
                writeByColour(1, 3, joinQuarters(bars, {1, 2}), joinQuarters(spaces, {1, 2}));
                st |= 1 | 4;
            } else if (halfDiff) {
                for (int k = 0; k < 4; ++k)
                    writePooled(k, k + 1, bars[k], spaces[k], false);
                st |= 2 | (midDiff ? 4 : 0);
            } else {
                WriteModule(0, 1, outer, outer);
                WriteModule(3, 4, outer, outer);
                WriteModule(1, 3, middle, middle);
                const WidthHistogram outerTwo = industrial ? joinQuarters(bars, {0, 3}) : outerSet;
                const WidthHistogram middleTwo = industrial ? joinQuarters(bars, {1, 2}) : middleSet;
                WriteTwoWidth(0, 1, outerTwo, outerTwo);
                WriteTwoWidth(3, 4, outerTwo, outerTwo);
                WriteTwoWidth(1, 3, middleTwo, middleTwo);
                st |= 4;
            }
        }
    }
    if (status != nullptr)
        *status = st;

    if (checkOneModuleBars && oneModuleResult != nullptr) {
        *oneModuleResult = -1;
        const float a = GetAverModuleSize(-1, -1);
        const float t = 0.2f * a + 0.2f;
        const float threshold = t < 0.2f ? 0.12f : (t > 1.0f ? 0.6f : 0.6f * t);
        int inside = 0;
        for (size_t w = 0; w < allBars.counts.size(); ++w)
            if (static_cast<float>(w) > 0.75f * a && static_cast<float>(w) < 1.25f * a)
                inside += allBars.counts[w];
        const float share =
            allBars.total == 0 ? 0.0f : static_cast<float>(inside) / static_cast<float>(allBars.total);
        *oneModuleResult = share >= threshold ? 1 : 0;
    }
}

}  // namespace kjq
}  // namespace veltrosan
