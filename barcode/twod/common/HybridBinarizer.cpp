#include "twod/common/HybridBinarizer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <opencv2/core/utility.hpp>

#include "ostrune/Avx2Target.h"
#include "ostrune/PerThread.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zxing {

using veltrosan::VTMatrix;
using veltrosan::VTRef;

namespace {

bool hasAvx2()
{
    static const bool avx2 = KIT_AVX2_TARGET && cv::checkHardwareSupport(CV_CPU_AVX2);
    return avx2;
}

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

// Column sums and ranges down rows rows from first, 16 columns at a time
// (32 with AVX2) held in registers until the last row; returns the first
// column left for the plain loop, if any. 16-bit sums wrap as the plain ones do;
// int sums take the plain loop throughout.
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
void foldRow(Sum* sums, unsigned char* minima, unsigned char* maxima, const int* offsets, int blocks, int cols,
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

// A thread's block grids, kept from one image to the next: a large image
// would otherwise map and clear fresh pages for each. Every cell of a grid is
// written before it is read, so a kept grid is only grown, never cleared.
struct KeptBlockGrids {
    std::vector<int> blackPoints;
    std::vector<int> thresholds;
    std::vector<int> columns;
};

template <typename T>
T* atLeast(std::vector<T>& grid, std::size_t size)
{
    if (grid.size() < size)
        grid.resize(size);
    return grid.data();
}

}  // namespace

HybridBinarizer::HybridBinarizer(VTRef<VTMatrix> source, int blockSizePower, bool colorInvert, bool imageMode,
                                 FlatBlocks flat)
    : GlobalHistogramBinarizer(source), m_blockSizePower(blockSizePower), m_flat(flat), m_colorInvert(colorInvert)
{
    m_imageMode = imageMode;
    if (m_blockSizePower == 0)
        m_blockSizePower = (width() < 1024 || height() < 1024) ? 3 : 6;
    m_blockSize = 1 << m_blockSizePower;
    m_blockMask = m_blockSize - 1;
    m_minDimension = 5 * m_blockSize;
    binarizeEntireImage();
}

void HybridBinarizer::binarizeEntireImage()
{
    if (!hasGreySource())
        return;
    int w = width();
    int h = height();
    if (w < m_minDimension && h < m_minDimension) {
        VTRef<BitMatrix> global = GlobalHistogramBinarizer::getBlackMatrix();
        if (!m_imageMode)
            m_matrix = global;
        return;
    }
    int subWidth = (w >> m_blockSizePower) + ((w & m_blockMask) ? 1 : 0);
    int subHeight = (h >> m_blockSizePower) + ((h & m_blockMask) ? 1 : 0);
    const std::size_t cells = static_cast<std::size_t>(subWidth) * static_cast<std::size_t>(subHeight);
    veltrosan::PerThreadLoan<KeptBlockGrids> kept;
    int* blackPoints = atLeast(kept.value.blackPoints, cells);
    int* thresholds = atLeast(kept.value.thresholds, cells);
    int* columns = atLeast(kept.value.columns, static_cast<std::size_t>(subWidth));
    calculateBlackPoints(subWidth, subHeight, blackPoints);
    calculateThresholds(subWidth, subHeight, blackPoints, columns, thresholds);
    thresholdImage(subWidth, subHeight, thresholds);
}

void HybridBinarizer::calculateBlackPoints(int subWidth, int subHeight, int* blackPoints) const
{
    int w = width();
    int h = height();
    int rows = std::min(h, m_blockSize);
    int cols = std::min(w, m_blockSize);
    int count = rows * cols;
    // Blocks inside the image hold a power of two of pixels: divide by shifting.
    int countShift = -1;
    if (count > 0 && (count & (count - 1)) == 0) {
        countShift = 0;
        while ((1 << countShift) < count)
            ++countShift;
    }
    // Column sums and ranges over one block row, gathered a whole pixel row
    // at a time, then folded into blocks.
    // Up to 257 rows of 255 fit 16 bits: half the lanes' work per pixel.
    const bool narrow = rows <= 257;
    // So do whole blocks of up to 257 pixels. Blocks of 2 to 8 columns fold
    // by halving; from 16 the unrolled walk through each block is faster.
    const bool halve = narrow && count <= 257 && (cols == 2 || cols == 4 || cols == 8);
    std::vector<int> sums(narrow ? 0 : static_cast<std::size_t>(w));
    std::vector<std::uint16_t> narrowSums(narrow ? static_cast<std::size_t>(w) : 0);
    std::vector<unsigned char> minima(static_cast<std::size_t>(w));
    std::vector<unsigned char> maxima(static_cast<std::size_t>(w));
    std::vector<int> xoffsets(static_cast<std::size_t>(subWidth));
    for (int x = 0; x < subWidth; ++x)
        xoffsets[static_cast<std::size_t>(x)] = std::min(x << m_blockSizePower, std::max(0, w - m_blockSize));
    std::vector<long long> totals(static_cast<std::size_t>(subWidth));
    std::vector<int> lows(static_cast<std::size_t>(subWidth));
    std::vector<int> highs(static_cast<std::size_t>(subWidth));
    const bool avx2 = hasAvx2();
    auto gather = [&](auto* sum, int yoffset) {
        const unsigned char* first = sourceRow(yoffset);
        unsigned char* low = minima.data();
        unsigned char* high = maxima.data();
        const std::ptrdiff_t step = rows > 1 ? sourceRow(yoffset + 1) - first : 0;
        const int done = gatherStrips(first, step, rows, w, sum, low, high, avx2);
        for (int x = done; x < w; ++x) {
            sum[x] = first[x];
            low[x] = first[x];
            high[x] = first[x];
        }
        for (int yy = 1; yy < rows; ++yy) {
            const unsigned char* row = sourceRow(yoffset + yy);
            for (int x = done; x < w; ++x) {
                sum[x] += row[x];
                low[x] = std::min(low[x], row[x]);
                high[x] = std::max(high[x], row[x]);
            }
        }
        foldRow(sum, low, high, xoffsets.data(), subWidth, cols, totals.data(), lows.data(), highs.data(), halve,
                avx2);
    };
    // Held apart from the members: stores to the black points could alias them.
    const int flatRange = m_flat.range;
    const int flatDrop = m_flat.drop;
    for (int y = 0; y < subHeight; ++y) {
        int yoffset = std::min(y << m_blockSizePower, std::max(0, h - m_blockSize));
        if (narrow)
            gather(narrowSums.data(), yoffset);
        else
            gather(sums.data(), yoffset);
        int* out = blackPoints + static_cast<std::size_t>(y) * static_cast<std::size_t>(subWidth);
        const int* above = y > 0 ? out - subWidth : nullptr;
        auto mean = [&](std::size_t i) {
            return countShift >= 0 ? static_cast<int>(totals[i] >> countShift)
                                   : count > 0 ? static_cast<int>(totals[i] / count) : 0;
        };
        // A flat block: assume it is background, unless the blocks around it
        // say it lies inside a dark area. Greys and black points are never
        // negative: halves and quarters shift.
        auto background = [&](int minimum) { return flatDrop < 0 ? minimum >> 1 : std::max(0, minimum - flatDrop); };
        // The first row and the first block of a row have no such blocks.
        const int lead = above ? std::min(subWidth, 1) : subWidth;
        for (int x = 0; x < lead; ++x) {
            const std::size_t i = static_cast<std::size_t>(x);
            out[x] = highs[i] - lows[i] <= flatRange ? background(lows[i]) : mean(i);
        }
        for (int x = lead; x < subWidth; ++x) {
            const std::size_t i = static_cast<std::size_t>(x);
            const int minimum = lows[i];
            int average = mean(i);
            if (highs[i] - minimum <= flatRange) {
                const int neighbours = (above[x] + 2 * out[x - 1] + above[x - 1]) >> 2;
                average = minimum < neighbours ? neighbours : background(minimum);
            }
            out[x] = average;
        }
    }
}

namespace {

// The column sums of a window moved down a row.
inline void moveWindowDown(int* columns, const int* entering, const int* leaving, std::size_t width)
{
    for (std::size_t x = 0; x < width; ++x)
        columns[x] += entering[x] - leaving[x];
}

// Means of the full 5 x 5 windows centred on columns from to to - 1.
// Black points are never negative: the unsigned quotient by the constant,
// in fewer steps, is the same.
inline void fullWindowMeans(const int* columns, int from, int to, int* out)
{
    for (int x = from; x < to; ++x)
        out[x] = static_cast<int>(static_cast<unsigned>(columns[x - 2] + columns[x - 1] + columns[x] + columns[x + 1] +
                                                        columns[x + 2]) /
                                  25u);
}

#if KIT_AVX2_TARGET
// The same loops, vectorised for AVX2.
__attribute__((target("avx2"))) void moveWindowDownWide(int* columns, const int* entering, const int* leaving,
                                                        std::size_t width)
{
    moveWindowDown(columns, entering, leaving, width);
}

__attribute__((target("avx2"))) void fullWindowMeansWide(const int* columns, int from, int to, int* out)
{
    fullWindowMeans(columns, from, to, out);
}
#endif

}  // namespace

void HybridBinarizer::calculateThresholds(int subWidth, int subHeight, const int* blackPoints, int* columns,
                                          int* thresholds) const
{
    // Each block takes the mean black point of the 5 x 5 blocks around it,
    // the window held inside the grid; an axis of fewer than 5 blocks is
    // taken whole.
    const bool wide = subWidth > 4;
    const bool tall = subHeight > 4;
    const int cellsAcross = wide ? 5 : subWidth;
    const int cellsDown = tall ? 5 : subHeight;
    const int cells = cellsAcross * cellsDown;
    const std::size_t width = static_cast<std::size_t>(subWidth);
    auto row = [&](int y) { return blackPoints + static_cast<std::size_t>(y) * width; };
    const bool avx2 = hasAvx2();
    // Column sums down the window's rows, then window sums across them. The
    // window moves down a row at a time, if at all.
    int top = -1;
    for (int y = 0; y < subHeight; ++y) {
        const int first = tall ? std::min(std::max(y, 2), subHeight - 3) - 2 : 0;
        if (top < 0) {
            std::copy(row(first), row(first) + width, columns);
            for (int yy = first + 1; yy < first + cellsDown; ++yy) {
                const int* points = row(yy);
                for (std::size_t x = 0; x < width; ++x)
                    columns[x] += points[x];
            }
        } else if (first != top) {
#if KIT_AVX2_TARGET
            if (avx2)
                moveWindowDownWide(columns, row(first + cellsDown - 1), row(top), width);
            else
#endif
                moveWindowDown(columns, row(first + cellsDown - 1), row(top), width);
        }
        top = first;
        int* out = thresholds + static_cast<std::size_t>(y) * width;
        auto mean = [&](int left) {
            int sum = 0;
            for (int x = left; x < left + cellsAcross; ++x)
                sum += columns[x];
            return cells > 0 ? sum / cells : 0;
        };
        // The window is held inside the grid only at its two ends.
        const int inner = wide ? subWidth - 2 : 0;
        int x = 0;
        for (; x < std::min(2, inner); ++x)
            out[x] = mean(0);
        if (cells == 25 && x < inner) {
#if KIT_AVX2_TARGET
            if (avx2)
                fullWindowMeansWide(columns, x, inner, out);
            else
#endif
                fullWindowMeans(columns, x, inner, out);
            x = inner;
        }
        for (; x < inner; ++x)
            out[x] = mean(x - 2);
        for (; x < subWidth; ++x)
            out[x] = mean(wide ? subWidth - 5 : 0);
    }
}

namespace {

#if KIT_AVX2_TARGET
// markDarkRow for 32 pixels from at, where flip is all ones for inverted
// colours. A pixel is at most its threshold where it is the smaller of the
// two.
template <bool Keep>
__attribute__((target("avx2"))) inline void markDark32(const unsigned char* pixels, const unsigned char* thresholds,
                                                       unsigned char* out, int at, __m256i flip)
{
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + at));
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(thresholds + at));
    __m256i dark = _mm256_xor_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(p, t), p), flip);
    if (Keep)
        dark = _mm256_or_si256(dark, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + at)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), dark);
}

