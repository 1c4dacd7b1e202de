#pragma once

// MathUtils::round in vector lanes: each value widened to double, moved half
// away from zero and truncated. A 0 truncates to 0 either way, as v - 0.5
// does there.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ostrune/Avx2Target.h"

namespace veltrosan {
namespace kjq {

#if defined(__SSE2__)
// The two widened values of v rounded, in the low two lanes.
inline __m128i RoundWidenedTwo(__m128d v)
{
    const __m128d half = _mm_or_pd(_mm_set1_pd(0.5), _mm_and_pd(v, _mm_set1_pd(-0.0)));
    return _mm_cvttpd_epi32(_mm_add_pd(v, half));
}

// The four floats of values rounded.
inline __m128i RoundFour(__m128 values)
{
    const __m128i low = RoundWidenedTwo(_mm_cvtps_pd(values));
    const __m128i high = RoundWidenedTwo(_mm_cvtps_pd(_mm_movehl_ps(values, values)));
    return _mm_unpacklo_epi64(low, high);
}
#endif

#if KIT_AVX2_TARGET
// The four widened values of v rounded.
__attribute__((target("avx2"))) inline __m128i RoundWidenedFour(__m256d v)
{
    const __m256d half = _mm256_or_pd(_mm256_set1_pd(0.5), _mm256_and_pd(v, _mm256_set1_pd(-0.0)));
    return _mm256_cvttpd_epi32(_mm256_add_pd(v, half));
}
#endif

}  // namespace kjq
}  // namespace veltrosan
