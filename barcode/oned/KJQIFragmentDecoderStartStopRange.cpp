// The stretch of runs at either end of a row that a start or stop search
// looks in.
#include <algorithm>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQIFragmentDecoder.h"

namespace veltrosan {
namespace kjq {

namespace {

bool IsAddOn(std::uint64_t format)
{
    return (format & kAddOnFormats) != 0 && (format & ~kAddOnFormats) == 0;
}

// a / b rounded half away from zero, for a >= 0 and b > 0 (as lround of the
// quotient, without the library call). The callers' a is a count of runs or
// the normalised row length, far below where 2a + b would overflow: the
// division stays in 32 bits.
int RoundDiv(int a, int b)
{
    return (2 * a + b) / (2 * b);
}

// The first of count runs from the run at from on, forwards (Step 1) or
// backwards (Step -1), that passes; -1 where none does. Two runs a round,
// as the scans mostly go a quarter of a row in. The cursor never leaves the
// runs or the place just past them: going backwards it sits above the next.
template <int Step, typename Passes>
int FirstRunOf(const VT_BinaryImageProbeLine::SegmentInfo* runs, int from, int count, Passes passes)
{
    using Run = VT_BinaryImageProbeLine::SegmentInfo;
    const Run* s = runs + from + (Step > 0 ? 0 : 1);
    const Run* const pairsEnd = s + Step * (count & ~1);
    const auto next = [&s](int o) { return Step > 0 ? s + o : s - 1 - o; };
    const auto indexOf = [runs](const Run* at) { return static_cast<int>(at - runs); };
    for (; s != pairsEnd; s += 2 * Step) {
        if (passes(*next(0)))
            return indexOf(next(0));
        if (passes(*next(1)))
            return indexOf(next(1));
    }
    return (count & 1) != 0 && passes(*next(0)) ? indexOf(next(0)) : -1;
}

}  // namespace

long long KJQIFragmentDecoder::GetStartOrEndPatternRange(const Segments& runs, int first, int last, bool fromStart,
                                                         std::uint64_t format, int divisor)
{
    const int n = last - first + 1;
    if (IsAddOn(format) && n <= 19)
        divisor = 2;
    if (n <= 2 || divisor <= 0 || first < 0 || last >= static_cast<int>(runs.size()))
        return PackRange(-1, -1);
    const int f = RoundDiv(10000, divisor);
    using Run = VT_BinaryImageProbeLine::SegmentInfo;
    const Run* runData = runs.data();
    // The side's bound is the first passing run seen from its end, but no
    // nearer the end than the quarter h: any passing run between the end and
    // h leaves h. Starts mostly grow along the row, so that run is sought
    // from h back towards the end, and the runs past h only where none is.
    if (fromStart) {
        const auto passes = [f](const Run& s) { return s.normalizedStart > f; };
        int h = first + RoundDiv(n, divisor);
        if (format == BF_MATRIX_25)
            h = std::max(h, first + 8);
        if (h > last)
            return PackRange(first, last);
        if (FirstRunOf<-1>(runData, h, h - first + 1, passes) >= 0)
            return PackRange(first, h);
        const int g = FirstRunOf<1>(runData, h + 1, last - h, passes);
        return PackRange(first, g < 0 ? h : g);
    }
    const auto passes = [f](const Run& s) { return s.normalizedStart < 10000 - f; };
    int h = last - RoundDiv(n, divisor);
    if (format == BF_MATRIX_25 && h >= last - 7)
        h = last - 8;
    if (h < first)
        return PackRange(first, last);
    if (FirstRunOf<1>(runData, h, last - h + 1, passes) >= 0)
        return PackRange(h, last);
    const int g = FirstRunOf<-1>(runData, h - 1, h - first, passes);
    return PackRange(g < 0 ? h : g, last);
}

}  // namespace kjq
}  // namespace veltrosan