// markDarkRow 32 pixels at a time, the last few with some before them,
// marked again alike; returns the pixels done.
template <bool Keep>
__attribute__((target("avx2"))) int markDarkWide(const unsigned char* pixels, const unsigned char* thresholds,
                                                 unsigned char* out, int count, bool colorInvert)
{
    const __m256i flip = colorInvert ? _mm256_set1_epi8(-1) : _mm256_setzero_si256();
    int x = 0;
    for (; x + 32 <= count; x += 32)
        markDark32<Keep>(pixels, thresholds, out, x, flip);
    if (x < count && count >= 32) {
        markDark32<Keep>(pixels, thresholds, out, count - 32, flip);
        x = count;
    }
    return x;
}
#endif

template <bool Keep>
void markDarkRow(const unsigned char* pixels, const unsigned char* thresholds, unsigned char* out, int count,
                 bool colorInvert, bool avx2)
{
    int x = 0;
#if KIT_AVX2_TARGET
    if (avx2)
        x = markDarkWide<Keep>(pixels, thresholds, out, count, colorInvert);
#else
    (void)avx2;
#endif
    if (colorInvert) {
        for (; x < count; ++x) {
            const unsigned char dark = pixels[x] > thresholds[x] ? 0xFF : 0;
            out[x] = Keep ? static_cast<unsigned char>(out[x] | dark) : dark;
        }
    } else {
        for (; x < count; ++x) {
            const unsigned char dark = pixels[x] <= thresholds[x] ? 0xFF : 0;
            out[x] = Keep ? static_cast<unsigned char>(out[x] | dark) : dark;
        }
    }
}

