#pragma once

#include "ostrune/Avx2Target.h"

namespace veltrosan {
namespace kjq {

#if KIT_AVX2_TARGET
// The greatest of the lanes, in every lane: the tilt search's picks and
// its group spans both reduce to it.
__attribute__((target("avx2"), always_inline)) inline __m256i greatestLane(__m256i most)
{
    most = _mm256_max_epi32(most, _mm256_permute2x128_si256(most, most, 1));
    most = _mm256_max_epi32(most, _mm256_shuffle_epi32(most, 0x4E));
    return _mm256_max_epi32(most, _mm256_shuffle_epi32(most, 0xB1));
}
#endif

}  // namespace kjq
}  // namespace veltrosan
