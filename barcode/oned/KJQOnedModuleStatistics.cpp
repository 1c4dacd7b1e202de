// Module-size statistics of the probe rows and the non-standard symbol settings.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <string>

#include "api/KJQ_BarcodeFormatSpecification.h"
#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTStatisticalIndicator.h"
#include "oned/KJQOnedDecoderBase.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr std::uint64_t kModuleFormats = 0x13e9e6ULL;
constexpr std::uint64_t kTwoWidthFormats = 0x1000200219ULL;
constexpr std::uint64_t kTwoWidthPooledFormats = 0x1400200219ULL;  // also Pharmacode one-track
constexpr std::uint64_t kTwoWidthAveragingFormats = 0x1001200619ULL;
constexpr std::uint64_t kEanUpcFormats = BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E;
constexpr std::uint64_t kWideHighFormats = BF_CODE_39_EXTENDED | BF_CODE_39 | BF_CODE_11 | BF_MATRIX_25;

// Fields of one quarter record.
enum QuarterField { kSpaceModule, kBarModule, kSpaceWide, kBarWide, kSpaceNarrow, kBarNarrow };

// True when format names formats of mask only.
bool OnlyIn(std::uint64_t format, std::uint64_t mask)
{
    return format != 0 && (format & ~mask) == 0;
}

