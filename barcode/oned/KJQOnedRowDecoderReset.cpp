// A row reset onto its refined ends: the runs there found, the runs between
// them renormalised and the units laid out again.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "api/KJQ_CodeArea.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/KJQOnedRowDecoder.h"
#include "oned/KeptRunsAnchoring.h"
#include "oned/ScaledLengths.h"
#include "oned/WideRunsCut.h"

namespace veltrosan {
namespace kjq {

namespace {

using SegmentInfo = KJQOnedRowDecoder::SegmentInfo;

// The first run whose start (or, for LastSide, end) lies at x, else -1 with
// the first run holding x in containing. The sides fixed when compiled keep
// the walk over every run of the row free of their tests; the walk looks
// for the run at x alone, and only a row without one is walked for the run
// holding x.
template <bool LastSide, bool Reversed>
int AnchorAt(const SegmentInfo* runs, int n, int x, int& containing)
{
    const auto endOf = [runs](int i) {
        return Reversed ? runs[i].startPixel.x - runs[i].length + 1 : runs[i].startPixel.x + runs[i].length - 1;
    };
    // An end at x is a start and length summing to x moved by one, and the
    // walk steps a pointer alone: the row's every run costs a load or two,
    // a sum and a test. Unrolled, the walk's end is tested once in four runs.
    const int key = !LastSide ? x : Reversed ? x - 1 : x + 1;
    const SegmentInfo* const last = runs + n;
#pragma GCC unroll 4
    for (const SegmentInfo* run = runs; run != last; ++run) {
        const int at = !LastSide ? run->startPixel.x
                       : Reversed ? run->startPixel.x - run->length
                                  : run->startPixel.x + run->length;
        if (at == key)
            return static_cast<int>(run - runs);
    }
    containing = -1;
    for (int i = 0; i < n; ++i) {
        const int start = runs[i].startPixel.x;
        const int end = endOf(i);
        if (std::min(start, end) <= x && x <= std::max(start, end)) {
            containing = i;
            break;
        }
    }
    return -1;
}

}  // namespace

int KJQOnedRowDecoder::FindAnchorSegment(int x, bool lastSide, bool reversed) const
{
    const int n = static_cast<int>(segments.size());
    if (n == 0)
        return -1;
    auto key = [&](int i) {
        const SegmentInfo& s = segments[static_cast<size_t>(i)];
        return lastSide ? CalcSegmentEndPos(s, reversed) : s.startPixel.x;
    };
    int containing = -1;
    const int exact = lastSide ? (reversed ? AnchorAt<true, true>(segments.data(), n, x, containing)
                                           : AnchorAt<true, false>(segments.data(), n, x, containing))
                               : (reversed ? AnchorAt<false, true>(segments.data(), n, x, containing)
                                           : AnchorAt<false, false>(segments.data(), n, x, containing));
    if (exact >= 0)
        return exact;
    if (containing < 0)
        return -1;
    int best = -1;
    for (int i = std::max(0, containing - 1); i <= std::min(n - 1, containing + 1); ++i) {
        if (segments[static_cast<size_t>(i)].color != 255)
            continue;
        if (best < 0 || std::abs(key(i) - x) < std::abs(key(best) - x))
            best = i;
    }
    return best;
}

bool KJQOnedRowDecoder::RenormaliseRuns(int first, int last, int fromX, int toX, int normFrom, int normTo,
                                        bool reversed)
{
    const int range = normTo - normFrom;
    const bool full = range == 10000;
    if (!(first >= 0 && last >= first && range > 0 && !(first == firstSeg && last == lastSeg)))
        return false;
    SegmentInfo& f = segments[static_cast<size_t>(first)];
    const SegmentInfo& l = segments[static_cast<size_t>(last)];
    int p = std::abs(fromX - toX) + 1;
    const int c = std::abs(f.startPixel.x - l.startPixel.x) + l.length;
    const KJQ_CodeArea* area = decoder->mCodeArea;
    const int anchorX = reversed ? toX : fromX;
    if (area != nullptr && (std::fabs(static_cast<float>(p - c)) < 2.0f * area->moduleSize || c > p)) {
        p = c;
        f.startPosition = full ? 0 : RoundDiv(static_cast<long long>(normFrom) * c, range);
    } else {
        f.startPosition =
            full ? std::abs(f.startPixel.x - anchorX) : RoundDiv(static_cast<long long>(normFrom) * p, range);
    }
    RunNormaliser normalise(range, p,
                            full ? RoundDiv(static_cast<long long>(f.startPosition) * 10000, p) : normFrom);
    normalise(f);
    // Each run starts where the one before it ends: both starts are
    // carried along rather than read back from that run.
    int position = f.startPosition + f.length;
    int i = first + 1;
#if KIT_AVX2_TARGET
    if (Avx2Usable())
        i = RenormaliseEightRuns(segments.data(), i, last, position, normalise);
#endif
    for (; i <= last; ++i) {
        SegmentInfo& s = segments[static_cast<size_t>(i)];
        s.startPosition = position;
        normalise(s);
        position += s.length;
    }
    int newFirst = first;
    int newLast = last;
    const int m = (static_cast<int>(c / (range / 10000.0)) - c) / 2;
    if (!full && m > 0) {
        int lastBar = last;
        for (int i = static_cast<int>(segments.size()) - 1; i > last; --i)
            if (segments[static_cast<size_t>(i)].color == 255) {
                lastBar = i;
                break;
            }
        const int fx = segments[static_cast<size_t>(first)].startPixel.x;
        const int lx = segments[static_cast<size_t>(last)].startPixel.x;
        newFirst = std::max(0, first - 8);
        while (newFirst > 0 && std::abs(fx - segments[static_cast<size_t>(newFirst - 1)].startPixel.x) < m)
            --newFirst;
        newLast = std::min(lastBar, last + 8);
        while (newLast < lastBar && std::abs(segments[static_cast<size_t>(newLast + 1)].startPixel.x - lx) < m)
            ++newLast;
        for (int i = first - 1; i >= newFirst; --i) {
            SegmentInfo& s = segments[static_cast<size_t>(i)];
            const SegmentInfo& next = segments[static_cast<size_t>(i + 1)];
            s.startPosition = next.startPosition - s.length;
            s.normalizedLength = RoundDiv(static_cast<long long>(normFrom) * s.length, m);
            s.normalizedStart = std::max(0, next.normalizedStart - s.normalizedLength);
        }
        for (int i = last + 1; i <= newLast; ++i) {
            SegmentInfo& s = segments[static_cast<size_t>(i)];
            const SegmentInfo& prev = segments[static_cast<size_t>(i - 1)];
            s.startPosition = prev.startPosition + prev.length;
            s.normalizedLength = RoundDiv(static_cast<long long>(s.length) * (10000 - normTo), m);
            s.normalizedStart = i == last + 1 ? normTo + 1 : prev.normalizedStart + prev.normalizedLength;
        }
    }
    firstSeg = newFirst;
    lastSeg = newLast;
    return true;
}

void KJQOnedRowDecoder::ResetSegment(const VTPoint_<int>* pts, int normFrom, int normTo, bool keepUnits,
                                     bool reversed, KeptRunsAnchoring* kept)
{
    startFree = endFree = true;
    if (!keepUnits)
        startUnitIdx = endUnitIdx = middleGuardUnitIdx = -1;
    VTPoint_<int> p0 = pts[0];
    VTPoint_<int> p1 = pts[1];
    if (p1.x < p0.x)
        std::swap(p0, p1);

    const int lookupFrom = reversed ? p1.x : p0.x;
    const int lookupTo = reversed ? p0.x : p1.x;
    const bool full = normTo - normFrom == 10000;
    if (!full && !segments.empty()) {
        // Ends that were not refined move onto the outer bars.
        const int rowStartX = std::min(startPt.x, endPt.x);
        const int rowEndX = std::max(startPt.x, endPt.x);
        // The outer bars, looked for from either end.
        const int n = static_cast<int>(segments.size());
        int firstBar = 0;
        while (firstBar < n && segments[static_cast<size_t>(firstBar)].color != 255)
            ++firstBar;
        if (firstBar == n)
            firstBar = -1;
        int lastBar = n - 1;
        while (lastBar >= 0 && segments[static_cast<size_t>(lastBar)].color != 255)
            --lastBar;
        if (lastBar >= 0 && p1.x == rowEndX)
            p1 = segments[static_cast<size_t>(lastBar)].endPixel;
        if (firstBar >= 0 && p0.x == rowStartX)
            p0 = segments[static_cast<size_t>(firstBar)].endPixel;
    }

    const KJQ_CodeArea* area = decoder->mCodeArea;
    KeptRunsAnchoring::Inputs inputs;
    inputs.lookupFrom = lookupFrom;
    inputs.lookupTo = lookupTo;
    inputs.lineFrom = p0.x;
    inputs.lineTo = p1.x;
    inputs.normFrom = normFrom;
    inputs.normTo = normTo;
    inputs.firstSeg = firstSeg;
    inputs.lastSeg = lastSeg;
    inputs.area = area;
    inputs.areaModule = area != nullptr ? area->moduleSize : 0.0f;
    inputs.reversed = reversed;
    if (kept != nullptr && kept->row != nullptr && kept->row->segments.size() == segments.size() &&
        kept->inputs == inputs) {
        if (kept->renormalised) {
            // The kept row holds these runs, so each record's length, just
            // before the three renormalised fields, is the same in both:
            // the four are moved as one block of 16 bytes, two runs a turn.
            // The bounds and storage are read once: the stores would have
            // them read again at every run.
            static_assert(offsetof(SegmentInfo, normalizedLength) == offsetof(SegmentInfo, length) + 4 &&
                              offsetof(SegmentInfo, startPosition) == offsetof(SegmentInfo, length) + 8 &&
                              offsetof(SegmentInfo, normalizedStart) == offsetof(SegmentInfo, length) + 12,
                          "the length and the renormalised fields are contiguous");
            using Block = unsigned char[16];
            const SegmentInfo* from = kept->row->segments.data() + kept->from;
            SegmentInfo* runs = segments.data() + kept->from;
            const ptrdiff_t count = kept->to - kept->from + 1;
            ptrdiff_t k = 0;
            // Both read before the writes: the kept row may be this one.
            for (; k + 2 <= count; k += 2) {
                Block first, second;
                std::memcpy(first, &from[k].length, sizeof first);
                std::memcpy(second, &from[k + 1].length, sizeof second);
                std::memcpy(&runs[k].length, first, sizeof first);
                std::memcpy(&runs[k + 1].length, second, sizeof second);
            }
            if (k < count) {
                Block last;
                std::memcpy(last, &from[k].length, sizeof last);
                std::memcpy(&runs[k].length, last, sizeof last);
            }
            firstSeg = kept->from;
            lastSeg = kept->to;
        }
    } else {
        const int first = FindAnchorSegment(lookupFrom, false, reversed);
        const int last = FindAnchorSegment(lookupTo, true, reversed);
        const bool renormalised = RenormaliseRuns(first, last, p0.x, p1.x, normFrom, normTo, reversed);
        if (kept != nullptr) {
            kept->inputs = inputs;
            kept->renormalised = renormalised;
            kept->from = firstSeg;
            kept->to = lastSeg;
        }
    }
    if (kept != nullptr)
        kept->row = this;

    startPt = reversed ? p1 : p0;
    endPt = reversed ? p0 : p1;
    unitSet.clear();
    if (lastSeg <= firstSeg)
        return;
    // Kept start and stop units stay at the ends; one gap covers the rest.
    int gapFrom = firstSeg;
    int gapTo = lastSeg;
    const int poolSize = static_cast<int>(decoder->mUnitPool.size());
    const bool keepStart = keepUnits && startUnitIdx >= 0 && startUnitIdx < poolSize;
    const bool keepStop = keepUnits && endUnitIdx >= 0 && endUnitIdx < poolSize;
    if (keepStart)
        gapFrom = decoder->mUnitPool[static_cast<size_t>(startUnitIdx)].endIdx + 1;
    if (keepStop)
        gapTo = decoder->mUnitPool[static_cast<size_t>(endUnitIdx)].startIdx - 1;
    if (keepStart)
        unitSet.push_back(startUnitIdx);
    if (gapTo >= gapFrom) {
        int index = -1;
        OnedUnit* gap = decoder->GetFirstFreeOnedUnit(index);
        gap->status = OUS_UNDECODED;
        gap->startIdx = gapFrom;
        gap->endIdx = gapTo;
        unitSet.push_back(index);
    }
    if (keepStop)
        unitSet.push_back(endUnitIdx);
}

}  // namespace kjq
}  // namespace veltrosan
