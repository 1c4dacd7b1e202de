/*
 * Searches the runs of one probe line for the PDF417 start pattern and for the stop pattern read
 * backwards, and appends a slice to the caller's list for each window that passes. Both searches
 * take anchor runs from RunsByLength, longest first, derive the module size from the window's
 * total width and let WindowScore grade the elements against their nominal widths. MakeSlice then
 * records the hit, with bar positions in pixels from the start of the line. A wide bar that noise
 * has split gets a second search, anchored on the closing space instead.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "classification/PDF417Classifier.h"
#include "classification/StartAndStopPatternProbes.h"
#include "oned/ShortStableSort.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

// Widths in modules, 17 in all, beginning with the wide bar. Read from the second entry on, the
// same table gives the seven narrow elements, 9 modules, for the broken bar search.
const int PDF417_START_PATTERN_MODULE_LENGTH[8] = {8, 1, 1, 1, 1, 1, 1, 3};
// Here the wide bar comes last, 11 modules into a pattern of 18.
const int PDF417_REVERSE_STOP_PATTERN_MODULE_LENGTH[9] = {1, 2, 1, 1, 1, 3, 1, 1, 7};

int Tolerance(double m)
{
    // Two pixels of slack is the least: m = 3 gives 2, m = 10 gives 4.
    return std::max(2, MathUtils::round(static_cast<float>(0.4 * m)));
}

// Points for a run of length l that should be k modules of m pixels wide,
// tol = Tolerance(m); a single module far too wide costs 30.
int ElementScore(int l, int k, double m, double f, int inRange, int tol)
{
    // With m = 3, k = 1, f = 1.1 and tol = 2 the range is 1 to 6 pixels; 7 earns nothing and 8 or
    // more costs 30.
    const int lo = std::max(k, static_cast<int>(std::floor(0.9 * m * k - tol)));
    const int hi = static_cast<int>(std::ceil(tol + f * m * k));
    if (l < lo)
        return 0;
    if (l <= hi)
        return inRange;
    return k == 1 && l >= static_cast<int>(2 * 1.1 * m + tol) ? -30 : 0;
}

// The points of count elements, length(i) pixels for modules[i] modules,
// inRange(k) for one of k modules in range. Scoring stops once the elements
// left could not lift the sum above pass: the sum is then pass or less.
template <typename Length, typename InRange>
int WindowScore(int count, const int* modules, double m, double f, int pass, Length length, InRange inRange)
{
    // The most that the unscored elements can still add, as ElementScore returns no more than the
    // points offered.
    int open = 0;
    for (int i = 0; i < count; ++i)
        open += inRange(modules[i]);
    const int tol = Tolerance(m);
    int score = 0;
    for (int i = 0; i < count && score + open > pass; ++i) {
        const int points = inRange(modules[i]);
        open -= points;
        score += ElementScore(length(i), modules[i], m, f, points, tol);
    }
    return score;
}

// Penalty for uneven single-module bars or spaces of one trio.
int EvennessPenalty(int a, int b, int c, double m)
{
    const int largest = std::max(a, std::max(b, c));
    const int smallest = std::min(a, std::min(b, c));
    // One pixel is a larger share of a small module, so the ratios are looser there: widths 2, 5
    // and 6 cost 20 at m = 4 but 10 at m = 3.
    const int p = m > 3.0 ? 3 : 4, q = m > 3.0 ? 2 : 3;
    if (largest >= p * smallest)
        return 20;
    if (largest >= q * smallest)
        return 10;
    return 0;
}

std::vector<int> RunsByLength(const Runs& runs, int from, int to, int colour)
{
    std::vector<int> indices;
    // On a line with few runs a caller's n - 7 is negative; without the clamp it would become a
    // huge size_t.
    indices.reserve(static_cast<std::size_t>(std::max(to - std::max(from, 0), 0)));
    for (int r = std::max(from, 0); r < to; ++r)
        if (runs[r].color == colour)
            indices.push_back(r);
    ShortStableSort(indices, 0, [&](int a, int b) { return runs[a].length > runs[b].length; });
    return indices;
}

int LengthBefore(const Runs& runs, int index)
{
    int sum = 0;
    for (int r = 0; r < index; ++r)
        sum += runs[r].length;
    return sum;
}

Slice MakeSlice(int type, int assembled, int barStart, int barEnd, const VTPoint_<int>& outer,
                const VTPoint_<int>& inner, double m, int lineLength, int lineIndex, bool isEdgeLine)
{
    Slice slice;
    slice.type = type;
    slice.isBarAssembled = assembled;
    slice.barStart = barStart;
    slice.barEnd = barEnd;
    slice.outerPoint = outer;
    slice.innerPoint = inner;
    slice.moduleSize = static_cast<float>(m);
    slice.lineLength = lineLength;
    slice.lineIndex = lineIndex;
    slice.isEdgeLine = isEdgeLine;
    return slice;
}

}  // namespace

void Scanner::IdentifyPdf417StartPattern(const VT_BinaryImageProbeLine& line, int lineIndex, bool isEdgeLine,
                                         Slices& slices, const VT_BinaryImageProbeLine* auxiliaryLine)
{
    const Runs& runs = line.GetSegmentInfoVector();
    // The line may hold more runs than this, such as the one DetermineScanMode probes with maxRuns
    // 200, but the pattern has to lie among the first 15.
    const int n = std::min(kScanLineRuns, static_cast<int>(runs.size()));
    const int lineLength = line.GetPixelLength();

    // Ending at n - 7 leaves the seven runs after the bar that the window reads.
    for (int w : RunsByLength(runs, 0, n - 7, 255)) {
        const Runs* source = &runs;
        int first = w;
        const float modules = static_cast<float>(runs[w].length) / 8.0f;
        // That is a bar of 6 to 15 pixels.
        if (auxiliaryLine && modules > 0.7f && modules < 2.0f) {
            // The auxiliary line may hold the pattern whole where the noisy
            // probe split it.
            const Runs& aux = auxiliaryLine->GetSegmentInfoVector();
            int sum = 0;
            for (int u = 0; u < static_cast<int>(aux.size()); ++u) {
                if (aux[u].startPixel == runs[w].startPixel) {
                    // A matching run is taken only with seven more behind it; otherwise the line's
                    // own runs stay in use.
                    if (u + 7 < static_cast<int>(aux.size())) {
                        source = &aux;
                        first = u;
                    }
                    break;
                }
                sum += aux[u].length;
                if (sum > runs[w].startPosition)
                    break;
            }
        }
        const Runs& src = *source;
        double total = 0;
        for (int i = 0; i < 8; ++i)
            total += src[first + i].length;
        const double m = total / 17.0;
        // A full match earns 40 + 7 * 10 = 110 and 90 still passes: two ten-point elements may
        // miss, the wide bar may not. The evenness penalties below draw on the same 20 points.
        int score = WindowScore(
            8, PDF417_START_PATTERN_MODULE_LENGTH, m, 1.1, 89, [&](int i) { return src[first + i].length; },
            [](int k) { return k > 3 ? 40 : 10; });
        if (score <= 89)
            continue;
        score -= EvennessPenalty(src[first + 2].length, src[first + 4].length, src[first + 6].length, m);
        score -= EvennessPenalty(src[first + 1].length, src[first + 3].length, src[first + 5].length, m);
        if (score <= 89)
            continue;
        const int barStart = LengthBefore(src, first);
        slices.push_back(MakeSlice(PDF417_START_PATTERN, 0, barStart, barStart + src[first].length,
                                   src[first].startPixel, src[first + 7].endPixel, m, lineLength, lineIndex,
                                   isEdgeLine));
    }

    // The wide bar broken into pieces: find the seven narrow elements first
    // and gather the bar from the runs before them.
    for (int f : RunsByLength(runs, 7, n, 0)) {
        // Run f is the closing space of three modules. Starting the search at 7 leaves at least
        // one run before the narrow elements for the bar.
        double total = 0;
        for (int r = f - 6; r <= f; ++r)
            total += runs[r].length;
        const double m = total / 9.0;
        int score = WindowScore(
            7, PDF417_START_PATTERN_MODULE_LENGTH + 1, m, 1.1, 69, [&](int i) { return runs[f - 6 + i].length; },
            [](int k) { return k > 2 ? 30 : 10; });
        if (score <= 69)
            continue;
        score -= EvennessPenalty(runs[f - 5].length, runs[f - 3].length, runs[f - 1].length, m);
        score -= EvennessPenalty(runs[f - 6].length, runs[f - 4].length, runs[f - 2].length, m);
        if (score <= 69)
            continue;
        const float mf = static_cast<float>(m);
        const float tol = static_cast<float>(Tolerance(m));
        // For m = 2 the tolerance is 2, so the gathered bar may be 12 to 19 pixels long.
        const int hi = static_cast<int>(std::ceil(tol + 8.0f * mf) * 1.1f);
        const int lo = std::max(8, static_cast<int>(std::floor(8.0f * mf - tol) * 0.9f));
        const int barEnd = LengthBefore(runs, f - 6);
        int sum = 0, gaps = 0;
        for (int t = f - 7; t >= 0; --t) {
            sum += runs[t].length;
            // A bar cannot begin on a space, so spaces only add to the sum and to the share of
            // gaps.
            if (runs[t].color == 0) {
                gaps += runs[t].length;
                continue;
            }
            if (sum < lo || sum > hi || static_cast<float>(gaps) / static_cast<float>(sum) >= 0.55f)
                continue;
            // The walk goes on after a hit, so one f can yield several slices with different bar
            // starts.
            slices.push_back(MakeSlice(PDF417_START_PATTERN, 1, barEnd - sum, barEnd, runs[f - 7].startPixel,
                                       runs[f].endPixel, m, lineLength, lineIndex, isEdgeLine));
        }
    }
}

void Scanner::IdentifyPdf417ReverseStopPattern(const VT_BinaryImageProbeLine& line, int lineIndex, bool isEdgeLine,
                                               Slices& slices)
{
    const Runs& runs = line.GetSegmentInfoVector();
    const int n = std::min(kScanLineRuns, static_cast<int>(runs.size()));
    for (int r : RunsByLength(runs, 8, n, 255)) {
        double total = 0;
        for (int i = r - 8; i <= r; ++i)
            total += runs[i].length;
        const double m = total / 18.0;
        // WindowScore takes only 10 of 120 points for a bad three-module space, which would still
        // pass; this check makes a minimum width compulsory.
        if (runs[r - 3].length < 1.8 * m)
            continue;
        const int score = WindowScore(
            9, PDF417_REVERSE_STOP_PATTERN_MODULE_LENGTH, m, 1.15, 99, [&](int i) { return runs[r - 8 + i].length; },
            [](int k) { return k > 3 ? 40 : 10; });
        if (score <= 99)
            continue;
        const int barStart = LengthBefore(runs, r);
        slices.push_back(MakeSlice(PDF417_REVERSE_STOP_PATTERN, 0, barStart, barStart + runs[r].length,
                                   runs[r - 8].startPixel, runs[r].endPixel, m, line.GetPixelLength(), lineIndex,
                                   isEdgeLine));
    }
}

}  // namespace kjq
}  // namespace veltrosan
