#include "oned/KJQOnedRowDecoder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "api/KJQ_CodeArea.h"
#include "falvex/KJQ_ProbeLineInfoStatistics.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/KeptRowRuns.h"
#include "oned/KeptRunsAnchoring.h"
#include "oned/ScaledLengths.h"
#include "oned/WideRunsCut.h"
#include "ostrune/KeptLists.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"
#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {
namespace kjq {

namespace {

using SegmentInfo = KJQOnedRowDecoder::SegmentInfo;

// Runs of a run's colour nearest to it that show the module there.
constexpr int kNoiseNeighbours = 8;

// The noise width a run's third narrowest neighbour of its colour shows.
int NoiseLimitShownBy(int third)
{
    return MathUtils::round(static_cast<float>(third) / 3.0f + 0.425f);
}

// The noise width of each run: the row's width for its colour, or less where
// the runs of that colour nearest to it show a smaller module than the row's
// mean, as where a slanted symbol's module shrinks along the row. The third
// narrowest of those runs stands for the module there, so that a speck or two
// of noise nearby does not lower it; at the row's ends they come from its
// inner side. Every run's limit is written into limits, sized to the runs.
void LocalNoiseLimits(const std::vector<SegmentInfo>& runs, int minSpace, int minBar, std::vector<int>& limits)
{
    const int n = static_cast<int>(runs.size());
    limits.resize(runs.size());
    // Through pointers: a limit stored through the list could alias either
    // list's own fields, read again at every run otherwise.
    const SegmentInfo* const run = runs.data();
    int* const out = limits.data();
    for (int k = 0; k < n; ++k) {
        const int rowLimit = run[k].color == 255 ? minBar : minSpace;
        // A run as wide as the row's limit is never merged, whatever its
        // own: runs only grow as the noise next to them is merged into them.
        if (run[k].length >= rowLimit) {
            out[k] = rowLimit;
            continue;
        }
        // Only the third narrowest neighbour is read: the three narrowest
        // are kept as they come, in increasing order.
        int narrowest[3] = {INT_MAX, INT_MAX, INT_MAX};
        const auto keep = [&narrowest](int v) {
            if (v >= narrowest[2])
                return;
            if (v >= narrowest[1]) {
                narrowest[2] = v;
                return;
            }
            narrowest[2] = narrowest[1];
            narrowest[1] = std::max(v, narrowest[0]);
            narrowest[0] = std::min(v, narrowest[0]);
        };
        int count = 0;
        for (int d = 2; count < kNoiseNeighbours && (k - d >= 0 || k + d < n); d += 2) {
            if (k - d >= 0) {
                keep(run[k - d].length);
                ++count;
            }
            if (count < kNoiseNeighbours && k + d < n) {
                keep(run[k + d].length);
                ++count;
            }
        }
        int limit = rowLimit;
        if (count >= kNoiseNeighbours / 2)
            limit = std::min(rowLimit, NoiseLimitShownBy(narrowest[2]));
        out[k] = limit;
    }
}

// The run limits of a noisy row, kept by the thread: a noisy image has
// many such rows.
struct NoiseLimitList {
    std::vector<int> limits;
};

// What a row's widths tell of its noise, screened in one pass over the
// runs: whether any run is narrower than its colour's limit (if none, no run
// is merged), and whether such a run can get a limit below the row's. The
// latter needs the third narrowest of its colour below the colour's own, so
// on most rows every run keeps the row's limit and none needs working out.
struct NoiseScreen {
    bool any = false;
    bool local = false;
};

// The three narrowest runs of one colour, in increasing order, and its count.
struct NarrowestRuns {
    int widths[3] = {INT_MAX, INT_MAX, INT_MAX};
    int count = 0;

    void Add(int v)
    {
        ++count;
        // Most runs are no narrower than the third kept: nothing to place.
        if (v >= widths[2])
            return;
        for (int& kept : widths)
            if (v < kept)
                std::swap(v, kept);
    }

