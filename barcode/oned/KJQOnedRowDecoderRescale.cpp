// A row's runs between its anchor units normalised again over the span
// they leave.
#include <algorithm>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/Avx2Usable.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/KJQOnedRowDecoder.h"
#include "oned/RoundedLanes.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

using SegmentInfo = KJQOnedRowDecoder::SegmentInfo;

// MathUtils::round of length and offset each times ratio, both in one pair
// of lanes.
inline void RoundTwoScaled(int length, int offset, float ratio, int& lengthOut, int& offsetOut)
{
#if defined(__SSE2__)
    const __m128i values = _mm_unpacklo_epi32(_mm_cvtsi32_si128(length), _mm_cvtsi32_si128(offset));
    const __m128i rounded = RoundWidenedTwo(_mm_cvtps_pd(_mm_mul_ps(_mm_cvtepi32_ps(values), _mm_set1_ps(ratio))));
    lengthOut = _mm_cvtsi128_si32(rounded);
    offsetOut = _mm_cvtsi128_si32(_mm_shuffle_epi32(rounded, 1));
#else
    lengthOut = MathUtils::round(static_cast<float>(length) * ratio);
    offsetOut = MathUtils::round(static_cast<float>(offset) * ratio);
#endif
}

// One run rescaled: its length, and its start's offset from the base
// (towards the row's end forwards, its start backwards).
template <bool Backwards>
inline void RescaleRun(SegmentInfo& s, int basePos, int baseNorm, float ratio)
{
    int offset = 0;
    RoundTwoScaled(s.length, Backwards ? basePos - s.startPosition : s.startPosition - basePos, ratio,
                   s.normalizedLength, offset);
    s.normalizedStart = Backwards ? baseNorm - offset : baseNorm + offset;
}

#if KIT_AVX2_TARGET
// Four neighbouring runs rescaled as RescaleRun does each, lane for lane:
// the lengths and offsets widened four at a time. A step's four EAN/UPC
// runs are one block.
template <bool Backwards>
__attribute__((target("avx2"))) inline void RescaleFourRuns(SegmentInfo* s, int basePos, int baseNorm, float ratio)
{
    const __m128i lengths = _mm_setr_epi32(s[0].length, s[1].length, s[2].length, s[3].length);
    const __m128i starts = _mm_setr_epi32(s[0].startPosition, s[1].startPosition, s[2].startPosition,
                                          s[3].startPosition);
    const __m128i base = _mm_set1_epi32(basePos);
    const __m128i offsets = Backwards ? _mm_sub_epi32(base, starts) : _mm_sub_epi32(starts, base);
    const __m128 scale = _mm_set1_ps(ratio);
    alignas(16) int lengthOut[4];
    alignas(16) int startOut[4];
    const __m128i lengthsRounded = RoundWidenedFour(_mm256_cvtps_pd(_mm_mul_ps(_mm_cvtepi32_ps(lengths), scale)));
    _mm_store_si128(reinterpret_cast<__m128i*>(lengthOut), lengthsRounded);
    const __m128i rounded = RoundWidenedFour(_mm256_cvtps_pd(_mm_mul_ps(_mm_cvtepi32_ps(offsets), scale)));
    const __m128i norm = _mm_set1_epi32(baseNorm);
    _mm_store_si128(reinterpret_cast<__m128i*>(startOut),
                    Backwards ? _mm_sub_epi32(norm, rounded) : _mm_add_epi32(norm, rounded));
    for (int k = 0; k < 4; ++k) {
        s[k].normalizedLength = lengthOut[k];
        s[k].normalizedStart = startOut[k];
    }
}

// The runs first to last rescaled four at a time, the rest one by one: one
// call for all of them, as a step has a block or two.
template <bool Backwards>
__attribute__((target("avx2"))) void RescaleRunsWithAvx2(SegmentInfo* first, SegmentInfo* last, int basePos,
                                                         int baseNorm, float ratio)
{
    for (; last - first >= 3; first += 4)
        RescaleFourRuns<Backwards>(first, basePos, baseNorm, ratio);
    for (; first <= last; ++first)
        RescaleRun<Backwards>(*first, basePos, baseNorm, ratio);
}
#endif

// The runs first to last rescaled, four at a time where AVX2 runs.
template <bool Backwards>
void RescaleRuns(SegmentInfo* first, SegmentInfo* last, int basePos, int baseNorm, float ratio)
{
#if KIT_AVX2_TARGET
    if (Avx2Usable()) {
        RescaleRunsWithAvx2<Backwards>(first, last, basePos, baseNorm, ratio);
        return;
    }
#endif
    for (; first <= last; ++first)
        RescaleRun<Backwards>(*first, basePos, baseNorm, ratio);
}

}  // namespace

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
        if (from <= end)
            RescaleRuns<false>(&segments[static_cast<size_t>(from)], &segments[static_cast<size_t>(end)], basePos,
                               baseNorm, ratio);
    } else {
        const int baseNorm = rs ? rs->normalizedStart : 10000;
        const int basePos = rs ? rs->startPosition : pixelSpan;
        const int end = std::max(to - count + 1, firstSeg);
        if (end <= to)
            RescaleRuns<true>(&segments[static_cast<size_t>(end)], &segments[static_cast<size_t>(to)], basePos,
                              baseNorm, ratio);
    }
}

}  // namespace kjq
}  // namespace veltrosan
