#pragma once

#include <cstddef>
#include <cstring>

#include "ostrune/Avx2Target.h"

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

// Of the sixteen x, y pairs at xy, the 32-bit lane masks of those whose
// reach, the point and kReach (0 or 1) pixels right of and below it, lies
// inside the image, points 0-7 in inside[0] and 8-15 in inside[1], and all
// their offsets as SixteenPointsInside gives them. False when a reach lies
// partly inside, or one inside reaches the last row past cols - 4, where
// four bytes read would run past the image. insideEnd holds rows - kReach
// << 16 | cols - kReach and lastSafe rows - 1 - kReach << 16 | cols - 4.
template <int kReach>
__attribute__((target("avx2"))) inline bool SixteenPointsMasked(const short* xy, __m256i insideEnd, __m256i lastSafe,
                                                                __m256i toOffset, __m256i inside[2],
                                                                __m256i offsets[2])
{
    static_assert(kReach == 0 || kReach == 1, "a point reaches its right and lower neighbours at most");
    const __m256i ones = _mm256_set1_epi32(-1);
    __m256i refused = _mm256_setzero_si256();
    for (int k = 0; k < 2; ++k) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xy + 16 * k));
        const __m256i in = _mm256_and_si256(_mm256_cmpgt_epi16(p, ones), _mm256_cmpgt_epi16(insideEnd, p));
        inside[k] = _mm256_cmpeq_epi32(in, ones);
        // Points inside are not negative, so they order as y << 16 | x.
        refused = _mm256_or_si256(refused, _mm256_and_si256(inside[k], _mm256_cmpgt_epi32(p, lastSafe)));
        if (kReach > 0) {
            // Wholly outside is x or y past the last pixel, or before -1.
            const __m256i out = _mm256_or_si256(_mm256_cmpgt_epi16(ones, p), _mm256_cmpgt_epi16(p, insideEnd));
            const __m256i outside = _mm256_xor_si256(_mm256_cmpeq_epi32(out, _mm256_setzero_si256()), ones);
            refused = _mm256_or_si256(refused, _mm256_xor_si256(_mm256_or_si256(inside[k], outside), ones));
        }
        offsets[k] = _mm256_madd_epi16(p, toOffset);
    }
    return _mm256_testz_si256(refused, refused);
}

// The four bytes read at each of sixteen offsets into data where inside
// holds a point's lane, fill elsewhere, as sixteen 16-bit lanes in the
// points' order, each lane the low bytes of its four that keep holds: 0xFF
// for a point's own pixel, 0xFFFF for it and its right neighbour. The four
// bytes must lie in the image: x is at most cols - 4 in the last row.
__attribute__((target("avx2"))) inline __m256i GatherSixteen(const unsigned char* data, const __m256i offsets[2],
                                                             const __m256i inside[2], __m256i fill, __m256i keep)
{
    // Points 0-3 and 8-11 packed beside 4-7 and 12-15 come in order.
    const int* base = reinterpret_cast<const int*>(data);
    const __m256i first =
        _mm256_mask_i32gather_epi32(fill, base, _mm256_permute2x128_si256(offsets[0], offsets[1], 0x20),
                                    _mm256_permute2x128_si256(inside[0], inside[1], 0x20), 1);
    const __m256i second =
        _mm256_mask_i32gather_epi32(fill, base, _mm256_permute2x128_si256(offsets[0], offsets[1], 0x31),
                                    _mm256_permute2x128_si256(inside[0], inside[1], 0x31), 1);
    return _mm256_packus_epi32(_mm256_and_si256(first, keep), _mm256_and_si256(second, keep));
}

// GatherSixteen of sixteen points all inside.
__attribute__((target("avx2"))) inline __m256i GatherSixteen(const unsigned char* data, const __m256i offsets[2],
                                                             __m256i keep)
{
    const int* base = reinterpret_cast<const int*>(data);
    const __m256i first = _mm256_i32gather_epi32(base, _mm256_permute2x128_si256(offsets[0], offsets[1], 0x20), 1);
    const __m256i second = _mm256_i32gather_epi32(base, _mm256_permute2x128_si256(offsets[0], offsets[1], 0x31), 1);
    return _mm256_packus_epi32(_mm256_and_si256(first, keep), _mm256_and_si256(second, keep));
}
#endif

}  // namespace veltrosan
