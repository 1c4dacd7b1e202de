#include "sampling/MXModuleContrast.h"

#include "ostrune/Avx2Target.h"

namespace veltrosan {
namespace kjq {

#if KIT_AVX2_TARGET
namespace {

const int kRows = kMXGridRows;
const int kCols = kMXGridCols;

__attribute__((target("avx2"))) inline void storeInts(int* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The sums of p[x], p[x + 1] and p[x + 2] for x in [0, 8).
__attribute__((target("avx2"))) inline __m256i threeAcross(const int* p)
{
    const __m256i* v = reinterpret_cast<const __m256i*>(p);
    const __m256i* w = reinterpret_cast<const __m256i*>(p + 1);
    const __m256i* u = reinterpret_cast<const __m256i*>(p + 2);
    return _mm256_add_epi32(_mm256_add_epi32(_mm256_loadu_si256(v), _mm256_loadu_si256(w)), _mm256_loadu_si256(u));
}

}  // namespace

// Declared in MXModuleContrast.h: calBits scores its modules with these.
// calBits' contrast tables of the grey grid and the rows' dark bits, eight
// modules a vector: all and dark (a frame of zeros round the grid), the
// dark modules' masks, and the sums of three neighbouring cells of each
// row of all and dark. A row's last eight modules are one vector as well,
// the two before them written twice with the same values.
__attribute__((target("avx2"))) void contrastTablesAvx2(const cv::Mat& grid, const std::uint32_t* rowBits,
                                                        int (*all)[kCols + 2], int (*dark)[kCols + 2],
                                                        int (*darkMask)[kCols + 2], int (*rowAll)[kCols + 2],
                                                        int (*rowDark)[kCols + 2])
{
    const __m256i laneBits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i base = _mm256_set1_epi32(4096);
    const int firsts[4] = {0, 8, 16, kCols - 8};
    for (int r = 0; r < kRows; ++r) {
        const unsigned char* const cells = grid.ptr<unsigned char>(r);
        for (int c : firsts) {
            const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cells + c));
            const __m256i v = _mm256_add_epi32(_mm256_cvtepu8_epi32(eight), base);
            const __m256i bits = _mm256_set1_epi32(static_cast<int>(rowBits[r] >> c));
            const __m256i isDark = _mm256_cmpeq_epi32(_mm256_and_si256(bits, laneBits), laneBits);
            storeInts(all[r + 1] + c + 1, v);
            storeInts(dark[r + 1] + c + 1, _mm256_and_si256(v, isDark));
            storeInts(darkMask[r] + c, isDark);
        }
    }
    for (int r = 0; r < kRows + 2; ++r)
        for (int c : firsts) {
            storeInts(rowAll[r] + c, threeAcross(all[r] + c));
            storeInts(rowDark[r] + c, threeAcross(dark[r] + c));
        }
}

// The contrast scores of one grid row's modules summed, as calBits sums
// them one module at a time: eight modules a vector. rowAll and rowDark are
// the first of the three rows of three-module sums round the row, kCols + 2
// apart; cells holds each module as 4096 plus its grey value, dark is -1
// for a dark module. The two columns past the grid add nothing. A mean is
// a whole number under 4096 divided by 1 to 8: its float quotient lies at
// least 1/8 short of the next whole number unless it is one, so truncated
// it gives the whole division.
__attribute__((target("avx2"))) int contrastRowAvx2(const int* rowAll, const int* rowDark, const int* cells,
                                                  const int* dark)
{
    constexpr int kStride = kCols + 2;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i full = _mm256_set1_epi32(100);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i total = zero;
    for (int col = 0; col < kCols; col += 8) {
        const __m256i* all = reinterpret_cast<const __m256i*>(rowAll + col);
        const __m256i* darkSums = reinterpret_cast<const __m256i*>(rowDark + col);
        const __m256i blockAll =
            _mm256_add_epi32(_mm256_add_epi32(_mm256_loadu_si256(all), _mm256_loadu_si256(all + kStride / 8)),
                             _mm256_loadu_si256(all + kStride / 4));
        const __m256i blockDark = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_loadu_si256(darkSums), _mm256_loadu_si256(darkSums + kStride / 8)),
            _mm256_loadu_si256(darkSums + kStride / 4));
        const __m256i isDark = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dark + col));
        // A module is of its own colour: the block's others are its neighbours'.
        const __m256i other = _mm256_blendv_epi8(blockDark, _mm256_sub_epi32(blockAll, blockDark), isDark);
        const __m256i neighbours = _mm256_srai_epi32(other, 12);
        const __m256 greys = _mm256_cvtepi32_ps(_mm256_and_si256(other, _mm256_set1_epi32(4095)));
        const __m256i mean =
            _mm256_cvttps_epi32(_mm256_div_ps(greys, _mm256_cvtepi32_ps(_mm256_max_epi32(neighbours, one))));
        const __m256i cell = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + col));
        const __m256i v = _mm256_sub_epi32(cell, _mm256_set1_epi32(4096));
        const __m256i o = _mm256_blendv_epi8(_mm256_sub_epi32(v, mean), _mm256_sub_epi32(mean, v), isDark);
        const __m256i square = _mm256_mullo_epi32(_mm256_mullo_epi32(o, o), _mm256_set1_epi32(500));
        __m256i score = _mm256_and_si256(_mm256_min_epi32(_mm256_srai_epi32(square, 16), full),
                                         _mm256_cmpgt_epi32(o, zero));
        score = _mm256_blendv_epi8(score, full, _mm256_cmpeq_epi32(neighbours, zero));
        score = _mm256_and_si256(score, _mm256_cmpgt_epi32(_mm256_set1_epi32(kCols - col), lanes));
        total = _mm256_add_epi32(total, score);
    }
    const __m128i half = _mm_add_epi32(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
    const __m128i pairs = _mm_add_epi32(half, _mm_unpackhi_epi64(half, half));
    return _mm_cvtsi128_si32(_mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, 1)));
}
#endif

}  // namespace kjq
}  // namespace veltrosan
