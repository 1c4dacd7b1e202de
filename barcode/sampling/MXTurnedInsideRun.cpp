#include "sampling/MXTurnedInsideRun.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace veltrosan {
namespace kjq {

#if KIT_AVX2_TARGET
namespace {

// A source pixel and its right neighbour as one 16-bit lane, the left low.
// Squares inside the image have offsets of at least 0.
int pairAt(const unsigned char* from, int offset)
{
    std::uint16_t v;
    std::memcpy(&v, from + static_cast<unsigned>(offset), 2);
    return v;
}

// Lane K of each of the rows' pairs: the pair at offset of that row.
template <int K, int N>
__attribute__((target("avx2"))) inline void insertPairs(const unsigned char* const (&rows)[N], int offset,
                                                        __m128i (&pairs)[N])
{
    for (int r = 0; r < N; ++r)
        pairs[r] = _mm_insert_epi16(pairs[r], pairAt(rows[r], offset), K);
}

// The pixel pairs at the eight offsets of each of the rows, as eight 16-bit
// lanes each in order.
template <int N>
__attribute__((target("avx2"))) inline void pairsOfEight(const unsigned char* const (&rows)[N], __m256i offsets,
                                                         __m128i (&pairs)[N])
{
    alignas(32) int o[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(o), offsets);
    for (int r = 0; r < N; ++r)
        pairs[r] = _mm_cvtsi32_si128(pairAt(rows[r], o[0]));
    insertPairs<1>(rows, o[1], pairs);
    insertPairs<2>(rows, o[2], pairs);
    insertPairs<3>(rows, o[3], pairs);
    insertPairs<4>(rows, o[4], pairs);
    insertPairs<5>(rows, o[5], pairs);
    insertPairs<6>(rows, o[6], pairs);
    insertPairs<7>(rows, o[7], pairs);
}

// The source squares of eight pixels from their column parts: their
// fractions and the offsets of their top-left pixels (toOffset holds
// step << 16 | 1).
__attribute__((target("avx2"))) inline void squaresOfEight(const int* dx, const int* dy, __m256i ox, __m256i oy,
                                                           __m256i toOffset, __m256i& ax, __m256i& ay,
                                                           __m256i& offsets)
{
    const __m256i low5 = _mm256_set1_epi32(31);
    const __m256i fx =
        _mm256_srai_epi32(_mm256_add_epi32(ox, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dx))), 5);
    const __m256i fy =
        _mm256_srai_epi32(_mm256_add_epi32(oy, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dy))), 5);
    ax = _mm256_and_si256(fx, low5);
    ay = _mm256_and_si256(fy, low5);
    offsets = _mm256_madd_epi16(
        _mm256_or_si256(_mm256_srai_epi32(fx, 5), _mm256_slli_epi32(_mm256_srai_epi32(fy, 5), 16)), toOffset);
}

}  // namespace

// Pixels [x, end) of a row whose source squares lie inside the image,
// end - x at least sixteen: sixteen at a time, the rest as the last sixteen
// (the pixels written twice get the same values).
__attribute__((target("avx2"))) void insideRunAvx2(const unsigned char* base, std::ptrdiff_t step, const int* rowDx,
                                                  const int* rowDy, int x0, int y0, int x, int end,
                                                  unsigned char* row)
{
    const __m256i ox = _mm256_set1_epi32(x0);
    const __m256i oy = _mm256_set1_epi32(y0);
    const __m256i toOffset = _mm256_set1_epi32(static_cast<int>((static_cast<unsigned>(step) << 16) | 1u));
    const __m256i spread = _mm256_set1_epi16(0xFF);
    const __m256i whole = _mm256_set1_epi16(32);
    const unsigned char* const rows[2] = {base, base + step};
    for (int at = x;; at = std::min(at + 16, end - 16)) {
        __m256i ax[2], ay[2];
        __m128i pairs[2][2];
        for (int h = 0; h < 2; ++h) {
            __m256i offsets;
            squaresOfEight(rowDx + at + 8 * h, rowDy + at + 8 * h, ox, oy, toOffset, ax[h], ay[h], offsets);
            pairsOfEight(rows, offsets, pairs[h]);
        }
        // The fractions as sixteen 16-bit lanes: the packs take four of each
        // half in turn, the permute puts them back in order.
        const __m256i fx = _mm256_permute4x64_epi64(_mm256_packs_epi32(ax[0], ax[1]), 0xD8);
        const __m256i fy = _mm256_permute4x64_epi64(_mm256_packs_epi32(ay[0], ay[1]), 0xD8);
        // Bytes 32 - fx and fx: fx * 256 + 32 - fx.
        const __m256i wx = _mm256_add_epi16(_mm256_mullo_epi16(fx, spread), whole);
        const __m256i v = blendOfSixteen(_mm256_set_m128i(pairs[1][0], pairs[0][0]),
                                         _mm256_set_m128i(pairs[1][1], pairs[0][1]), wx, fy);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + at),
                         _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
        if (at + 16 >= end)
            return;
    }
}
#endif

}  // namespace kjq
}  // namespace veltrosan
