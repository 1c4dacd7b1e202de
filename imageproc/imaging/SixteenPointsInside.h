#pragma once

#include "ostrune/Avx2Target.h"

namespace veltrosan {

#if KIT_AVX2_TARGET
// Whether the sixteen x, y pairs at xy all lie in 0..lastX by 0..lastY
// (limits holds lastY << 16 | lastX in each lane, both at least 0); if so,
// their offsets y * step + x, not negative, into offsets (toOffset holds
// step << 16 | 1).
__attribute__((target("avx2"))) inline bool SixteenPointsInside(const short* xy, __m256i limits, __m256i toOffset,
                                                                unsigned* offsets)
{
    const __m256i xy0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xy));
    const __m256i xy1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xy + 16));
    // Negative points are past the limits as unsigned values.
    const __m256i over = _mm256_or_si256(_mm256_subs_epu16(xy0, limits), _mm256_subs_epu16(xy1, limits));
    if (!_mm256_testz_si256(over, over))
        return false;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(offsets), _mm256_madd_epi16(xy0, toOffset));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(offsets + 8), _mm256_madd_epi16(xy1, toOffset));
    return true;
}
#endif

}  // namespace veltrosan
