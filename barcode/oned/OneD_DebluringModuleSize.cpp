/*
 * Estimates how many pixels one module takes in a row of alternating bars and spaces, and corrects
 * the row with that size. The main estimate tries finder hints first, then the known ends of the
 * target format, then averages of narrow elements, and a negative result tells the caller to go on
 * or give up. The format-based step also changes shared state: it resets targetFormat when the
 * segment count does not fit, and it may set blackWhiteAmend. The filter later stores the accepted
 * size in each remaining segment and guesses a format from their count. Even indices are bars, odd
 * ones spaces, and a sentinel closes the list.
 */
#include <algorithm>
#include <cmath>

#include "api/KJQ_CodeArea.h"
#include "oned/OneD_Debluring.h"

// Module-size estimates of a segmentation: from DataBar finder hints, from
// the guard patterns of a target format, and from the narrowest elements.
namespace veltrosan {
namespace kjq {

namespace {

// Edges are positions between which the width is a plain difference, while startPos and endPos are
// both inside the segment, hence the extra one: pixels 10 to 12 make a width of 3.
float Width(const Bar& b, bool useEdges)
{
    return useEdges ? static_cast<float>(b.rightEdge - b.leftEdge) : static_cast<float>(b.endPos - b.startPos + 1);
}

// Measures from the first pixel of a to the last pixel of b, so blur that shifts the borders
// between them does not change the result.
int Span(const std::vector<Bar>& bars, int a, int b)
{
    return bars[b].endPos - bars[a].startPos + 1;
}

// Uses the whole-pixel positions even when the caller works with edges elsewhere.
float SumWidths(const std::vector<Bar>& bars, std::initializer_list<int> indices)
{
    float sum = 0.0f;
    for (int i : indices)
        sum += Width(bars[i], false);
    return sum;
}

// The last entry is the sentinel and is not counted: a list of 60 entries has 59 segments.
int Real(const std::vector<Bar>& bars)
{
    return bars.empty() ? 0 : static_cast<int>(bars.size()) - 1;
}

}  // namespace

// Averages the module size over the finder patterns that can be located in bars. hinted tells the
// caller whether hints exist at all, so that it can tell an unhinted row from a failed one. One
// pattern that reaches outside the list, or has a negative width, discards the whole estimate.
float OneD_Debluring::ModuleSizeFromDataBarHints(std::vector<Bar>& bars, bool useEdges, bool& hinted)
{
    hinted = HasDataBarHints();
    if (!hinted)
        return -1.0f;
    const DataBarRow& row = codeArea->dataBarInfo.rowPatterns[dataBarRow];
    float estimate = 0.0f;
    int used = 0;
    for (int h = 0; h < row.count && h < 11; ++h) {
        const DataBarFindPattern& hint = row.patterns[h];
        const int o = hint.selectedRowIndex;
        const int found = DataBarHintSegment(bars, hint, useEdges);
        if (found <= 0)
            continue;
        // The hint names one element of the pattern, so stepping back by its index gives the first
        // of the five elements.
        const int first = found - o;
        if (first < 0 || first + 5 > static_cast<int>(bars.size()))
            return -1.0f;
        float sum = 0.0f;
        for (int k = first; k < first + 5; ++k)
            sum += Width(bars[k], useEdges);
        if (sum < 0.0f)
            return -1.0f;
        // A DataBar finder pattern is five elements and 15 modules wide, so a sum of 45 pixels
        // means 3 pixels per module.
        estimate += sum / 15.0f;
        ++used;
    }
    return used > 0 ? estimate / used : estimate;
}

// Returns the first estimate that succeeds, or -1 if none does. Passing both ratios as negative
// asks for the default share of the sorted widths; otherwise they are used as given.
float OneD_Debluring::StatisticModuleSizeBySegment(std::vector<Bar>& bars, bool useEdges, bool onlyOneModule,
                                                   float lowRatio, float highRatio)
{
    if (bars.empty())
        return -1.0f;
    bool hinted = false;
    const float hint = ModuleSizeFromDataBarHints(bars, useEdges, hinted);
    if (hinted && hint >= 0.0f)
        return hint;
    if (deblurType == 0 || deblurType == 3 || deblurType == 4) {
        const float byFormat = StatisticModuleSizeByFormatType(bars);
        if (byFormat >= 0.0f)
            return byFormat;
    }
    std::vector<float> barWidths;
    std::vector<float> spaceWidths;
    barWidths.reserve(static_cast<size_t>(Real(bars) + 1) / 2);
    spaceWidths.reserve(static_cast<size_t>(Real(bars) + 1) / 2);
    for (int i = 0; i < Real(bars); ++i) {
        // With onlyOneModule set, the segments must already have their computedBarSize, because
        // only those counted as a single module take part.
        if (onlyOneModule && bars[i].computedBarSize != 1)
            continue;
        const float w = Width(bars[i], useEdges);
        if (w <= profileLength)
            (i % 2 == 0 ? barWidths : spaceWidths).push_back(w);
    }
    if (barWidths.empty() || spaceWidths.empty())
        return -1.0f;
    std::sort(barWidths.begin(), barWidths.end());
    std::sort(spaceWidths.begin(), spaceWidths.end());
    // One-module widths are alike, so the lower 60 percent can be averaged; a mix of all widths
    // needs the configured ratios to pick out its narrow part.
    if (lowRatio < 0.0f && highRatio < 0.0f) {
        lowRatio = onlyOneModule ? 0.0f : moduleSizeLowRatio;
        highRatio = onlyOneModule ? 0.6f : moduleSizeHighRatio;
    }
    // Bars and spaces are averaged apart and then weigh the same, so bars that grew at the cost of
    // spaces cancel out: 3.4 and 2.6 still give 3.0.
    const float a = CalcFloatSetAverVal(barWidths, lowRatio, highRatio);
    const float b = CalcFloatSetAverVal(spaceWidths, lowRatio, highRatio);
    return a > 0.0f && b > 0.0f ? (a + b) / 2.0f : -1.0f;
}

// Divides the extent of the row's known start and end elements by their module count. A segment
// count that does not fit clears targetFormat, which later steps see. Format 256 keeps its setting
// at 33 segments but gets no estimate here.
float OneD_Debluring::StatisticModuleSizeByFormatType(std::vector<Bar>& bars)
{
    const int s = Real(bars);
    bool fits = true;
    switch (targetFormat) {
    case 1: fits = (s + 1) % 10 == 0 && s > 18; break;
    case 2:
    case 4: fits = s > 13 && s % 6 == 1; break;
    case 160: fits = s == 59; break;
    case 256:
        if (s != 33)
            targetFormat = 0;
        return -1.0f;
    default: return -1.0f;
    }
    if (!fits) {
        targetFormat = 0;
        return -1.0f;
    }
    if (targetFormat == 1) {
        // The ten bars hold 18 modules and the eight spaces 12, together the 30 modules of the
        // next division. The difference is positive when a space module is wider than a bar
        // module.
        blackWhiteAmend = SumWidths(bars, {1, 3, 5, 7, s - 2, s - 4, s - 6, s - 8}) / 12.0f -
                          SumWidths(bars, {0, 2, 4, 6, 8, s - 1, s - 3, s - 5, s - 7, s - 9}) / 18.0f;
        return static_cast<float>(Span(bars, 0, 8) + Span(bars, s - 9, s - 1)) / 30.0f;
    }
    if (targetFormat == 160) {
        // The three guards have 3, 5 and 3 elements of one module each, so their summed extent
        // covers 11 modules.
        const float module = static_cast<float>(Span(bars, 0, 2) + Span(bars, 27, 31) + Span(bars, 56, 58)) / 11.0f;
        const float barMean = SumWidths(bars, {0, 2, 28, 30, 56, 58}) / 6.0f;
        const float spaceMean = SumWidths(bars, {1, 27, 29, 31, 57}) / 5.0f;
        // When one kind is over three times as wide as the other, the means do not describe single
        // modules, and no correction is set.
        const bool lopsided = barMean > 3.0f * spaceMean || spaceMean > 3.0f * barMean;
        blackWhiteAmend = lopsided ? 0.0f : spaceMean - barMean;
        return module;
    }
    float a = -1.0f;
    float b = -1.0f;
    if (targetFormat == 2) {
        const int dir = GetSpecifiedFormatDir();
        if (dir > 0) {
            // Read forward, the row opens with six elements of 11 modules and closes with seven
            // elements of 13; the reverse branch swaps the two ends.
            a = Span(bars, 0, 5) / 11.0f;
            b = Span(bars, s - 7, s - 1) / 13.0f;
            blackWhiteAmend = SumWidths(bars, {1, 3, 5, s - 2, s - 4, s - 6}) / 12.0f -
                              SumWidths(bars, {0, 2, 4, s - 1, s - 3, s - 5, s - 7}) / 12.0f;
        } else if (dir < 0) {
            a = Span(bars, 0, 6) / 13.0f;
            b = Span(bars, s - 6, s - 1) / 11.0f;
            blackWhiteAmend = 0.0f;
        } else {
            // Without a direction, six elements at either end are taken as 11 modules. Estimates
            // that differ by more than a factor of two contradict each other and are refused.
            a = Span(bars, 0, 5) / 11.0f;
            b = Span(bars, s - 6, s - 1) / 11.0f;
            blackWhiteAmend = 0.0f;
            if (a > 2.0f * b || b > 2.0f * a)
                return -1.0f;
        }
    } else {
        // Only format 4 gets here. It relies on the direction already stored in the object and
        // leaves blackWhiteAmend as it was.
        if (direction > 0) {
            a = Span(bars, 0, 5) / 9.0f;
            b = Span(bars, s - 7, s - 1) / 10.0f;
        } else if (direction < 0) {
            a = Span(bars, 0, 6) / 10.0f;
            b = Span(bars, s - 6, s - 1) / 9.0f;
        } else {
            return -1.0f;
        }
    }
    return a > 0.0f && b > 0.0f ? (a + b) / 2.0f : -1.0f;
}

// Gives separate sizes for the left, middle and right of the row. For other formats or too few
// segments out is not written, so the caller must initialise it.
void OneD_Debluring::StatisticModuleSizeInfoByFormatType(std::vector<Bar>& bars, float out[3])
{
    const int s = Real(bars);
    if (targetFormat == 160 && s >= 59) {
        out[0] = Span(bars, 0, 2) / 3.0f;
        const int first = bars[0].endPos - bars[0].startPos;
        const int third = bars[2].endPos - bars[2].startPos;
        // The two bars of the left guard should be equally wide; if one is over twice the other,
        // as with 2 and 5, the left value is marked unusable.
        if (2 * first < third || 2 * third < first)
            out[0] = -1.0f;
        out[1] = Span(bars, 27, 31) / 5.0f;
        out[2] = Span(bars, 56, 58) / 3.0f;
    } else if (targetFormat == 256 && s >= 33) {
        out[0] = Span(bars, 0, 2) / 3.0f;
        out[2] = Span(bars, 30, 32) / 3.0f;
        // The middle value is interpolated from both ends, as no centre guard is measured for this
        // format.
        out[1] = (out[0] + out[2]) / 2.0f;
    }
}

// Refines moduleSize from the segments that look like one module. Each kind needs a clear peak in
// its width histogram; if either has none, the result is -1. The result can shrink the size but
// not raise it.
float OneD_Debluring::IterStatisticModuleSizeBy1MS(std::vector<Bar>& bars, float moduleSize)
{
    const float m = moduleSize;
    if (m <= 0.0f)
        return -1.0f;
    std::vector<float> lists[2];
    int maxima[2] = {0, 0};
    for (int i = 0; i < Real(bars); ++i) {
        const float w = static_cast<float>(bars[i].endPos - bars[i].startPos + 1);
        int nearest = 1;
        for (int k = 2; k <= 4; ++k)
            if (std::fabs(w - k * m) < std::fabs(w - nearest * m))
                nearest = k;
        // A width must be closest to one module and less than 30 percent away from it: with a size
        // of 4, the widths 3, 4 and 5 pass.
        if (nearest != 1 || std::fabs(w - m) >= 0.3f * m)
            continue;
        lists[i % 2].push_back(w);
        maxima[i % 2] = std::max(maxima[i % 2], static_cast<int>(w));
    }
    float values[2] = {-1.0f, -1.0f};
    for (int kind = 0; kind < 2; ++kind) {
        const int top = maxima[kind];
        const int n = static_cast<int>(lists[kind].size());
        if (n == 0 || top <= 0)
            continue;
        // One bin beyond the widest entry lets the mode's right neighbour be read even when the
        // mode is the last width.
        std::vector<int> histogram(static_cast<size_t>(top) + 2, 0);
        for (float w : lists[kind])
            ++histogram[static_cast<size_t>(w)];
        int mode = 0;
        int secondary = -1;
        for (int b = 1; b <= top; ++b)
            if (histogram[b] > histogram[mode]) {
                secondary = mode;
                mode = b;
            }
        if (mode == 0)
            continue;
        const int support = histogram[mode - 1] + histogram[mode] + histogram[mode + 1];
        // At least half of the widths must lie within one pixel of the mode. An earlier peak
        // further below that holds over 30 percent means two groups, and the kind is left without
        // a value.
        if (support < 0.5 * n || (secondary >= 0 && secondary < mode - 1 && histogram[secondary] > 0.3 * n))
            continue;
        // Bins of 2, 5 and 3 around a mode of 4 give 41 / 10 = 4.1, which is then capped at the
        // incoming size.
        const double weighted =
            (mode - 1.0) * histogram[mode - 1] + mode * histogram[mode] + (mode + 1.0) * histogram[mode + 1];
        values[kind] = std::min(m, static_cast<float>(weighted / support));
    }
    if (values[0] <= 0.0f || values[1] <= 0.0f)
        return -1.0f;
    const float mean = (values[0] + values[1]) / 2.0f;
    return mean > m ? -1.0f : mean;
}

// Cuts the row at the first segment too wide to belong to the symbol and keeps the side beyond or
// before it, depending on where the cut falls. Indices change, so positions remembered from before
// the call no longer apply.
void OneD_Debluring::FilterInvalidWidthSegment(float moduleSize)
{
    const int real = RealSegmentCount();
    if (real <= 0)
        return;
    const bool dataBar = codeArea && (codeArea->formatContainer.locatedType & LBF_GS1_DATABAR);
    const float limit = dataBar ? 16.0f : 7.5f;
    std::vector<float> widths;
    widths.reserve(static_cast<size_t>(real));
    for (int i = 0; i < real; ++i)
        widths.push_back(static_cast<float>(segments[i].endPos - segments[i].startPos));
    std::sort(widths.begin(), widths.end());
    const float typical = CalcFloatSetAverVal(widths, 0.5f, 0.7f);
    // The limit is the mean of two views, the row's own widths and the module size: a typical
    // width of 6 and a size of 3 give (18 + 22.5) / 2 = 20.25 pixels.
    const float widest = (3.0f * typical + limit * moduleSize) / 2.0f;
    int cut = -1;
    for (int i = 0; i < real && cut < 0; ++i)
        if (segments[i].endPos - segments[i].startPos + 1 > widest)
            cut = i;
    if (cut >= 0) {
        // The old sentinel must go first, so that the resizing below counts real segments only; a
        // new one follows when something is left.
        segments.pop_back();
        if (cut <= real / 2) {
            // A wide bar takes the following space with it, so the list starts with a bar again: a
            // cut at 4 drops six entries, a cut at 3 drops four.
            const int drop = std::min(real, cut + 1 + (cut % 2 == 0 ? 1 : 0));
            segments.erase(segments.begin(), segments.begin() + drop);
        } else {
            // The kept part must end with a bar: a cut at bar 10 keeps nine segments, a cut at
            // space 11 keeps eleven.
            const int keep = cut % 2 == 0 ? cut - 1 : cut;
            segments.resize(static_cast<size_t>(keep));
        }
        Bar sentinel;
        if (!segments.empty()) {
            sentinel.leftEdge = segments.back().endPos;
            segments.push_back(sentinel);
        }
    }
    // Every surviving segment takes the size, also those behind an early cut.
    for (int i = 0; i < RealSegmentCount(); ++i)
        segments[i].moduleSize = moduleSize;
    // Counted again because the cut may have shortened the row. The three conditions exclude each
    // other, as 59 and 33 leave remainders 5 and 3 when divided by 6.
    const int s = RealSegmentCount();
    // A format the zone's decoding voted for outranks a guess from the count.
    if (s > 13 && targetFormat == 0) {
        if (s % 6 == 1)
            targetFormat = 2;
        if (s == 59)
            targetFormat = 160;
        if (s == 33)
            targetFormat = 256;
    }
}

// Sets blackWhiteAmend to the mean one-module space minus the mean one-module bar. If either kind
// has no segments, the old value stays.
void OneD_Debluring::CalcBlackWhiteAmendVal(std::vector<Bar>& bars, bool useEdges)
{
    const int real = Real(bars);
    std::vector<float> lists[2];
    for (int i = 0; i < real; ++i)
        if (bars[i].computedBarSize == 1)
            lists[i % 2].push_back(Width(bars[i], useEdges));
    const size_t n = static_cast<size_t>(std::max(3, static_cast<int>(0.1 * bars.size())));
    float means[2] = {0.0f, 0.0f};
    for (int kind = 0; kind < 2; ++kind) {
        std::vector<float>& list = lists[kind];
        // With too few one-module segments of a kind, its n narrowest segments stand in for them.
        if (list.size() < n) {
            list.clear();
            for (int i = kind; i < real; i += 2)
                list.push_back(Width(bars[i], useEdges));
            std::sort(list.begin(), list.end());
            if (list.size() > n)
                list.resize(n);
        }
        std::sort(list.begin(), list.end());
        const int c = static_cast<int>(list.size());
        if (c == 0)
            return;
        // The average skips the narrowest fifth and the wide tail: of ten values, indices 2 to 6
        // are used.
        const int from = static_cast<int>(0.2 * c);
        const int to = std::min(static_cast<int>(0.6 * c), c - 1);
        double sum = 0.0;
        for (int i = from; i <= to; ++i)
            sum += list[i];
        means[kind] = static_cast<float>(sum / (to - from + 1));
    }
    blackWhiteAmend = means[1] - means[0];
}

// Returns 1 for forward, -1 for reverse and 0 for undecided. Formats 1 and 4 need a score above 20
// in one direction, and relying on such an entry clears formatTypeApplied; format 2 takes its
// first entry at any score.
int OneD_Debluring::GetSpecifiedFormatDir()
{
    if (!formatInfos || (targetFormat != 1 && targetFormat != 2 && targetFormat != 4))
        return 0;
    for (const OnedFormatInfo& info : *formatInfos) {
        if (info.format != targetFormat)
            continue;
        const int forward = info.directionScore[0];
        const int reverse = info.directionScore[1];
        if (targetFormat != 2) {
            if (forward <= 20 && reverse <= 20)
                continue;
            formatTypeApplied = false;
        }
        return forward > reverse ? 1 : forward < reverse ? -1 : 0;
    }
    return 0;
}

}  // namespace kjq
}  // namespace veltrosan