// 255 where a pixel is dark against its column's threshold, else 0; with
// keep, added to what the row already holds (without, the row is never read,
// so it may start uninitialised). No branch per pixel.
inline void markDark(const unsigned char* pixels, const unsigned char* thresholds, unsigned char* out, int count,
                     bool colorInvert, bool keep, bool avx2)
{
    if (keep)
        markDarkRow<true>(pixels, thresholds, out, count, colorInvert, avx2);
    else
        markDarkRow<false>(pixels, thresholds, out, count, colorInvert, avx2);
}

// Blocks of 4 or 8 columns take their thresholds four blocks at a time: the
// low byte of each (as the plain fill keeps) spread over its block. Returns
// the blocks done.
int spreadThresholds(const int* thresholds, int blocks, int power, unsigned char* columns)
{
    int b = 0;
#if defined(__SSE2__)
    if (power != 2 && power != 3)
        return 0;
    const __m128i lowByte = _mm_set1_epi32(0xFF);
    for (; b + 4 <= blocks; b += 4) {
        __m128i t = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(thresholds + b)), lowByte);
        // Bytes to words to bytes saturate nothing; then each byte four times over.
        const __m128i words = _mm_packs_epi32(t, t);
        t = _mm_packus_epi16(words, words);
        t = _mm_unpacklo_epi8(t, t);
        t = _mm_unpacklo_epi16(t, t);
        __m128i* out = reinterpret_cast<__m128i*>(columns + (static_cast<std::size_t>(b) << power));
        if (power == 2) {
            _mm_storeu_si128(out, t);
        } else {
            _mm_storeu_si128(out, _mm_unpacklo_epi32(t, t));
            _mm_storeu_si128(out + 1, _mm_unpackhi_epi32(t, t));
        }
    }
