#pragma once

#include <algorithm>
#include <climits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
#endif

}  // namespace veltrosan
