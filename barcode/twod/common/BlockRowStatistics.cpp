#include "twod/common/BlockRowStatistics.h"

#include <algorithm>

#include "falvex/Avx2Usable.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zxing {

namespace {

// Folds column statistics into those of the blocks starting at the given
// offsets. A fixed width (the common small blocks) unrolls the inner loop;
// Cols 0 takes the width at run time.
template <int Cols, typename Sum>
void foldBlocks(const Sum* sums, const unsigned char* minima, const unsigned char* maxima, const int* offsets,
                int blocks, int cols, long long* totals, int* lows, int* highs)
{
    const int width = Cols > 0 ? Cols : cols;
    for (int b = 0; b < blocks; ++b) {
        const int o = offsets[b];
        long long total = 0;
        unsigned char low = 0xFF;
        unsigned char high = 0;
        for (int x = o; x < o + width; ++x) {
            total += sums[x];
            low = std::min(low, minima[x]);
            high = std::max(high, maxima[x]);
        }
        totals[b] = total;
        lows[b] = low;
        highs[b] = high;
    }
}

// Column x takes the statistics of columns x to x + span - 1 by halving:
// after the pass of step s each column covers 2s columns, all of them still
// inside the row. Each pass is a plain loop over the row, which vectorises
// where a walk through each block does not; sums must not overflow Sum.
template <typename Sum>
void foldInPlace(Sum* sums, unsigned char* minima, unsigned char* maxima, int count, int span)
{
    for (int step = 1; step < span; step *= 2) {
        // Upwards, each column reads a later one before the pass reaches it.
        const int last = count - step;
        for (int x = 0; x < last; ++x)
            sums[x] = static_cast<Sum>(sums[x] + sums[x + step]);
        for (int x = 0; x < last; ++x)
            minima[x] = std::min(minima[x], minima[x + step]);
        for (int x = 0; x < last; ++x)
            maxima[x] = std::max(maxima[x], maxima[x + step]);
    }
}

#if KIT_AVX2_TARGET
// gatherStrips 32 columns at a time. Bytes widen within each 128-bit half:
// the low sums hold columns 0 to 7 and 16 to 23, the high ones the rest. A
// fixed count of rows (the common small blocks) unrolls the walk down;
// Rows 0 takes the count at run time.
template <int Rows>
__attribute__((target("avx2"))) int gatherWideStrips(const unsigned char* first, std::ptrdiff_t step, int rows, int w,
                                                     std::uint16_t* sums, unsigned char* minima,
                                                     unsigned char* maxima)
{
    const int count = Rows > 0 ? Rows : rows;
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 32 <= w; x += 32) {
        const unsigned char* p = first + x;
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        __m256i low = v;
        __m256i high = v;
        __m256i left = _mm256_unpacklo_epi8(v, zero);
        __m256i right = _mm256_unpackhi_epi8(v, zero);
        for (int yy = 1; yy < count; ++yy) {
            p += step;
            v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            low = _mm256_min_epu8(low, v);
            high = _mm256_max_epu8(high, v);
            left = _mm256_add_epi16(left, _mm256_unpacklo_epi8(v, zero));
            right = _mm256_add_epi16(right, _mm256_unpackhi_epi8(v, zero));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + x), _mm256_permute2x128_si256(left, right, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + x + 16), _mm256_permute2x128_si256(left, right, 0x31));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(minima + x), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(maxima + x), high);
    }
    return x;
}
#endif


#if defined(__SSE2__)
// Blocks of 4 or 8 columns, 16 columns at a time while the blocks lie side
// by side: each 64-bit lane folds its columns by halving within registers,
// blocks of 8 adding their two lanes first. The 16-bit sums fold exactly
// since whole blocks on this path fit 16 bits. Returns the blocks done; the
// last one, moved back to fit the row, may be left.
template <int Cols>
int foldStrips(const std::uint16_t* sums, const unsigned char* minima, const unsigned char* maxima,
               const int* offsets, int blocks, long long* totals, int* lows, int* highs)
{
    static_assert(Cols == 4 || Cols == 8, "blocks of 4 or 8 columns");
    constexpr int strip = 16 / Cols;
    int b = 0;
    // Offsets rise by at most a block: a rise of strip - 1 blocks over the
    // strip means every block in it starts where the one before ends.
    for (; b + strip <= blocks && offsets[b + strip - 1] == offsets[b] + (strip - 1) * Cols; b += strip) {
        const int o = offsets[b];
        __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + o));
        __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + o + 8));
        if (Cols == 8) {
            left = _mm_add_epi16(_mm_unpacklo_epi64(left, right), _mm_unpackhi_epi64(left, right));
            right = left;
        }
        left = _mm_add_epi16(left, _mm_srli_epi64(left, 32));
        left = _mm_add_epi16(left, _mm_srli_epi64(left, 16));
        right = _mm_add_epi16(right, _mm_srli_epi64(right, 32));
        right = _mm_add_epi16(right, _mm_srli_epi64(right, 16));
        __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(minima + o));
        __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(maxima + o));
        if (Cols == 8) {
            low = _mm_min_epu8(low, _mm_srli_epi64(low, 32));
            high = _mm_max_epu8(high, _mm_srli_epi64(high, 32));
        }
        low = _mm_min_epu8(low, _mm_srli_epi32(low, 16));
        high = _mm_max_epu8(high, _mm_srli_epi32(high, 16));
        low = _mm_min_epu8(low, _mm_srli_epi32(low, 8));
        high = _mm_max_epu8(high, _mm_srli_epi32(high, 8));
        // Block k of the strip ends up in the low word of 64-bit lane k of
        // the sums (left, then right for 4 columns) and in the low byte of
        // 32-bit lane k (4 columns) or 64-bit lane k (8) of the ranges.
        const __m128i word = _mm_set1_epi64x(0xFFFF);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(totals + b), _mm_and_si128(left, word));
        if (Cols == 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(totals + b + 2), _mm_and_si128(right, word));
            const __m128i byte = _mm_set1_epi32(0xFF);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(lows + b), _mm_and_si128(low, byte));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(highs + b), _mm_and_si128(high, byte));
        } else {
            const __m128i byte = _mm_set1_epi64x(0xFF);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(lows + b), _mm_shuffle_epi32(_mm_and_si128(low, byte), 8));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(highs + b), _mm_shuffle_epi32(_mm_and_si128(high, byte), 8));
        }
    }
    return b;
}

