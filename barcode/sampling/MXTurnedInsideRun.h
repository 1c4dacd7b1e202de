#pragma once

#include <cstddef>

#include "ostrune/Avx2Target.h"

namespace veltrosan {
namespace kjq {

#if KIT_AVX2_TARGET
// The values of sixteen pixels as 16-bit lanes from the pairs of their
// upper and lower source rows, the weights of each pair as bytes 32 - fx
// and fx, and their fractions fy. Each row's pair blends as one
// multiply-add of bytes, left * (32 - fx) + right * fx, below 8161; of the
// upper row's a0 and the lower's a1, the rounded
// ((32 - fy) * a0 + fy * a1 + 512) >> 10 is (a0 + 16 + (d * fy >> 5)) >> 5
// with d = a1 - a0, as dividing by 32 twice floors as dividing by 1024
// once; d * fy >> 5 is the high half of 2d times 1024 fy, all in 16 bits.
// Inline here for the inside runs and the half-step runs alike.
__attribute__((target("avx2"))) inline __m256i blendOfSixteen(__m256i upper, __m256i lower, __m256i wx, __m256i fy)
{
    const __m256i a0 = _mm256_maddubs_epi16(upper, wx);
    const __m256i a1 = _mm256_maddubs_epi16(lower, wx);
    const __m256i d = _mm256_slli_epi16(_mm256_sub_epi16(a1, a0), 1);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(a0, _mm256_set1_epi16(16)),
                                              _mm256_mulhi_epi16(d, _mm256_slli_epi16(fy, 10))),
                             5);
}

// Pixels [x, end) of a row whose source squares lie inside the image,
// end - x at least sixteen: sixteen at a time, the rest as the last sixteen
// (the pixels written twice get the same values). For the plain band rows
// and the half-step ones.
__attribute__((target("avx2"))) void insideRunAvx2(const unsigned char* base, std::ptrdiff_t step, const int* rowDx,
                                                  const int* rowDy, int x0, int y0, int x, int end,
                                                  unsigned char* row);
#endif

}  // namespace kjq
}  // namespace veltrosan
