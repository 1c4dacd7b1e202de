#pragma once

#include <algorithm>
#include <climits>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/VT_BinaryImageProbeLine.h"
#include "falvex/Avx2Usable.h"
#include "oned/RoundedLanes.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

inline int RoundDiv(long long numerator, double denominator)
{
    return MathUtils::round(static_cast<float>(static_cast<double>(numerator) / denominator));
}

#if defined(__SSE2__)
// RoundDiv of two lanes, in the low two of the result: the same division
// and float rounding, then MathUtils::round.
inline __m128i RoundDivTwo(__m128d numerators, __m128d denominator)
{
    const __m128 quotients = _mm_cvtpd_ps(_mm_div_pd(numerators, denominator));
    return RoundWidenedTwo(_mm_cvtps_pd(quotients));
}
#endif

#if KIT_AVX2_TARGET
// RoundDivTwo of four lanes.
__attribute__((target("avx2"))) inline __m128i RoundDivFour(__m256d numerators, __m256d denominator)
{
    const __m128 quotients = _mm256_cvtpd_ps(_mm256_div_pd(numerators, denominator));
    return RoundWidenedFour(_mm256_cvtps_pd(quotients));
}
#endif

#if KIT_AVX2_TARGET
// The sums of the eight lanes of v through each lane: through each half,
// then the low half's total added to the high half.
__attribute__((target("avx2"))) inline __m256i SumsThrough(__m256i v)
{
    __m256i through = _mm256_add_epi32(v, _mm256_slli_si256(v, 4));
    through = _mm256_add_epi32(through, _mm256_slli_si256(through, 8));
    const __m256i halfTotals = _mm256_shuffle_epi32(through, 0xFF);
    return _mm256_add_epi32(through, _mm256_permute2x128_si256(halfTotals, halfTotals, 0x08));
}
#endif

// RoundDiv(length * factor, denominator) for the runs of a row: a row's run
// widths repeat, so each narrow width is divided once.
class ScaledLengths {
public:
    ScaledLengths(long long factor, double denominator) : factor_(factor), denominator_(denominator)
    {
        std::fill(std::begin(memo_), std::end(memo_), kUnknown);
    }

    int operator()(int length)
    {
        if (length < 0 || length >= kMemoWidths)
            return RoundDiv(length * factor_, denominator_);
        int& scaled = memo_[length];
        if (scaled == kUnknown)
            scaled = RoundDiv(length * factor_, denominator_);
        return scaled;
    }

private:
    static constexpr int kMemoWidths = 64;
    static constexpr int kUnknown = INT_MIN;
    long long factor_;
    double denominator_;
    int memo_[kMemoWidths];
};

// Writes the normalised lengths and starts, over span, of a row's runs
// given in order from the first, which starts at position first: each later
// start follows the one before, carried along rather than divided again.
class RunNormaliser {
public:
    RunNormaliser(int span, int first)
        : RunNormaliser(10000, span, RoundDiv(static_cast<long long>(first) * 10000, span))
    {
    }

    // Lengths scaled by factor over span, the first run's normalised start
    // given as next.
    RunNormaliser(int factor, int span, int next)
        : lengths_(factor, span), factor_(factor), span_(span), next_(next)
    {
    }

    void operator()(VT_BinaryImageProbeLine::SegmentInfo& run)
    {
        run.normalizedLength = lengths_(run.length);
        run.normalizedStart = next_;
        next_ += run.normalizedLength;
    }

#if defined(__SSE2__)
    // The normalised lengths and starts of the next four runs, of lengths
    // lane by lane: each length divided afresh, to the same values.
    void Four(__m128i lengths, __m128i& normalisedLengths, __m128i& starts)
    {
        const __m128d scale = _mm_set1_pd(factor_);
        const __m128d span = _mm_set1_pd(span_);
        // The products are exact: the whole numbers RoundDiv divides.
        const __m128i low = RoundDivTwo(_mm_mul_pd(_mm_cvtepi32_pd(lengths), scale), span);
        const __m128i high =
            RoundDivTwo(_mm_mul_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(lengths, lengths)), scale), span);
        normalisedLengths = _mm_unpacklo_epi64(low, high);
        __m128i through = _mm_add_epi32(normalisedLengths, _mm_slli_si128(normalisedLengths, 4));
        through = _mm_add_epi32(through, _mm_slli_si128(through, 8));
        starts = _mm_add_epi32(_mm_set1_epi32(next_), _mm_sub_epi32(through, normalisedLengths));
        next_ += _mm_cvtsi128_si32(_mm_shuffle_epi32(through, 0xFF));
    }
#endif

#if KIT_AVX2_TARGET
    // What Four writes, for eight runs.
    __attribute__((target("avx2"))) void Eight(const __m256i& lengths, __m256i& normalisedLengths, __m256i& starts)
    {
        const __m256d scale = _mm256_set1_pd(factor_);
        const __m256d span = _mm256_set1_pd(span_);
        const __m128i low =
            RoundDivFour(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(lengths)), scale), span);
        const __m128i high =
            RoundDivFour(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(lengths, 1)), scale), span);
        normalisedLengths = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        const __m256i through = SumsThrough(normalisedLengths);
        starts = _mm256_add_epi32(_mm256_set1_epi32(next_), _mm256_sub_epi32(through, normalisedLengths));
        next_ += _mm256_extract_epi32(through, 7);
    }
#endif

private:
    ScaledLengths lengths_;
    double factor_;
    double span_;
    int next_;
};

}  // namespace kjq
}  // namespace veltrosan