template <int Cols>
int foldStrips(const int*, const unsigned char*, const unsigned char*, const int*, int, long long*, int*, int*)
{
    return 0;
}
#endif

#if KIT_AVX2_TARGET
// foldStrips 32 columns at a time: blocks of 4 fold within 64-bit lanes as
// before, blocks of 8 within 128-bit ones, adding their two halves first.
template <int Cols>
__attribute__((target("avx2"))) int foldWideStrips(const std::uint16_t* sums, const unsigned char* minima,
                                                   const unsigned char* maxima, const int* offsets, int blocks,
                                                   long long* totals, int* lows, int* highs)
{
    static_assert(Cols == 4 || Cols == 8, "blocks of 4 or 8 columns");
    constexpr int strip = 32 / Cols;
    int b = 0;
    for (; b + strip <= blocks && offsets[b + strip - 1] == offsets[b] + (strip - 1) * Cols; b += strip) {
        const int o = offsets[b];
        __m256i front = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + o));
        __m256i back = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + o + 16));
        __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(minima + o));
        __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(maxima + o));
        if (Cols == 8) {
            front = _mm256_add_epi16(front, _mm256_srli_si256(front, 8));
            back = _mm256_add_epi16(back, _mm256_srli_si256(back, 8));
            low = _mm256_min_epu8(low, _mm256_srli_epi64(low, 32));
            high = _mm256_max_epu8(high, _mm256_srli_epi64(high, 32));
        }
        front = _mm256_add_epi16(front, _mm256_srli_epi64(front, 32));
        front = _mm256_add_epi16(front, _mm256_srli_epi64(front, 16));
        back = _mm256_add_epi16(back, _mm256_srli_epi64(back, 32));
        back = _mm256_add_epi16(back, _mm256_srli_epi64(back, 16));
        low = _mm256_min_epu8(low, _mm256_srli_epi32(low, 16));
        high = _mm256_max_epu8(high, _mm256_srli_epi32(high, 16));
        low = _mm256_min_epu8(low, _mm256_srli_epi32(low, 8));
        high = _mm256_max_epu8(high, _mm256_srli_epi32(high, 8));
        if (Cols == 4) {
            // Block k in the low word of 64-bit lane k of the sums (front,
            // then back) and in the low byte of 32-bit lane k of the ranges.
            const __m256i word = _mm256_set1_epi64x(0xFFFF);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(totals + b), _mm256_and_si256(front, word));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(totals + b + 4), _mm256_and_si256(back, word));
            const __m256i byte = _mm256_set1_epi32(0xFF);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(lows + b), _mm256_and_si256(low, byte));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(highs + b), _mm256_and_si256(high, byte));
        } else {
            // Block k in the low word of 128-bit lane k of the sums (front,
            // then back) and in the low byte of 64-bit lane k of the ranges.
            const __m256i word = _mm256_set_epi64x(0, 0xFFFF, 0, 0xFFFF);
            const __m256i crossed = _mm256_unpacklo_epi64(_mm256_and_si256(front, word), _mm256_and_si256(back, word));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(totals + b),
                                _mm256_permute4x64_epi64(crossed, _MM_SHUFFLE(3, 1, 2, 0)));
            const __m256i byte = _mm256_set1_epi64x(0xFF);
            const __m256i even = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(lows + b),
                             _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_and_si256(low, byte), even)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(highs + b),
                             _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_and_si256(high, byte), even)));
        }
    }
    return b;
}

