#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include "ostrune/Avx2Target.h"

namespace veltrosan {

// Sixteen pixels p against their window sums: a byte lane is set where the
// sum lies below (or, with Above, above) area * p + shift. Exact while area *
// 255 and the shift stay below 2^24, which single precision holds.
template <bool Above>
inline __m128i WindowSumLanes(const unsigned char* p, const int* sums, __m128 area, __m128 shift)
{
    const __m128i zero = _mm_setzero_si128();
    auto compare = [&](__m128i pixels32, const int* s) {
        const __m128i limit = _mm_cvtps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(pixels32), area), shift));
        const __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        return Above ? _mm_cmpgt_epi32(sum, limit) : _mm_cmplt_epi32(sum, limit);
    };
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lo = _mm_unpacklo_epi8(px, zero);
    const __m128i hi = _mm_unpackhi_epi8(px, zero);
    const __m128i m0 = compare(_mm_unpacklo_epi16(lo, zero), sums);
    const __m128i m1 = compare(_mm_unpackhi_epi16(lo, zero), sums + 4);
    const __m128i m2 = compare(_mm_unpacklo_epi16(hi, zero), sums + 8);
    const __m128i m3 = compare(_mm_unpackhi_epi16(hi, zero), sums + 12);
    return _mm_packs_epi16(_mm_packs_epi32(m0, m1), _mm_packs_epi32(m2, m3));
}

// WindowSumLanes in whole numbers, against area * (p + offset): each
// 32-bit lane pairs p + offset with 0, and pmaddwd multiplies it by the area
// paired with 0. Exact while the area and every p + offset fit 16 signed
// bits (ShortLanesServe): their products then fit 31.
inline bool ShortLanesServe(long long area, long long offset)
{
    return area > 0 && area <= 32767 && offset >= -32768 && offset + 255 <= 32767;
}

template <bool Above>
inline __m128i WindowSumLanesShort(const unsigned char* p, const int* sums, __m128i area, __m128i offset)
{
    const __m128i zero = _mm_setzero_si128();
    auto compare = [&](__m128i shifted16, const int* s) {
        const __m128i limit = _mm_madd_epi16(shifted16, area);
        const __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        return Above ? _mm_cmpgt_epi32(sum, limit) : _mm_cmplt_epi32(sum, limit);
    };
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(px, zero), offset);
    const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(px, zero), offset);
    const __m128i m0 = compare(_mm_unpacklo_epi16(lo, zero), sums);
    const __m128i m1 = compare(_mm_unpackhi_epi16(lo, zero), sums + 4);
    const __m128i m2 = compare(_mm_unpacklo_epi16(hi, zero), sums + 8);
    const __m128i m3 = compare(_mm_unpackhi_epi16(hi, zero), sums + 12);
    return _mm_packs_epi16(_mm_packs_epi32(m0, m1), _mm_packs_epi32(m2, m3));
}

#if KIT_AVX2_TARGET
// WindowSumLanesShort with AVX2: the sixteen pixels widened to 32-bit lanes
// at once, so that area and offset hold 32-bit lanes (the area's high half
// 0, the offset sign-extended), and p + offset in each lane's low half is
// multiplied as there.
template <bool Above>
__attribute__((target("avx2"))) inline __m128i WindowSumLanesShortAvx2(const unsigned char* p, const int* sums,
                                                                       __m256i area, __m256i offset)
{
    const __m256i low = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    const __m256i high = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8)));
    const __m256i l0 = _mm256_madd_epi16(_mm256_add_epi32(low, offset), area);
    const __m256i l1 = _mm256_madd_epi16(_mm256_add_epi32(high, offset), area);
    const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums));
    const __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + 8));
    const __m256i m0 = Above ? _mm256_cmpgt_epi32(s0, l0) : _mm256_cmpgt_epi32(l0, s0);
    const __m256i m1 = Above ? _mm256_cmpgt_epi32(s1, l1) : _mm256_cmpgt_epi32(l1, s1);
    // Packed within halves as pixels 0-3, 8-11, 4-7, 12-15: put back in order.
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(m0, m1), _MM_SHUFFLE(3, 1, 2, 0));
    return _mm_packs_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}
#endif

}  // namespace veltrosan
#endif
