#include "scanlocators/KJQ1DDirectScanLocator.h"

#include <algorithm>
#include <cstdlib>

#include "scanlocators/RowRunBounds.h"

namespace veltrosan {
namespace kjq {

namespace {

// Relaxed matches reach down to 0.54 in single precision.
constexpr float kRelaxedScore = 0.53999996f;

// The runs of a probe row in order, the six oldest of the eight newest
// judged against the reference window at every second run; the best match
// is kept. A text row gives many runs: each is held only as its end, and a
// window's widths and totals, differences of the ends, are worked out where
// it is judged. The ends are all read first, in a loop of their own: the
// windows are then judged in turn without a test at every run.
struct RingJudge {
    RingJudge(const OneDBaseLineSegmentsInfo& info, bool relaxed, int refStart, int refEnd, const int* ends)
        : info(info),
          relaxed(relaxed),
          refStart(refStart),
          refEnd(refEnd),
          tolerance(std::max(2, info.windowWidth / 16)),
          floor(relaxed ? kRelaxedScore : 0.64f),
          ends(ends)
    {
    }

    // Where run k starts: the end of run k - 1, the first run's start for k = 0.
    int At(int k) const { return ends[k]; }

    // The six oldest of the eight runs before run held.
    void Judge(int held)
    {
        const int first = held - 8;
        const int start = At(first);
        // The six runs' width, the cheaper refusal, first.
        const int total = At(held - 2) - start;
        if (std::abs(total - info.windowWidth) > tolerance)
            return;
        int widths[8];
        int widest = 0;
        for (int i = 0; i < 8; ++i) {
            widths[i] = At(first + i + 1) - At(first + i);
            widest = std::max(widest, widths[i]);
        }
        if (static_cast<float>(widest) >= 0.6f * static_cast<float>(At(held) - start))
            return;
        float score = Score(widths, total);
        const int end = start + total - 1;
        if (score >= 0.85f && refStart >= 0 && refEnd >= 0) {
            const int d = std::abs(start - refStart) + std::abs(end - refEnd);
            const float f = 0.1f - static_cast<float>(d) / static_cast<float>(refEnd - refStart + 1);
            if (f > 0.0f)
                score *= 1.0f + f;
        }
        if (score <= best || score < floor)
            return;
        best = score;
        bestStart = start;
        bestEnd = end;
        std::copy(widths, widths + 6, bestWidths);
        if (!relaxed) {
            std::copy(widths, widths + 8, bestRing);
            bestTotal = total;
        }
    }

    // CalcOneDRatioRelationCloseRatio of the six widths to the reference's
    // six runs from its first place in the ring, scaled by total.
    float Score(const int* widths, int total) const
    {
        const float scale = static_cast<float>(total) / static_cast<float>(info.windowWidth);
        const int* const ring = info.runWidths;
        const int first = info.firstRunIndex;
        alignas(16) float closeness[8];
#if defined(__SSE2__)
        // Six quotients in two divisions; the widths are read one at a time,
        // just written as they are.
        const __m128 scales = _mm_set1_ps(scale);
        for (int half = 0; half < 8; half += 4) {
            const __m128 own = _mm_cvtepi32_ps(
                _mm_set_epi32(widths[half + 3], widths[half + 2], widths[half + 1], widths[half]));
            _mm_store_ps(closeness + half,
                         directscan::Closeness4(own, _mm_mul_ps(scales, directscan::RingWidths4(ring, first + half))));
        }
#else
        for (int i = 0; i < 6; ++i)
            closeness[i] = KJQDirectScanLocatorBase::CalcCloseness(static_cast<float>(widths[i]),
                                                                   scale * static_cast<float>(ring[(first + i) & 7]));
#endif
        float sum = 0.0f;
        for (int i = 0; i < 6; ++i)
            sum += closeness[i];
        return sum / 6.0f;
    }