    bool Any(int rowLimit) const { return widths[0] < rowLimit; }
    bool MayLower(int rowLimit) const
    {
        return Any(rowLimit) && count > kNoiseNeighbours / 2 && NoiseLimitShownBy(widths[2]) < rowLimit;
    }
};

// The runs are numbered in the same pass: a row with nothing to merge,
// most of them, is then walked once.
NoiseScreen ScreenNoise(std::vector<SegmentInfo>& runs, int minSpace, int minBar)
{
    // A branch on the colour, not an index: the colours alternate, and each
    // colour's record stays in registers.
    NarrowestRuns spaces;
    NarrowestRuns bars;
    int number = 0;
    for (SegmentInfo& run : runs) {
        run.index = number++;
        if (run.color == 255)
            bars.Add(run.length);
        else
            spaces.Add(run.length);
    }
    NoiseScreen screen;
    screen.any = bars.Any(minBar) || spaces.Any(minSpace);
    screen.local = bars.MayLower(minBar) || spaces.MayLower(minSpace);
    return screen;
}

// The run and unit-set lists of a thread's rows gone, storage for the rows
// made after them: a decode probes a score of rows, and each would allocate
// both lists otherwise. Bounded, so that a burst of rows keeps no more than
// a decode's worth.
struct KeptRowLists {
    static constexpr size_t kMaxKept = 64;
    // Lists looked through for one long enough, from the last given back.
    static constexpr size_t kLooked = 8;
    KeptListSlots<SegmentInfo, kMaxKept> runs;
    KeptListSlots<int, kMaxKept> unitSets;
};

// Both lists of a row about to probe its runs, from one look for the
// thread's kept lists.
void TakeKeptRowLists(std::vector<SegmentInfo>& runs, std::vector<int>& unitSet)
{
    KeptRowLists& kept = PerThread<KeptRowLists>();
    kept.runs.TakeInto(runs);
    kept.unitSets.TakeInto(unitSet);
}

// MathUtils::round of length and offset each times ratio, both in one pair
// of lanes: widened and moved half away from zero, a 0 truncating to 0
// either way as it does there.
inline void RoundTwoScaled(int length, int offset, float ratio, int& lengthOut, int& offsetOut)
{
#if defined(__SSE2__)
    const __m128i values = _mm_unpacklo_epi32(_mm_cvtsi32_si128(length), _mm_cvtsi32_si128(offset));
    const __m128d v = _mm_cvtps_pd(_mm_mul_ps(_mm_cvtepi32_ps(values), _mm_set1_ps(ratio)));
    const __m128d half = _mm_or_pd(_mm_set1_pd(0.5), _mm_and_pd(v, _mm_set1_pd(-0.0)));
    const __m128i rounded = _mm_cvttpd_epi32(_mm_add_pd(v, half));
    lengthOut = _mm_cvtsi128_si32(rounded);
    offsetOut = _mm_cvtsi128_si32(_mm_shuffle_epi32(rounded, 1));
#else
    lengthOut = MathUtils::round(static_cast<float>(length) * ratio);
    offsetOut = MathUtils::round(static_cast<float>(offset) * ratio);
#endif
}

}  // namespace

std::vector<SegmentInfo> TakeKeptRowRuns()
{
    std::vector<SegmentInfo> runs;
    PerThread<KeptRowLists>().runs.TakeInto(runs);
    return runs;
}

void SizeRowRunsToWrite(std::vector<SegmentInfo>& runs, size_t n)
{
    if (runs.size() < n) {
        KeptListSlots<SegmentInfo, KeptRowLists::kMaxKept>& kept = PerThread<KeptRowLists>().runs;
        const size_t looked = std::min(kept.size(), KeptRowLists::kLooked);
        for (size_t i = 1; i <= looked; ++i) {
            std::vector<SegmentInfo>& other = kept.FromLast(i);
            if (other.size() >= n) {
                runs.swap(other);
                break;
            }
        }
    }
    runs.resize(n);
}

KJQOnedRowDecoder::~KJQOnedRowDecoder()
{
    KeptRowLists* kept = PerThreadIfLive<KeptRowLists>();
    if (kept == nullptr)
        return;
    kept->runs.Keep(segments);
    kept->unitSets.Keep(unitSet);
}

KJQOnedRowDecoder::KJQOnedRowDecoder(KJQOnedDecoderBase* owner, const VTPoint_<int>* pts,
                                     std::vector<SegmentInfo> segs)
    : decoder(owner), segments(std::move(segs))
{
    InitCommon();
    rowNo = 0;
    startPt = pts[0];
    endPt = pts[1];
    InitUnits();
}

KJQOnedRowDecoder::KJQOnedRowDecoder(KJQOnedDecoderBase* owner, const VTPoint_<int>* pts, bool reversed)
    : decoder(owner)
{
    InitCommon();
    const VTPoint_<int> from = reversed ? pts[1] : pts[0];
    const VTPoint_<int> to = reversed ? pts[0] : pts[1];
    const VTMatrix* image = decoder->GetCodeAreaBinImage();
    TakeKeptRowLists(segments, unitSet);
    const int lineSpan = std::abs(pts[0].x - pts[1].x) + 1;
    startPt = from;
    endPt = to;
    if (image == nullptr || image->empty()) {
        segments.clear();
        InitUnits();
        return;
    }
    VT_BinaryImageProbeLine::ParameterObject params(image, from, to);
    params.expectedRuns = ExpectedRuns();
    // A row crossing the same pixels as the last one gets the same runs,
    // normalised the same way: only its own row is written into them. Rows
    // measured on the grey image differ where the binary ones do not.
    const bool onGrey = decoder->MeasuresRowsOnGrey();
    // Looked at once, for the repeat and the cut.
    const KJQOnedDecoderBase::PlainRow plain = KJQOnedDecoderBase::PlainRowOf(params);
    if (const RowRunBoundsMemo::NormalisedRuns* repeated =
            onGrey ? nullptr : decoder->RepeatedImageRow(params, plain)) {
        if (repeated->HasRuns()) {
            if (NormalisingSpan(lineSpan, repeated->Held()) == repeated->span) {
                decoder->mGuardMatches.rowsRepeat = true;
                keptRunsSerial = repeated->serial;
                KJQOnedDecoderBase::CopyHeldRuns(*repeated, params.start.y, segments);
                if (!repeated->held)
                    decoder->HoldRepeatedRuns(*repeated);
                InitUnits();
                return;
            }
        } else {
            // Cut again from the same pixels, they are the kept row's runs
            // but for the row they lie on.
            decoder->CutRepeatedImageRow(params, plain, *repeated, segments);
            const int span = NormalisingSpan(lineSpan, segments);
            if (span == repeated->span) {
                decoder->mGuardMatches.rowsRepeat = true;
                keptRunsSerial = repeated->serial;
                Normalise(span);
                // A keeping that repeats once tends to repeat again: later
                // rows copy its runs.
                decoder->HoldRepeatedRuns(*repeated, segments);
                InitUnits();
                return;
            }
        }
    }
    // Runs cut straight from an image row cover the line and come
    // normalised over it; those measured on grey move first.
    const bool normalised = decoder->ProbeRowRuns(params, plain, segments, onGrey ? 0 : lineSpan);
    if (onGrey)
        decoder->MeasureRowRunsOnGrey(segments);
    const int span = NormalisingSpan(lineSpan, segments);
    if (!normalised || span != lineSpan)
        Normalise(span);
    InitUnits();
    // Kept once the row is made: grey runs may be left with it.
    keptRunsSerial = decoder->KeepNormalisedRowRuns(params, span, segments, onGrey);
}

void KJQOnedRowDecoder::Normalise(int span)
{
    if (segments.empty())
        return;
    RunNormaliser normalise(span, segments.front().startPosition);
    for (SegmentInfo& run : segments)
        normalise(run);
}

int KJQOnedRowDecoder::NormalisingSpan(int lineSpan, const std::vector<SegmentInfo>& runs) const
{
    const KJQ_CodeArea* area = decoder->mCodeArea;
    if (area != nullptr && !runs.empty()) {
        const int covered = runs.back().startPosition + runs.back().length;
        if (std::fabs(static_cast<float>(lineSpan - covered)) < 2.0f * area->moduleSize || lineSpan < covered)
            return covered;
    }
    return lineSpan;
}

KJQOnedRowDecoder::KJQOnedRowDecoder(KJQOnedDecoderBase* owner, const VTMatrix* image, const KJQ_CodeArea* area,
                                     bool reversed, float t)
    : decoder(owner)
{
    InitCommon();
    TakeKeptRowLists(segments, unitSet);
    if (area != nullptr && image != nullptr && !image->empty()) {
        const VTPoint_<int>* v = area->GetVertices();
        const VTPoint_<int> a = v[0], b = v[1], c = v[2], d = v[3];
        const VTPoint_<int> start(MathUtils::round(static_cast<float>(a.x + (d.x - a.x) * t)),
                                  MathUtils::round(static_cast<float>(a.y + (d.y - a.y) * t)));
        const VTPoint_<int> end(MathUtils::round(static_cast<float>(b.x + (c.x - b.x) * t)),
                                MathUtils::round(static_cast<float>(b.y + (c.y - b.y) * t)));
        VT_LineSegmentEnhanced line(start, end);
        if (area->angle != INT_MIN) {
            const int own = ((line.CalcAngle() % 360) + 360) % 360;
            const int zone = ((area->angle % 360) + 360) % 360;
            if (own != zone)
                line.Rotate(LSPA_START_POINT, zone - own);
        }
        line.StretchLength(LSPA_MIDDLE_POINT, 0.05f, LSLTM_RATIO);
        VTPoint_<int> ends[2];
        line.GetVertices(ends);
        VT_BinaryImageProbeLine::ParameterObject params(image, reversed ? ends[1] : ends[0],
                                                        reversed ? ends[0] : ends[1]);
        params.expectedRuns = ExpectedRuns();
        params.probeMode = area->useProbeMode1 ? 1 : 0;
        decoder->ProbeRowRuns(params, segments);
        startPt = params.start;
        endPt = params.end;
    } else {
        segments.clear();
    }
    // The code runs from its first bar to its last.
    if (segments.size() >= 2 && segments.front().color != 255)
        segments.erase(segments.begin());
    if (segments.size() >= 2 && segments.back().color != 255)
        segments.pop_back();
    if (!segments.empty()) {
        startPt = segments.front().startPixel;
        endPt = segments.back().endPixel;
        long long sum = 0;
        for (const auto& s : segments)
            sum += s.length;
        const int base = segments.front().startPosition;
        for (size_t i = 0; i < segments.size(); ++i) {
            SegmentInfo& s = segments[i];
            s.index = static_cast<int>(i);
            s.startPosition -= base;
            s.normalizedLength = RoundDiv(static_cast<long long>(s.length) * 10000, static_cast<double>(sum));
            s.normalizedStart = RoundDiv(static_cast<long long>(s.startPosition) * 10000, static_cast<double>(sum));
        }
    }
    InitUnits();
}

void KJQOnedRowDecoder::InitCommon()
{
    format = decoder->mBarcodeFormat;
}

void KJQOnedRowDecoder::InitUnits()
{
    firstSeg = 0;
    lastSeg = static_cast<int>(segments.size()) - 1;
    int index = -1;
    OnedUnit* unit = decoder->GetFirstFreeOnedUnit(index);
    unit->status = OUS_UNDECODED;
    unit->startIdx = 0;
    unit->endIdx = lastSeg;
    // Room for a unit every two segments: placements insert without growing.
    if (unitSet.capacity() == 0)
        PerThread<KeptRowLists>().unitSets.TakeInto(unitSet);
    unitSet.reserve(segments.size() / 2 + 3);
    unitSet.assign(1, index);
}

int KJQOnedRowDecoder::BarLengthSum() const
{
    // Added as a select, not a branch: a branch on the colour of every run
    // was mispredicted on rows whose noise breaks the alternation.
    int bars = 0;
    for (const auto& s : segments)
        bars += s.color == 255 ? s.length : 0;
    return bars;
}

int KJQOnedRowDecoder::ExpectedRuns() const
{
    const KJQ_CodeArea* area = decoder->mCodeArea;
    const VTMatrix* image = decoder->GetCodeAreaBinImage();
    if (area != nullptr && area->moduleSize > 0.1f && image != nullptr)
        return std::min(512, static_cast<int>(static_cast<float>(image->cols()) / area->moduleSize * 0.5f));
    return 20;
}

namespace {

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

void KJQOnedRowDecoder::ReCalculateSegments(int count, int mode)
{
    if (triedMarkers[0] != -2 && triedMarkers[3] != -2)
        return;
    int leftSlot = -1, rightSlot = -1;
    if (mode == 0 || mode == 3) {
        leftSlot = 0;
        rightSlot = 3;
    } else if (mode == 1) {
        leftSlot = 0;
        rightSlot = 1;
    } else if (mode == 2) {
        leftSlot = 2;
        rightSlot = 3;
    } else {
        return;
    }
    const int n = static_cast<int>(segments.size());
    const int poolSize = static_cast<int>(decoder->mUnitPool.size());
    auto unitAt = [&](int slot) -> const OnedUnit* {
        const int u = anchorUnits[slot];
        if (u < 0 || u >= poolSize)
            return nullptr;
        const OnedUnit* unit = &decoder->mUnitPool[static_cast<size_t>(u)];
        return unit->startIdx >= 0 && unit->endIdx < n ? unit : nullptr;
    };
    const OnedUnit* L = unitAt(leftSlot);
    const OnedUnit* R = unitAt(rightSlot);
    const SegmentInfo* ls = L ? &segments[static_cast<size_t>(L->endIdx)] : nullptr;
    const SegmentInfo* rs = R ? &segments[static_cast<size_t>(R->startIdx)] : nullptr;

    const int normLeft = ls ? ls->normalizedStart + ls->normalizedLength + 1 : 0;
    const int normRight = rs ? rs->normalizedStart - 1 : 10000;
    const int pixLeft = ls ? ls->startPosition + ls->length + 1 : 0;
    const int pixelSpan = std::abs(startPt.x - endPt.x);
    const int pixRight = rs ? rs->startPosition - 1 : pixelSpan;
    if (pixRight < pixLeft)
        return;
    const int from = L ? L->endIdx + 1 : firstSeg;
    const int to = R ? R->startIdx - 1 : lastSeg;
    if (to - from + 1 < count)
        return;
    const float ratio = static_cast<float>(normRight - normLeft + 1) / static_cast<float>(pixRight - pixLeft + 1);
    if (ratio < 0.0f)
        return;
    // The bounds are taken before the loops: stores to the runs would have
    // the row's own fields read again at every run.
    if (mode == 0 || mode == 2) {
        const int baseNorm = ls ? ls->normalizedStart : 0;
        const int basePos = ls ? ls->startPosition : 0;
        const int end = std::min(from + count - 1, lastSeg);
        for (int i = from; i <= end; ++i) {
            SegmentInfo& s = segments[static_cast<size_t>(i)];
            int offset = 0;
            RoundTwoScaled(s.length, s.startPosition - basePos, ratio, s.normalizedLength, offset);
            s.normalizedStart = baseNorm + offset;
        }
    } else {
        const int baseNorm = rs ? rs->normalizedStart : 10000;
        const int basePos = rs ? rs->startPosition : pixelSpan;
        const int end = std::max(to - count + 1, firstSeg);
        for (int i = to; i >= end; --i) {
            SegmentInfo& s = segments[static_cast<size_t>(i)];
            int offset = 0;
            RoundTwoScaled(s.length, basePos - s.startPosition, ratio, s.normalizedLength, offset);
            s.normalizedStart = baseNorm - offset;
        }
    }
}

int KJQOnedRowDecoder::FilterSegmentNoise(int minSpace, int minBar, bool knownClean)
{
    // The screen reads lengths and colours alone and numbers the runs; runs
    // known clean are a kept list as cut, numbered already.
    NoiseScreen screen;
    if (!knownClean)
        screen = ScreenNoise(segments, minSpace, minBar);
    screenedClean = !screen.any;
    int merged = 0;
    if (screen.local) {
        std::vector<int>& limits = PerThread<NoiseLimitList>().limits;
        LocalNoiseLimits(segments, minSpace, minBar, limits);
        merged = KJQ_ProbeLineInfoStatistics::GetFilterNoiseSegment2(segments, limits);
    } else if (screen.any)
        merged = KJQ_ProbeLineInfoStatistics::GetFilterNoiseSegment2(segments, minSpace, minBar);
    const int n = static_cast<int>(segments.size());
    // Merges move the runs after them down.
    if (screen.any)
        for (int i = 0; i < n; ++i)
            segments[static_cast<size_t>(i)].index = i;
    lastSeg = n - 1;
    if (unitSet.size() == 1 && unitSet[0] >= 0 && unitSet[0] < static_cast<int>(decoder->mUnitPool.size()))
        decoder->mUnitPool[static_cast<size_t>(unitSet[0])].endIdx = n - 1;
    return merged;
}

float KJQOnedRowDecoder::QuarterWidth(int kind, int slot, int spaceField, int barField, bool normalise,
                                      bool rawBarSlot) const
{
    if (kind < 0 || kind > 2 || slot < -1 || slot > 3)
        return -1.0f;
    if (rawBarSlot && kind == 1 && slot >= 0)
        return decoder->mQuarterModuleSizes[slot][barField];
    float sum = 0.0f;
    int count = 0;
    for (int q = slot < 0 ? 0 : slot; q <= (slot < 0 ? 3 : slot); ++q) {
        const float* values = decoder->mQuarterModuleSizes[q];
        if (kind != 1 && values[spaceField] > 0.0f) {
            sum += values[spaceField];
            ++count;
        }
        if (kind != 0 && values[barField] > 0.0f) {
            sum += values[barField];
            ++count;
        }
    }
    if (count == 0)
        return -1.0f;
    float result = sum / static_cast<float>(count);
    if (normalise)
        result = result / static_cast<float>(std::abs(startPt.x - endPt.x) + 1) * 10000.0f;
    return result;
}

float KJQOnedRowDecoder::GetWideBarLength(int kind, int slot, bool normalise) const
{
    return QuarterWidth(kind, slot, 2, 3, normalise, true);
}

float KJQOnedRowDecoder::GetNarrowBarLength(int kind, int slot, bool normalise) const
{
    return QuarterWidth(kind, slot, 4, 5, normalise, false);
}

}  // namespace kjq
}  // namespace veltrosan
