#pragma once

#include <cstddef>
#include <cstring>

#include "imaging/Avx2Target.h"

namespace veltrosan {

// The last n cells of a row, n below sixteen, made sixteen by cells of the
// point (0, 0), which lies inside any image the runs read: the pixels made
// from them are dropped. fractions may be null.
struct TailCells {
    TailCells(const short* cells, const unsigned short* parts, int n)
    {
        std::memcpy(xy, cells, 2 * sizeof(short) * static_cast<size_t>(n));
        if (parts)
            std::memcpy(fractions, parts, sizeof(unsigned short) * static_cast<size_t>(n));
    }

    short xy[32] = {};
    unsigned short fractions[16] = {};
};

#if KIT_AVX2_TARGET
// Whether the sixteen x, y pairs at xy all lie in 0..lastX by 0..lastY
// (limits holds lastY << 16 | lastX in each lane, both at least 0); if so,
// their offsets y * step + x, not negative, the first eight in offsets[0]
// and the rest in offsets[1] (toOffset holds step << 16 | 1).
__attribute__((target("avx2"))) inline bool SixteenPointsInside(const short* xy, __m256i limits, __m256i toOffset,
                                                                __m256i offsets[2])
{
    const __m256i xy0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xy));
    const __m256i xy1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xy + 16));
    // Negative points are past the limits as unsigned values.
    const __m256i over = _mm256_or_si256(_mm256_subs_epu16(xy0, limits), _mm256_subs_epu16(xy1, limits));
    if (!_mm256_testz_si256(over, over))
        return false;
    offsets[0] = _mm256_madd_epi16(xy0, toOffset);
    offsets[1] = _mm256_madd_epi16(xy1, toOffset);
    return true;
}

// The four bytes read at each of sixteen offsets into data, as sixteen
// 16-bit lanes in the points' order, each lane the low bytes of its four
// that keep holds: 0xFF for a point's own pixel, 0xFFFF for it and its
// right neighbour. The four bytes must lie in the point's row: x is at
// most cols - 4.
__attribute__((target("avx2"))) inline __m256i GatherSixteen(const unsigned char* data, const __m256i offsets[2],
                                                             __m256i keep)
{
    // Points 0-3 and 8-11 packed beside 4-7 and 12-15 come in order.
    const int* base = reinterpret_cast<const int*>(data);
    const __m256i first = _mm256_i32gather_epi32(base, _mm256_permute2x128_si256(offsets[0], offsets[1], 0x20), 1);
    const __m256i second = _mm256_i32gather_epi32(base, _mm256_permute2x128_si256(offsets[0], offsets[1], 0x31), 1);
    return _mm256_packus_epi32(_mm256_and_si256(first, keep), _mm256_and_si256(second, keep));
}
#endif

}  // namespace veltrosan