#else
    (void)thresholds;
    (void)blocks;
    (void)power;
    (void)columns;
#endif
    return b;
}

// ORs a row of 0/255 bytes into a bit-matrix row of 32-bit words.
void packRow(const unsigned char* bytes, int count, std::uint32_t* words)
{
    int x = 0;
    for (; x + 32 <= count; x += 32) {
        std::uint32_t word = 0;
        for (int bit = 0; bit < 32; ++bit)
            word |= static_cast<std::uint32_t>(bytes[x + bit] & 1u) << bit;
        words[x >> 5] |= word;
    }
    if (x < count) {
        std::uint32_t word = 0;
        for (int bit = 0; x + bit < count; ++bit)
            word |= static_cast<std::uint32_t>(bytes[x + bit] & 1u) << bit;
        words[x >> 5] |= word;
    }
}

}  // namespace

void HybridBinarizer::thresholdImage(int subWidth, int subHeight, const int* thresholds)
{
    int w = width();
    int h = height();
    VTRef<VTMatrix> image;
    VTRef<BitMatrix> grid;
    if (m_imageMode) {
        image = makeBinaryImage(false);
        if (!image || image->empty())
            return;
    } else {
        grid = veltrosan::MakeRef<BitMatrix>(w, h);
    }
    std::vector<unsigned char> scratch(m_imageMode ? 0 : static_cast<std::size_t>(w), 0);
    std::vector<unsigned char> columnThresholds(static_cast<std::size_t>(w));
    std::uint32_t* words = grid ? grid->getBits()->data() : nullptr;
    const std::size_t rowWords = grid ? grid->getRowSize() : 0;
    const bool avx2 = hasAvx2();
    for (int y = 0; y < subHeight; ++y) {
        int yoffset = y << m_blockSizePower;
        if (yoffset + m_blockSize >= h)
            yoffset = std::max(0, h - m_blockSize);
        int bottom = std::min(yoffset + m_blockSize, h);
        // One threshold per column. Only the last block is moved back to fit
        // the image; where it overlaps its neighbour, a pixel is dark when
        // either block finds it so.
        const int* blockThresholds = thresholds + static_cast<std::size_t>(y) * static_cast<std::size_t>(subWidth);
        unsigned char* columns = columnThresholds.data();
        // A fill call per block costs more than the bytes of small blocks:
        // blocks of 4 or more take their threshold 4 bytes at a time.
        const int filled = (subWidth - 1) << m_blockSizePower;
        const int spread = spreadThresholds(blockThresholds, subWidth - 1, m_blockSizePower, columns);
        if (m_blockSize >= 4) {
            for (int b = spread; b + 1 < subWidth; ++b) {
                const std::uint32_t word =
                    0x01010101u * static_cast<std::uint32_t>(static_cast<unsigned char>(blockThresholds[b]));
                unsigned char* block = columns + (static_cast<std::size_t>(b) << m_blockSizePower);
                for (int k = 0; k < m_blockSize; k += 4)
                    std::memcpy(block + k, &word, sizeof word);
            }
        } else {
            for (int xx = 0; xx < filled; ++xx)
                columns[xx] = static_cast<unsigned char>(blockThresholds[xx >> m_blockSizePower]);
        }
        const int lastStart = (subWidth - 1) << m_blockSizePower;
        const unsigned char last = static_cast<unsigned char>(blockThresholds[subWidth - 1]);
        for (int xx = std::max(0, w - m_blockSize); xx < w; ++xx) {
            if (xx >= lastStart)
                columns[xx] = last;
            else
                columns[xx] = m_colorInvert ? std::min(columns[xx], last) : std::max(columns[xx], last);
        }
        const unsigned char* t = columnThresholds.data();
        for (int yy = yoffset; yy < bottom; ++yy) {
            const unsigned char* pixels = sourceRow(yy);
            unsigned char* out = image ? image->GetMat().ptr<unsigned char>(yy) : scratch.data();
            // Rows the last block row shares with the one before keep what
            // it marked; the bit matrix gathers such rows by itself.
            const bool revisit = image && y + 1 == subHeight && yy < ((subHeight - 1) << m_blockSizePower);
            markDark(pixels, t, out, w, m_colorInvert, revisit, avx2);
            if (words)
                packRow(out, w, words + static_cast<std::size_t>(yy) * rowWords);
        }
    }
    if (m_imageMode)
        m_binary = image;
    else
        m_matrix = grid;
}

bool HybridBinarizer::getBlackRow(int y, VTRef<BitArray>& row)
{
    if (!m_matrix || y < 0 || y >= static_cast<int>(m_matrix->getHeight()))
        return false;
    m_matrix->getRow(y, row);
    return true;
}

VTRef<BitMatrix> HybridBinarizer::getBlackMatrix()
{
    return m_matrix;
}

VTRef<Binarizer> HybridBinarizer::createBinarizer(VTRef<VTMatrix> source)
{
    return VTRef<Binarizer>(new HybridBinarizer(source, 0, false, false));
}

}  // namespace zxing
