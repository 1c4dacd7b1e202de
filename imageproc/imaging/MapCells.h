#pragma once

#include <algorithm>
#include <climits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ostrune/Avx2Target.h"

namespace veltrosan {

// A bilinear remap's map cells from source points in fixed point with 5-bit
// fractions: the whole point, saturated to 16 bits, and the fraction pair
// as y * 32 + x.
constexpr int kMapFractionBits = 5;

inline short SaturateToShort(int v)
{
    return static_cast<short>(std::clamp(v, SHRT_MIN, SHRT_MAX));
}

// The cell of one point.
inline void StoreMapCell(int X, int Y, short* xy, unsigned short* fractions)
{
    constexpr int kFractions = 1 << kMapFractionBits;
    xy[0] = SaturateToShort(X >> kMapFractionBits);
    xy[1] = SaturateToShort(Y >> kMapFractionBits);
    *fractions = static_cast<unsigned short>((Y & (kFractions - 1)) * kFractions + (X & (kFractions - 1)));
}

// A pixel's map cell from its source point: the whole point for the
// nearest pixel, else the point and its fractions.
template <bool kNearest>
inline void StoreCell(int X, int Y, short* xy, unsigned short* fractions)
{
    if (kNearest) {
        xy[0] = SaturateToShort(X);
        xy[1] = SaturateToShort(Y);
        return;
    }
    StoreMapCell(X, Y, xy, fractions);
}

#if defined(__SSE2__)
// The cells of four points.
inline void StoreFourMapCells(__m128i xs, __m128i ys, short* xy, unsigned short* fractions)
{
    const __m128i fraction = _mm_set1_epi32((1 << kMapFractionBits) - 1);
    const __m128i whole =
        _mm_packs_epi32(_mm_srai_epi32(xs, kMapFractionBits), _mm_srai_epi32(ys, kMapFractionBits));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(xy), _mm_unpacklo_epi16(whole, _mm_unpackhi_epi64(whole, whole)));
    // Fractions below 1024 pack the same signed as unsigned.
    const __m128i parts = _mm_add_epi32(_mm_slli_epi32(_mm_and_si128(ys, fraction), kMapFractionBits),
                                        _mm_and_si128(xs, fraction));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(fractions), _mm_packs_epi32(parts, parts));
}

// StoreCell of four points.
template <bool kNearest>
inline void StoreFourCells(__m128i xs, __m128i ys, short* xy, unsigned short* fractions)
{
    if (kNearest) {
        const __m128i pair = _mm_packs_epi32(xs, ys);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(xy), _mm_unpacklo_epi16(pair, _mm_unpackhi_epi64(pair, pair)));
        return;
    }
    StoreFourMapCells(xs, ys, xy, fractions);
}
#endif

#if KIT_AVX2_TARGET
// Eight points, x and y in eight lanes each, saturated to 16 bits as x, y
// pairs.
__attribute__((target("avx2"))) inline void StoreEightPoints(__m256i xs, __m256i ys, short* xy)
{
    // Each half's four x, then four y, taken as x, y pairs.
    const __m256i pairUp = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3,
                                            10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(xy), _mm256_shuffle_epi8(_mm256_packs_epi32(xs, ys), pairUp));
}

// The fraction pairs of eight points, each in its 32-bit lane.
__attribute__((target("avx2"))) inline __m256i EightFractionPairs(__m256i xs, __m256i ys)
{
    const __m256i fraction = _mm256_set1_epi32((1 << kMapFractionBits) - 1);
    return _mm256_add_epi32(_mm256_slli_epi32(_mm256_and_si256(ys, fraction), kMapFractionBits),
                            _mm256_and_si256(xs, fraction));
}

// The cells of eight points.
__attribute__((target("avx2"))) inline void StoreEightMapCells(__m256i xs, __m256i ys, short* xy,
                                                               unsigned short* fractions)
{
    StoreEightPoints(_mm256_srai_epi32(xs, kMapFractionBits), _mm256_srai_epi32(ys, kMapFractionBits), xy);
    // Fractions below 1024 pack the same signed as unsigned.
    const __m256i parts = EightFractionPairs(xs, ys);
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(parts, parts), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(fractions), _mm256_castsi256_si128(packed));
}

// StoreCell of eight points.
template <bool kNearest>
__attribute__((target("avx2"))) inline void StoreEightCells(__m256i xs, __m256i ys, short* xy,
                                                            unsigned short* fractions)
{
    if (kNearest)
        StoreEightPoints(xs, ys, xy);
    else
        StoreEightMapCells(xs, ys, xy, fractions);
}

// StoreCell of sixteen points, eight in each of xs[0], ys[0] and xs[1],
// ys[1]: the fractions of all sixteen are packed and stored at once.
template <bool kNearest>
__attribute__((target("avx2"))) inline void StoreSixteenCells(const __m256i xs[2], const __m256i ys[2], short* xy,
                                                              unsigned short* fractions)
{
    if (kNearest) {
        StoreEightPoints(xs[0], ys[0], xy);
        StoreEightPoints(xs[1], ys[1], xy + 16);
        return;
    }
    for (int k = 0; k < 2; ++k)
        StoreEightPoints(_mm256_srai_epi32(xs[k], kMapFractionBits), _mm256_srai_epi32(ys[k], kMapFractionBits),
                         xy + 16 * k);
    // Each half's four of the first eight, then four of the second, taken
    // as the first eight, then the second.
    const __m256i packed = _mm256_packs_epi32(EightFractionPairs(xs[0], ys[0]), EightFractionPairs(xs[1], ys[1]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(fractions), _mm256_permute4x64_epi64(packed, 0xD8));
}
#endif

}  // namespace veltrosan