    const OneDBaseLineSegmentsInfo& info;
    const bool relaxed;
    const int refStart, refEnd;
    const int tolerance;
    const float floor;
    const int* const ends;  // the first run's start, then every run's end
    float best = -1.0f;
    // The best window's runs, its first at place 0 of bestRing. The runs
    // are written with the first window kept and read only after one was
    // (the ring and total only when not relaxed): no window, no clearing.
    int bestStart = -1, bestEnd = -1, bestWidths[6];
    int bestRing[8], bestTotal = 0;
};

}  // namespace

KJQ1DDirectScanLocator::KJQ1DDirectScanLocator(VTContourImg* image, bool pdf417, bool dataBar)
    : KJQDirectScanLocatorBase(image), pdf417Enabled(pdf417), dataBarEnabled(dataBar)
{
}

KJQ1DDirectScanLocator::~KJQ1DDirectScanLocator() = default;

float KJQ1DDirectScanLocator::CalcOneDRatioRelationCloseRatioByVector(const std::vector<int>& a, int sumA,
                                                                      const std::vector<int>& b, int sumB)
{
    if (b.size() < a.size())
        return 0.0f;
    return CloseRatioOfRuns(a.data(), a.size(), sumA, b.data(), sumB);
}

float KJQ1DDirectScanLocator::CloseRatioOfRuns(const int* a, size_t n, int sumA, const int* b, int sumB)
{
    if (n == 0 || sumB <= 0)
        return 0.0f;
    const float scale = static_cast<float>(sumA) / static_cast<float>(sumB);
    float sum = 0.0f;
    size_t i = 0;
#if defined(__SSE2__)
    // Four quotients a division, added in order; the runs are read one at a
    // time, just written as they often are.
    const __m128 scales = _mm_set1_ps(scale);
    for (; i + 4 <= n; i += 4) {
        const __m128 own = _mm_cvtepi32_ps(_mm_set_epi32(a[i + 3], a[i + 2], a[i + 1], a[i]));
        const __m128 other = _mm_cvtepi32_ps(_mm_set_epi32(b[i + 3], b[i + 2], b[i + 1], b[i]));
        alignas(16) float closeness[4];
        _mm_store_ps(closeness, directscan::Closeness4(own, _mm_mul_ps(scales, other)));
        for (int k = 0; k < 4; ++k)
            sum += closeness[k];
    }
#endif
    for (; i < n; ++i)
        sum += KJQDirectScanLocatorBase::CalcCloseness(static_cast<float>(a[i]), scale * static_cast<float>(b[i]));
    return sum / static_cast<float>(n);
}

int KJQ1DDirectScanLocator::CollectLeftRuns(int row, int x, int windowTotal, int list[kComparedRuns], int count,
                                            int& total) const
{
    const VTMatrix* bin = BinaryImage();
    if (row < 0 || row >= bin->rows())
        return count;
    const unsigned char* p = bin->GetMat().ptr<unsigned char>(row);
    if (x < 0 || count >= kComparedRuns)
        return count;
    // The sum in a local: through total it would be stored at every run.
    int sum = total;
    VisitRowRunStarts(p, x, 0, [&](int start) {
        if (start == 0)
            return false;  // cut by the left border
        const int run = x - start + 1;
        if (run > 9 && run > 0.6f * static_cast<float>(windowTotal))
            return false;  // a quiet zone
        list[count++] = run;
        sum += run;
        x = start - 1;
        return count < kComparedRuns;
    });
    total = sum;
    return count;
}

bool KJQ1DDirectScanLocator::ExpandOneDComparedScope(const OneDBaseLineSegmentsInfo& info, int row, int x,
                                                     const int* ring, int candidateWidth, int candidateFirstIndex)
{
    // The reference side depends on info alone: read once a verification,
    // and too few runs there refuse every probe row before its own are read.
    ReferenceRuns fresh;
    ReferenceRuns& reference = m_referenceRuns ? *m_referenceRuns : fresh;
    if (reference.count >= 0 && reference.count < 17)
        return false;
    int candidate[kComparedRuns];
    for (int i = 5; i >= 0; --i)
        candidate[5 - i] = ring[(candidateFirstIndex + i) % 8];
    // Either row's runs decide alone when they are too few.
    int candidateTotal = candidateWidth;
    const int candidates = CollectLeftRuns(row, x, candidateWidth, candidate, 6, candidateTotal);
    if (candidates < 17)
        return false;
    if (reference.count < 0) {
        for (int i = 5; i >= 0; --i)
            reference.list[5 - i] = info.runWidths[(info.firstRunIndex + i) % 8];
        reference.total = info.windowWidth;
        reference.count =
            CollectLeftRuns(info.row, info.startX - 1, info.windowWidth, reference.list, 6, reference.total);
    }
    if (reference.count < 17)
        return false;
    const size_t n = static_cast<size_t>(std::min(reference.count, candidates));
    return CloseRatioOfRuns(candidate, n, candidateTotal, reference.list, reference.total) >= 0.64f;
}

bool KJQ1DDirectScanLocator::IsScanRowSatisfyOneDCodeCharacter(int row, int xFrom, int xTo, int* range,
                                                               const OneDBaseLineSegmentsInfo& info, bool relaxed,
                                                               int* widths, int refStart, int refEnd)
{
    const VTMatrix* bin = BinaryImage();
    if (row < 0 || row >= bin->rows() || !info.runWidths || info.windowWidth <= 0)
        return false;
    xFrom = std::max(xFrom, 0);
    xTo = std::min(xTo, bin->cols() - 1);
    if (xFrom > xTo)
        return false;
    const unsigned char* p = bin->data() + static_cast<size_t>(row) * bin->GetMat().step[0];
    // The runs holding the range's ends may be cut: both are left out.
    int x = RowRunEnd(p, xFrom, xTo);
    const int last = x <= xTo ? RowRunStart(p, xTo, x) - 1 : xTo;
    // A run of the other colour is passed whole, not a pixel at a time.
    while (x <= last && p[x] != info.firstRunColour)
        x = RowRunEnd(p, x, last);
    // Probe rows often fall between text lines: a range of one colour takes
    // no run and is refused before the ring is set up.
    if (x > last)
        return false;

    // Room for a run a pixel, the first start and the four ends written past
    // the last run.
    const size_t room = static_cast<size_t>(std::max(last - x + 1, 8) + 5);
    if (m_probeRowEnds.size() < room)
        m_probeRowEnds.resize(room);
    int* const ends = m_probeRowEnds.data();
    ends[0] = x;
    int held = 0;  // runs read
    VisitRowRunEnds(p, x, last, [ends, &held](int end) {
        ends[++held] = end;
        return true;
    });
    if (held <= 5)
        return false;
    // A short row counts as a full ring; then the window slides over the
    // last runs still held. The runs added are empty, past the range: two to
    // four of them (held > 5), written as four.
    const int runs = std::max(held, 8) + 2;
    for (int i = 1; i <= 4; ++i)
        ends[held + i] = last + 1;
    RingJudge judge(info, relaxed, refStart, refEnd, ends);
    for (int k = 8; k <= runs; k += 2)
        judge.Judge(k);

    if (judge.bestStart < 0)
        return false;
    if (!relaxed && judge.best < 0.85f) {
        // Copies, here and below: with the judge's address kept to itself
        // its count of runs stays in a register while the row is read.
        int ring[8];
        std::copy(judge.bestRing, judge.bestRing + 8, ring);
        if (!ExpandOneDComparedScope(info, row, judge.bestStart - 1, ring, judge.bestTotal, 0))
            return false;
    }
    range[0] = judge.bestStart;
    range[1] = judge.bestEnd;
    if (widths)
        for (int i = 0; i < 6; ++i)
            widths[i] = judge.bestWidths[i];
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