// Mean of the positive values of the given fields over quarters from..to;
// 0 when there is none.
// A second field below 0 takes the first alone; the values add up quarter
// by quarter, the first field's before the second's.
float QuarterAverage(const float (&quarters)[4][6], int from, int to, int field, int second = -1)
{
    float sum = 0.0f;
    int count = 0;
    const auto add = [&](float v) {
        if (v > 0.0f) {
            sum += v;
            ++count;
        }
    };
    for (int q = from; q <= to; ++q) {
        add(quarters[q][field]);
        if (second >= 0)
            add(quarters[q][second]);
    }
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

// Normalised lengths of a row's delimited segments over their new total;
// starts either chained from 0 or scaled from the pixel starts.
void RenormaliseDelimited(KJQOnedRowDecoder& row, bool chainStarts)
{
    long long sum = 0;
    for (int i = row.firstSeg; i <= row.lastSeg; ++i)
        sum += row.segments[static_cast<size_t>(i)].length;
    if (sum <= 0)
        return;
    auto scaled = [sum](long long v) {
        return MathUtils::round(static_cast<float>(static_cast<double>(v) * 10000.0 / static_cast<double>(sum)));
    };
    for (int i = row.firstSeg; i <= row.lastSeg; ++i) {
        auto& s = row.segments[static_cast<size_t>(i)];
        s.normalizedLength = scaled(s.length);
        if (!chainStarts) {
            s.normalizedStart = scaled(s.startPosition);
        } else if (i == row.firstSeg) {
            s.normalizedStart = 0;
        } else {
            const auto& prev = row.segments[static_cast<size_t>(i - 1)];
            s.normalizedStart = prev.normalizedStart + prev.normalizedLength;
        }
    }
}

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

// The running shares of a histogram's widths and the widths taken from them,
// kept by the thread: asked several times for every decode.
struct ShareLists {
    std::vector<int> cumulative;
    std::vector<char> taken;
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

void KJQOnedDecoderBase::StatisticModuleSizeForSingleSegmentSet(const std::vector<int>& widths, float& size,
                                                                bool useLowerBound, int percent, bool fromTop,
                                                                float minWidth, bool updateHint)
{
    if (widths.size() < 10)
        return;
    StatisticModuleSizeForSingleSegmentSet(WidthHistogram(widths), size, useLowerBound, percent, fromTop, minWidth,
                                           updateHint);
}

void KJQOnedDecoderBase::StatisticModuleSizeForSingleSegmentSet(const WidthHistogram& widths, float& size,
                                                                bool useLowerBound, int percent, bool fromTop,
                                                                float minWidth, bool updateHint)
{
    const int n = widths.total;
    if (n < 10)
        return;
    // Only negative widths: one empty bin at 0, as a list of them would give.
    static const std::vector<int> kNoWidths(1, 0);
    const std::vector<int>& histogram = widths.counts.empty() ? kNoWidths : widths.counts;
    const int maxWidth = widths.Widest();
    ShareLists& lists = PerThread<ShareLists>();
    // Every cumulative share and taken mark read below is written first.
    lists.cumulative.resize(histogram.size());
    lists.taken.resize(histogram.size());
    int* const cumulative = lists.cumulative.data();
    char* const taken = lists.taken.data();
    // Most bins between the narrow and the wide widths are empty and keep
    // the share before them: only a bin that adds widths pays the division.
    // The shares are worked out, and the marks cleared, as far as the walk
    // below reaches, which stops past the narrow widths (the wide runs of a
    // row's quiet border lie far beyond them).
    long long running = 0;
    int share = 0;
    size_t shared = 0;
    const auto shareThrough = [&](size_t last) {
        for (; shared <= last; ++shared) {
            if (histogram[shared] != 0) {
                running += histogram[shared];
                share = static_cast<int>(100 * running / n);
            }
            cumulative[shared] = share;
            taken[shared] = 0;
        }
    };
    if (fromTop)
        percent = 100 - percent;

    long long total = 0;
    long long weighted = 0;
    for (int off : {10, 15, 20}) {
        const int low = useLowerBound ? percent - off : 0;
        int high = percent + off;
        if (mBarcodeFormat == BF_CODE_128)
            high = 35;
        else if (OnlyIn(mBarcodeFormat, kEanUpcFormats))
            high = 40;
        else if (!fromTop && OnlyIn(mBarcodeFormat, kWideHighFormats))
            high = 60;
        if (low < 0 || high > 100)
            break;
        for (int w = 0; w <= maxWidth; ++w) {
            const size_t i = static_cast<size_t>(w);
            if (i >= shared)
                shareThrough(i);
            // The shares never fall as the widths grow: past the first width
            // whose share before it is above high, none is taken.
            if (w > 0 && cumulative[i - 1] > high)
                break;
            if (taken[i] || !(static_cast<float>(w) > minWidth))
                continue;
            if (w == 0) {
                if (cumulative[0] >= low) {
                    taken[0] = 1;
                    total += histogram[0];
                }
                continue;
            }
            if (cumulative[i] < low || cumulative[i - 1] > high)
                continue;
            if (high < cumulative[i]) {
                const long long part = static_cast<long long>(n) * (high - cumulative[i - 1]) / 100;
                total += part;
                weighted += part * w;
            } else {
                taken[i] = 1;
                total += histogram[i];
                weighted += static_cast<long long>(histogram[i]) * w;
            }
        }
        if (total > 15)
            break;
    }
    if (updateHint) {
        const float share = static_cast<float>(total) / static_cast<float>(n);
        if (!mFewWideElements)
            mFewWideElements = fromTop ? share < 0.05f : share > 0.8f;
        else if (fromTop && share >= 0.1f)
            mFewWideElements = false;
    }
    // No qualifying width: store 0, which every reader takes as missing.
    size = total > 0 ? static_cast<float>(weighted) / static_cast<float>(total) : 0.0f;
}

bool KJQOnedDecoderBase::JudgeIfTwoSegmentSetHasUniformModuleSize(const std::vector<int>& a,
                                                                  const std::vector<int>& b, float& sizeA,
                                                                  float& sizeB, bool updateHint, bool useLowerBound)
{
    return JudgeIfTwoSegmentSetHasUniformModuleSize(WidthHistogram(a), WidthHistogram(b), sizeA, sizeB, updateHint,
                                                    useLowerBound);
}

bool KJQOnedDecoderBase::JudgeIfTwoSegmentSetHasUniformModuleSize(const WidthHistogram& a, const WidthHistogram& b,
                                                                  float& sizeA, float& sizeB, bool updateHint,
                                                                  bool useLowerBound)
{
    if (!(a.total >= 175 && b.total >= 175) && !mFromVectorData)
        return false;
    float x = 0.0f;
    float y = 0.0f;
    StatisticModuleSizeForSingleSegmentSet(a, x, useLowerBound, 20, false, -1.0f, false);
    StatisticModuleSizeForSingleSegmentSet(b, y, useLowerBound, 20, false, -1.0f, updateHint);
    const float smaller = std::min(x, y);
    // A missing size cannot show a difference.
    if (smaller <= 0.0f || std::fabs(x - y) / smaller <= 0.25f) {
        sizeA = sizeB = smaller <= 0.0f ? std::max(x, y) : (x + y) / 2.0f;
        return false;
    }
    sizeA = x;
    sizeB = y;
    return true;
}

bool KJQOnedDecoderBase::StatisticWideAndNarrowPeekLength(const std::vector<int>& widths, float& narrow, float& wide,
                                                          bool updateHint)
{
    return StatisticWideAndNarrowPeekLength(WidthHistogram(widths), narrow, wide, updateHint);
}

bool KJQOnedDecoderBase::StatisticWideAndNarrowPeekLength(const WidthHistogram& widths, float& narrow, float& wide,
                                                          bool updateHint)
{
    StatisticModuleSizeForSingleSegmentSet(widths, narrow, true, 30, false, -1.0f, updateHint);
    StatisticModuleSizeForSingleSegmentSet(widths, wide, true, 15, true, 1.5f * narrow, updateHint);
    return true;
}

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
    if (withSpaces)
        StatisticWideAndNarrowPeekLength(spaces, spaceNarrow, spaceWide, false);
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

float KJQOnedDecoderBase::GetAverModuleSize(int selector, int) const
{
    int spaceField = kSpaceModule;
    int barField = kBarModule;
    if (mBarcodeFormat & kTwoWidthAveragingFormats) {
        spaceField = kSpaceNarrow;
        barField = kBarNarrow;
        // Only bar widths are measured for Industrial 2 of 5.
        if (mBarcodeFormat == BF_INDUSTRIAL_25) {
            if (selector == 0)
                return 0.0f;
            spaceField = barField;
        }
    }
    if (selector == 0)
        return QuarterAverage(mQuarterModuleSizes, 0, 1, spaceField);
    if (selector == 1)
        return QuarterAverage(mQuarterModuleSizes, 2, 3, barField);
    return QuarterAverage(mQuarterModuleSizes, 0, 3, spaceField, barField);
}

float KJQOnedDecoderBase::GetPatternMatchModuleSize(bool normalised, int selector, int)
{
    if (mModuleSizeStatus & (2 | 4))
        return 0.0f;
    const float a = GetAverModuleSize(selector, -1);
    if (a <= 3.0f)
        return 0.0f;
    if (normalised) {
        if (mNormalizeLength < 1) {
            const VTMatrix* image = GetCodeAreaBinImage();
            if (image != nullptr)
                mNormalizeLength = image->cols();
        }
        if (mNormalizeLength < 1)
            return 0.0f;
        return a / static_cast<float>(mNormalizeLength) * 10000.0f;
    }
    return a;
}

void KJQOnedDecoderBase::GetAmendedVal()
{
    if ((mModuleSizeStatus & 1) == 0 || mBarcodeFormat == BF_INDUSTRIAL_25)
        return;
    const bool twoWidth = (mBarcodeFormat & kTwoWidthFormats) != 0;
    const int spaceField = twoWidth ? kSpaceNarrow : kSpaceModule;
    const int barField = twoWidth ? kBarNarrow : kBarModule;
    auto average = [&](int from, int to, int field) {
        return QuarterAverage(mQuarterModuleSizes, from, to, field);
    };
    const float s1 = average(0, 1, spaceField), b1 = average(0, 1, barField);
    const float s2 = average(2, 3, spaceField), b2 = average(2, 3, barField);
    if ((mBarcodeFormat & (BF_EAN_13 | BF_EAN_8 | BF_UPC_A)) && (mModuleSizeStatus & 2) && s1 > 0 && b1 > 0 &&
        s2 > 0 && b2 > 0) {
        mBarSpaceAmend[0] = (s1 - b1) / 2.0f;
        mBarSpaceAmend[1] = (s2 - b2) / 2.0f;
        return;
    }
    const float s = average(0, 3, spaceField), b = average(0, 3, barField);
    if (s > 0 && b > 0)
        mBarSpaceAmend[0] = mBarSpaceAmend[1] = (s - b) / 2.0f;
}

void* KJQOnedDecoderBase::GetBlackWhiteAmendedVal(bool normalised)
{
    if (mBarSpaceAmend[0] <= 0.0f)
        GetAmendedVal();
    if (mBarSpaceAmendNormalized[0] < 1 && mNormalizeLength > 0)
        for (int i = 0; i < 2; ++i)
            mBarSpaceAmendNormalized[i] =
                static_cast<int>(mBarSpaceAmend[i] / static_cast<float>(mNormalizeLength) * 10000.0f);
    return normalised ? static_cast<void*>(mBarSpaceAmendNormalized) : static_cast<void*>(mBarSpaceAmend);
}

float KJQOnedDecoderBase::StatisticBlackWhiteVarNormalized()
{
    if (mProbeRows.empty() || mProbeRows.front()->segments.empty())
        return 0.0f;
    const auto& first = mProbeRows.front()->segments.front();
    const int scale = first.length > 0 ? first.normalizedLength / first.length : 0;
    WidthHistogram barSet, spaceSet;
    for (const auto& row : mProbeRows) {
        if (row->segments.size() <= 9)
            continue;
        for (const auto& s : row->segments)
            (s.color == 255 ? barSet : spaceSet).Add(s.length);
    }
    float s = 0.0f, b = 0.0f;
    StatisticModuleSizeForSingleSegmentSet(spaceSet, s, false, 20, false, -1.0f, false);
    StatisticModuleSizeForSingleSegmentSet(barSet, b, false, 20, false, -1.0f, false);
    const float smaller = std::min(s, b);
    if (smaller > 0.0f && std::fabs(s - b) / smaller >= 0.25f && std::max(s, b) >= 5.0f)
        return static_cast<float>(scale) * (s - b) * 0.5f;
    return 0.0f;
}

int KJQOnedDecoderBase::CalcModuleSize(int unitStatus) const
{
    if (!OnlyIn(mBarcodeFormat, kEanUpcFormats) || (unitStatus != 2 && unitStatus != 4 && unitStatus != 8))
        return -1;
    const int poolSize = static_cast<int>(mUnitPool.size());
    auto unitAt = [&](int index) -> const OnedUnit* {
        return index >= 0 && index < poolSize && mUnitPool[static_cast<size_t>(index)].isValid
                   ? &mUnitPool[static_cast<size_t>(index)]
                   : nullptr;
    };
    long long sum = 0;
    long long modules = 0;
    for (const auto& row : mDecodeRows) {
        bool holds = false;
        for (int index : row->unitSet) {
            const OnedUnit* u = unitAt(index);
            if (u != nullptr && u->status == unitStatus)
                holds = true;
        }
        if (!holds)
            continue;
        for (int index : row->unitSet) {
            const OnedUnit* u = unitAt(index);
            if (u == nullptr || u->status == unitStatus || u->status == OUS_UNDECODED)
                continue;
            for (int i = std::max(0, u->startIdx); i <= u->endIdx && i < static_cast<int>(row->segments.size()); ++i)
                sum += row->segments[static_cast<size_t>(i)].normalizedLength;
            modules += (u->status == OUS_START || u->status == OUS_STOP) ? 3 : (u->status == OUS_MIDDLE ? 5 : 7);
        }
    }
    if (modules == 0)
        return -1;
    return MathUtils::round(static_cast<float>(sum) / static_cast<float>(modules));
}

void KJQOnedDecoderBase::AdjustFinalScoreByModuleSize(int& score, const std::vector<int>& moduleCounts)
{
    if (mBarcodeFormat != BF_CODE_128 && (mBarcodeFormat & BF_GS1_DATABAR) == 0 && mCodeArea != nullptr &&
        mCodeArea->moduleSize < 2.0f) {
        long long s = 0;
        for (int c : moduleCounts)
            s += c;
        long long pixels = 0;
        long long modules = 0;
        for (const auto& row : mDecodeRows) {
            if (row->startUnitIdx < 0 || row->endUnitIdx < 0 || row->firstSeg < 0 ||
                row->lastSeg >= static_cast<int>(row->segments.size()) || row->lastSeg < row->firstSeg)
                continue;
            pixels += row->segments[static_cast<size_t>(row->lastSeg)].endPosition -
                      row->segments[static_cast<size_t>(row->firstSeg)].startPosition + 1;
            modules += s;
        }
        const float b = modules > 0 ? static_cast<float>(pixels) / static_cast<float>(modules)
                                    : GetAverModuleSize(-1, -1);
        const float d = (6.0f + b) / 10.0f;
        mScoreFactor *= d;
        const float scaled = static_cast<float>(score) * mScoreFactor;
        if (scaled >= 100.0f) {
            score = 100;
        } else {
            score = static_cast<int>(scaled);
            if (score < 60 && b < 4.0f)
                score = static_cast<int>(static_cast<float>(score) * d);
        }
    }
    score = std::min(100, static_cast<int>(static_cast<float>(score) * mScoreFactor));
}

bool KJQOnedDecoderBase::SetNonStandardBarcodeInfo()
{
    const KJQ_BarcodeFormatSpecification* spec = GetBarcodeFormatSpecificationByFormat(BF_NONSTANDARD_BARCODE);
    if (spec == nullptr)
        return false;
    // The format names from "BF_CODE_39" (bit 0) to "BF_GS1_DATABAR_LIMITED"
    // (bit 17) follow the five group names in the format table.
    const char* const* kNames = PARAEXPORT_sVTBarcodeFormats + 5;
    std::string name = spec->GetStandardFormat();
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int found = -1;
    for (int i = 0; i < 18 && found < 0; ++i)
        if (name == kNames[i])
            found = i;
    if (found < 0)
        return false;

    mBarcodeFormat = 1ULL << found;
    mModuleDeviation = spec->GetAllModuleDeviation();
    if (mModuleDeviation != 0) {
        if (!SetNonStandardModuleDeviation())
            return false;
        StatisticOnedModuleSize(true, &mModuleSizeStatus, false, nullptr, false);
    }
    const std::string& subset = spec->GetCode128SubSet();
    if (!subset.empty() && subset[0] >= 'A' && subset[0] <= 'C')
        mCode128StartSubset = 3 + (subset[0] - 'A');

    const std::string& head = spec->GetHeadModuleRatio();
    const std::string& tail = spec->GetTailModuleRatio();
    if (mModuleDeviation != 0 ||
        (!head.empty() && !tail.empty() && (!subset.empty() || mBarcodeFormat != BF_CODE_128))) {
        auto digits = [](const std::string& text) {
            VTArrayRef<int> values(static_cast<int>(text.size()));
            for (int i = 0; i < static_cast<int>(text.size()); ++i)
                values[i] = text[static_cast<size_t>(i)] - '0';
            return values;
        };
        mHeadModuleRatio = digits(head);
        mTailModuleRatio = digits(tail);
        mHasNonStandardInfo = true;
        return true;
    }
    return false;
}

bool KJQOnedDecoderBase::SetNonStandardModuleDeviation()
{
    const float d = GetAverModuleSize(-1, -1) / static_cast<float>(mModuleDeviation + 1) *
                    static_cast<float>(mModuleDeviation);
    for (auto& row : mProbeRows) {
        if (row->firstSeg < 0 || row->lastSeg >= static_cast<int>(row->segments.size()))
            continue;
        int k = 1;
        for (int i = row->firstSeg; i <= row->lastSeg; ++i) {
            auto& s = row->segments[static_cast<size_t>(i)];
            if (static_cast<float>(s.length) <= d)
                continue;
            s.length = static_cast<int>(static_cast<float>(s.length) - d);
            if (i < row->lastSeg) {
                auto& next = row->segments[static_cast<size_t>(i + 1)];
                const int shift = static_cast<int>(static_cast<float>(k) * d);
                next.startPosition -= shift;
                next.startPixel.x -= shift;
                next.endPixel.x -= shift;
                ++k;
                if (next.startPosition < 0 || next.startPixel.x < 0 || next.endPixel.x < 0)
                    return false;
            }
        }
        RenormaliseDelimited(*row, true);
    }
    return true;
}

void KJQOnedDecoderBase::StatisticOnedLengthInfo()
{
    int histogram[64] = {};
    for (const auto& row : mProbeRows) {
        if (row->segments.size() <= 1 || row->firstSeg < 0)
            continue;
        for (int i = row->firstSeg; i <= row->lastSeg && i < static_cast<int>(row->segments.size()); ++i) {
            const int len = row->segments[static_cast<size_t>(i)].length;
            if (len >= 0 && len < 64)
                ++histogram[len];
        }
    }
    VTStatisticalIndicator indicator(histogram, 64, 3, false, false);
    indicator.CalcPeaksOrValleys(-1, 3, PVCM_PEAK);
    indicator.SortPeaksOrValleysInfoByValue(PVCM_PEAK, true);
    const int d = indicator.peaks.size() >= 2 ? indicator.peaks[1].first - indicator.peaks[0].first : 0;
    for (auto& row : mProbeRows) {
        if (row->firstSeg < 0 || row->lastSeg >= static_cast<int>(row->segments.size()))
            continue;
        for (int i = row->firstSeg; i <= row->lastSeg; ++i) {
            auto& s = row->segments[static_cast<size_t>(i)];
            if (s.length > d) {
                s.length -= d;
                if (i < row->lastSeg)
                    row->segments[static_cast<size_t>(i + 1)].startPosition -= d;
            }
        }
        RenormaliseDelimited(*row, false);
    }
}

}  // namespace kjq
}  // namespace veltrosan