template <int Cols>
int foldWideStrips(const int*, const unsigned char*, const unsigned char*, const int*, int, long long*, int*, int*)
{
    return 0;
}
#endif

template <typename Sum>
void foldRowOf(Sum* sums, unsigned char* minima, unsigned char* maxima, const int* offsets, int blocks, int cols,
               long long* totals, int* lows, int* highs, bool halve, bool avx2)
{
#if defined(__SSE2__)
    if (halve && (cols == 4 || cols == 8)) {
        int done = 0;
#if KIT_AVX2_TARGET
        if (avx2)
            done = cols == 4 ? foldWideStrips<4>(sums, minima, maxima, offsets, blocks, totals, lows, highs)
                             : foldWideStrips<8>(sums, minima, maxima, offsets, blocks, totals, lows, highs);
#endif
        done += cols == 4 ? foldStrips<4>(sums, minima, maxima, offsets + done, blocks - done, totals + done,
                                          lows + done, highs + done)
                          : foldStrips<8>(sums, minima, maxima, offsets + done, blocks - done, totals + done,
                                          lows + done, highs + done);
        foldBlocks<0>(sums, minima, maxima, offsets + done, blocks - done, cols, totals + done, lows + done,
                      highs + done);
        return;
    }
#endif
    (void)avx2;
    if (halve) {
        foldInPlace(sums, minima, maxima, offsets[blocks - 1] + cols, cols);
        for (int b = 0; b < blocks; ++b) {
            totals[b] = sums[offsets[b]];
            lows[b] = minima[offsets[b]];
            highs[b] = maxima[offsets[b]];
        }
        return;
    }
    switch (cols) {
    case 4: foldBlocks<4>(sums, minima, maxima, offsets, blocks, cols, totals, lows, highs); break;
    case 8: foldBlocks<8>(sums, minima, maxima, offsets, blocks, cols, totals, lows, highs); break;
    case 16: foldBlocks<16>(sums, minima, maxima, offsets, blocks, cols, totals, lows, highs); break;
    default: foldBlocks<0>(sums, minima, maxima, offsets, blocks, cols, totals, lows, highs); break;
    }
}

}  // namespace

bool binarizerAvx2()
{
    const bool avx2 = veltrosan::Avx2Usable();
    return avx2;
}

int gatherStrips(const unsigned char* first, std::ptrdiff_t step, int rows, int w, std::uint16_t* sums,
                 unsigned char* minima, unsigned char* maxima, bool avx2)
{
    int x = 0;
#if KIT_AVX2_TARGET
    if (avx2) {
        switch (rows) {
        case 4: x = gatherWideStrips<4>(first, step, rows, w, sums, minima, maxima); break;
        case 8: x = gatherWideStrips<8>(first, step, rows, w, sums, minima, maxima); break;
        case 16: x = gatherWideStrips<16>(first, step, rows, w, sums, minima, maxima); break;
        default: x = gatherWideStrips<0>(first, step, rows, w, sums, minima, maxima); break;
        }
    }
#else
    (void)avx2;
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    auto strip = [&](int at) {
        const unsigned char* p = first + at;
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i low = v;
        __m128i high = v;
        __m128i left = _mm_unpacklo_epi8(v, zero);
        __m128i right = _mm_unpackhi_epi8(v, zero);
        for (int yy = 1; yy < rows; ++yy) {
            p += step;
            v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            low = _mm_min_epu8(low, v);
            high = _mm_max_epu8(high, v);
            left = _mm_add_epi16(left, _mm_unpacklo_epi8(v, zero));
            right = _mm_add_epi16(right, _mm_unpackhi_epi8(v, zero));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + at), left);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + at + 8), right);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(minima + at), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(maxima + at), high);
    };
    for (; x + 16 <= w; x += 16)
        strip(x);
    // The last few columns with some before them, gathered again alike:
    // one strip instead of the plain loop.
    if (x < w && w >= 16) {
        strip(w - 16);
        x = w;
    }
#else
    (void)first;
    (void)step;
    (void)rows;
    (void)w;
    (void)sums;
    (void)minima;
    (void)maxima;
#endif
    return x;
}

int gatherStrips(const unsigned char*, std::ptrdiff_t, int, int, int*, unsigned char*, unsigned char*, bool)
{
    return 0;
}

void foldRow(std::uint16_t* sums, unsigned char* minima, unsigned char* maxima, const int* offsets, int blocks,
             int cols, long long* totals, int* lows, int* highs, bool halve, bool avx2)
{
    foldRowOf(sums, minima, maxima, offsets, blocks, cols, totals, lows, highs, halve, avx2);
}

void foldRow(int* sums, unsigned char* minima, unsigned char* maxima, const int* offsets, int blocks, int cols,
             long long* totals, int* lows, int* highs, bool halve, bool avx2)
{
    foldRowOf(sums, minima, maxima, offsets, blocks, cols, totals, lows, highs, halve, avx2);
}

}  // namespace zxing
