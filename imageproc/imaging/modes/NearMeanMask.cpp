/*
 * Turns each row of window sums into one bit per pixel, held in a bit plane beside a flag per row.
 * Begin must run before any Row: it sizes both stores and chooses the arithmetic from the window
 * area. Row then takes sixteen pixels a step where the area allows and leaves the rest to a table
 * lookup. Each path answers the same strict comparison, so the choice affects speed only.
 */
#include "imaging/modes/NearMeanMask.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "falvex/Avx2Usable.h"
#include "imaging/WindowSumLanes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veltrosan {

namespace {

#if KIT_AVX2_TARGET
// NearMeanMask's whole-number rows sixteen pixels a step with AVX2; where it
// stopped.
__attribute__((target("avx2"))) int NearMeanBitsAvx2(const unsigned char* g, const int* sums, uint16_t* bits, int cols,
                                                     int area)
{
    const __m256i areaLanes = _mm256_set1_epi32(area);
    const __m256i offset = _mm256_set1_epi32(-15);
    int x = 0;
    // x stays a multiple of sixteen, so each step fills one whole 16-bit word and the caller can
    // resume at the returned x.
    for (; x + 16 <= cols; x += 16)
        bits[x >> 4] =
            static_cast<uint16_t>(_mm_movemask_epi8(WindowSumLanesShortAvx2<true>(g + x, sums + x, areaLanes, offset)));
    return x;
}
#endif

}  // namespace

void NearMeanMask::Begin(int windowWidth, int windowHeight)
{
    m_bits.Assign(m_gray.rows, m_gray.cols);
    // Clearing the flags keeps bits of an earlier window from being read as current.
    m_made.assign(static_cast<size_t>(m_gray.rows), 0);
    const long long area = static_cast<long long>(windowWidth) * windowHeight;
    m_area = area;
    // Limits saturated to the int range of the sums keep the test exact.
    for (int g = 0; g < 256; ++g)
        m_limit[g] = static_cast<int>(
            std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, (g - 15) * area)));
    // Single precision forms area * g and 15 * area exactly below 2^24.
    m_exactInFloat = area > 0 && area * 255 < (1LL << 24);
    m_short = ShortLanesServe(area, -15);
}

void NearMeanMask::Row(int y, const int* sums)
{
    const unsigned char* g = m_gray.ptr<unsigned char>(y);
    uint16_t* bits = m_bits.Row(y);
    const int cols = m_gray.cols;
    int x = 0;
#if defined(__SSE2__)
    if (m_short) {
#if KIT_AVX2_TARGET
        if (Avx2Usable())
            x = NearMeanBitsAvx2(g, sums, bits, cols, static_cast<int>(m_area));
#endif
        const __m128i area = _mm_set1_epi32(static_cast<int>(m_area));
        const __m128i offset = _mm_set1_epi16(-15);
        for (; x + 16 <= cols; x += 16)
            bits[x >> 4] = static_cast<uint16_t>(
                _mm_movemask_epi8(WindowSumLanesShort<true>(g + x, sums + x, area, offset)));
    } else if (m_exactInFloat) {
        // Area 65536 (256 x 256) still passes, as 65536 * 255 is below 16777216; 257 x 257 does
        // not and goes to the table.
        const __m128 area = _mm_set1_ps(static_cast<float>(m_area));
        const __m128 shift = _mm_set1_ps(static_cast<float>(-15 * m_area));
        for (; x + 16 <= cols; x += 16)
            bits[x >> 4] =
                static_cast<uint16_t>(_mm_movemask_epi8(WindowSumLanes<true>(g + x, sums + x, area, shift)));
    }
#endif
    // With 37 columns the lanes cover 0 to 31 and this loop sets bits 0 to 4 of word 2. For area 9
    // and gray 100 the limit is 765, so a sum of 766 sets the bit and 765 does not.
    for (; x < cols; ++x)
        if (m_limit[g[x]] < sums[x])
            bits[x >> 4] = static_cast<uint16_t>(bits[x >> 4] | (1u << (x & 15)));
    m_made[static_cast<size_t>(y)] = 1;
}

}  // namespace veltrosan
