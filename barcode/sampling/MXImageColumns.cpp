#include "sampling/MXImageColumns.h"

#include <algorithm>

#include "ostrune/Avx2Target.h"

namespace veltrosan {
namespace kjq {

#if KIT_AVX2_TARGET
namespace {

// Rows [r0, r0 + 32) of columns [c0, c0 + 16) of an image into its columns
// as rows. Each 256-bit vector holds a row and the one sixteen below it:
// four rounds of interleaves, of bytes, then pairs, fours and eights of
// them, transpose both halves at once, and each column's 32 bytes are one
// store. Each four rows are interleaved twice as they are read, and each four
// columns finished from those sixteen, so that few vectors are live at once.
__attribute__((target("avx2"))) void columnsOfBlock(const unsigned char* base, std::ptrdiff_t step, int c0, int r0,
                                                    unsigned char* columns, std::ptrdiff_t columnStep)
{
    const unsigned char* const from = base + r0 * step + c0;
    // Rows 4q to 4q + 3 of columns 4k to 4k + 3 of each half, at fours[q][k].
    __m256i fours[4][4];
    for (int q = 0; q < 4; ++q) {
        __m256i r[4];
        for (int i = 0; i < 4; ++i) {
            const unsigned char* const at = from + (4 * q + i) * step;
            r[i] = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * step)), 1);
        }
        const __m256i low01 = _mm256_unpacklo_epi8(r[0], r[1]);
        const __m256i high01 = _mm256_unpackhi_epi8(r[0], r[1]);
        const __m256i low23 = _mm256_unpacklo_epi8(r[2], r[3]);
        const __m256i high23 = _mm256_unpackhi_epi8(r[2], r[3]);
        fours[q][0] = _mm256_unpacklo_epi16(low01, low23);
        fours[q][1] = _mm256_unpackhi_epi16(low01, low23);
        fours[q][2] = _mm256_unpacklo_epi16(high01, high23);
        fours[q][3] = _mm256_unpackhi_epi16(high01, high23);
    }
    for (int k = 0; k < 4; ++k) {
        // Rows 0-7 and 8-15 of columns 4k, 4k + 1, then of 4k + 2, 4k + 3.
        const __m256i top01 = _mm256_unpacklo_epi32(fours[0][k], fours[1][k]);
        const __m256i top23 = _mm256_unpackhi_epi32(fours[0][k], fours[1][k]);
        const __m256i bottom01 = _mm256_unpacklo_epi32(fours[2][k], fours[3][k]);
        const __m256i bottom23 = _mm256_unpackhi_epi32(fours[2][k], fours[3][k]);
        unsigned char* const to = columns + (c0 + 4 * k) * columnStep + r0;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_unpacklo_epi64(top01, bottom01));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + columnStep), _mm256_unpackhi_epi64(top01, bottom01));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 2 * columnStep), _mm256_unpacklo_epi64(top23, bottom23));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 3 * columnStep), _mm256_unpackhi_epi64(top23, bottom23));
    }
}

}  // namespace

// The last blocks start width - 16 and height - 32 and write some bytes
// twice, with the same values.
__attribute__((target("avx2"))) void ImageColumnsAvx2(const unsigned char* base, std::ptrdiff_t step, int width,
                                                      int height, unsigned char* columns, std::ptrdiff_t columnStep)
{
    for (int c0 = 0;; c0 = std::min(c0 + 16, width - 16)) {
        for (int r0 = 0;; r0 = std::min(r0 + 32, height - 32)) {
            columnsOfBlock(base, step, c0, r0, columns, columnStep);
            if (r0 == height - 32)
                break;
        }
        if (c0 == width - 16)
            return;
    }
}

#endif

}  // namespace kjq
}  // namespace veltrosan
