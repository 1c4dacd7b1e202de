// A row's runs between its anchor units normalised again over the span
// they leave.
#include <algorithm>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "oned/KJQOnedDecoderBase.h"
#include "oned/KJQOnedRowDecoder.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

using SegmentInfo = KJQOnedRowDecoder::SegmentInfo;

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

}  // namespace kjq
}  // namespace veltrosan
