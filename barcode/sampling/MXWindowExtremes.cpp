#include "sampling/MXWindowExtremes.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/Avx2Usable.h"

namespace veltrosan {
namespace kjq {

namespace {

#if KIT_AVX2_TARGET
// The columns of extremes below from x on, thirty-two at a time while
// thirty-two are left: the column it reaches.
__attribute__((target("avx2"))) int extremesOf32(const unsigned char* first, std::ptrdiff_t stride,
                                                 std::ptrdiff_t highOffset, int k, int x, int n, unsigned char* lows,
                                                 unsigned char* highs)
{
    for (; x + 32 <= n; x += 32) {
        const unsigned char* p = first + x;
        __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + highOffset));
        for (int i = 1; i < k; ++i) {
            p += stride;
            lo = _mm256_min_epu8(lo, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
            hi = _mm256_max_epu8(hi, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + highOffset)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lows + x), lo);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(highs + x), hi);
    }
    return x;
}

// twoWindowExtremes thirty-two columns at a time: the column it reaches.
__attribute__((target("avx2"))) int twoWindowsOf32(const unsigned char* first, std::ptrdiff_t stride,
                                                   std::ptrdiff_t highOffset, int k, int x, int n,
                                                   unsigned char* lows, unsigned char* highs, unsigned char* lows2,
                                                   unsigned char* highs2)
{
    const unsigned char* last = first + static_cast<std::ptrdiff_t>(k) * stride;
    for (; x + 32 <= n; x += 32) {
        const unsigned char* q = first + stride + x;
        __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + highOffset));
        for (int i = 2; i < k; ++i) {
            q += stride;
            lo = _mm256_min_epu8(lo, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q)));
            hi = _mm256_max_epu8(hi, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + highOffset)));
        }
        const __m256i* const a = reinterpret_cast<const __m256i*>(first + x);
        const __m256i* const b = reinterpret_cast<const __m256i*>(last + x);
        const __m256i* const aHigh = reinterpret_cast<const __m256i*>(first + x + highOffset);
        const __m256i* const bHigh = reinterpret_cast<const __m256i*>(last + x + highOffset);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lows + x), _mm256_min_epu8(lo, _mm256_loadu_si256(a)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(highs + x), _mm256_max_epu8(hi, _mm256_loadu_si256(aHigh)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lows2 + x), _mm256_min_epu8(lo, _mm256_loadu_si256(b)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(highs2 + x), _mm256_max_epu8(hi, _mm256_loadu_si256(bHigh)));
    }
    return x;
}
#endif

// lows[x] and highs[x] for x in [0, n): the minimum and the maximum over i
// in [0, k) of first[i * stride + x], the maximum read at highOffset from
// there. Sixteen pixels at a time; a rest of a row of sixteen or more as
// its last sixteen, rows under sixteen one by one.
void extremes(const unsigned char* first, std::ptrdiff_t stride, std::ptrdiff_t highOffset, int k, int n,
              unsigned char* lows, unsigned char* highs)
{
    int x = 0;
#if KIT_AVX2_TARGET
    if (Avx2Usable())
        x = extremesOf32(first, stride, highOffset, k, x, n, lows, highs);
#endif
#if defined(__SSE2__)
    const auto sixteen = [&](int at) {
        const unsigned char* p = first + at;
        const auto load = [](const unsigned char* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
        __m128i lo = load(p);
        __m128i hi = load(p + highOffset);
        for (int i = 1; i < k; ++i) {
            p += stride;
            lo = _mm_min_epu8(lo, load(p));
            hi = _mm_max_epu8(hi, load(p + highOffset));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lows + at), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(highs + at), hi);
    };
    for (; x + 16 <= n; x += 16)
        sixteen(x);
    if (x < n && n >= 16) {
        sixteen(n - 16);
        return;
    }
#endif
    for (; x < n; ++x) {
        const unsigned char* p = first + x;
        unsigned char lo = p[0];
        unsigned char hi = p[highOffset];
        for (int i = 1; i < k; ++i) {
            p += stride;
            lo = std::min(lo, p[0]);
            hi = std::max(hi, p[highOffset]);
        }
        lows[x] = lo;
        highs[x] = hi;
    }
}

// The extremes of two windows k rows high, the second one row below the
// first, into lows/highs and lows2/highs2: the k - 1 rows both read are
// taken once. k is at least two.
void twoWindowExtremes(const unsigned char* first, std::ptrdiff_t stride, std::ptrdiff_t highOffset, int k, int n,
                       unsigned char* lows, unsigned char* highs, unsigned char* lows2, unsigned char* highs2)
{
    const unsigned char* last = first + static_cast<std::ptrdiff_t>(k) * stride;
    int x = 0;
#if KIT_AVX2_TARGET
    if (Avx2Usable())
        x = twoWindowsOf32(first, stride, highOffset, k, x, n, lows, highs, lows2, highs2);
#endif
#if defined(__SSE2__)
    const auto sixteen = [&](int at) {
        const auto load = [](const unsigned char* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
        const unsigned char* p = first + stride + at;
        __m128i lo = load(p);
        __m128i hi = load(p + highOffset);
        for (int i = 2; i < k; ++i) {
            p += stride;
            lo = _mm_min_epu8(lo, load(p));
            hi = _mm_max_epu8(hi, load(p + highOffset));
        }
        const unsigned char* a = first + at;
        const unsigned char* b = last + at;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lows + at), _mm_min_epu8(lo, load(a)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(highs + at), _mm_max_epu8(hi, load(a + highOffset)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lows2 + at), _mm_min_epu8(lo, load(b)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(highs2 + at), _mm_max_epu8(hi, load(b + highOffset)));
    };
    for (; x + 16 <= n; x += 16)
        sixteen(x);
    if (x < n && n >= 16) {
        sixteen(n - 16);
        return;
    }
#endif
    for (; x < n; ++x) {
        const unsigned char* p = first + stride + x;
        unsigned char lo = p[0];
        unsigned char hi = p[highOffset];
        for (int i = 2; i < k; ++i) {
            p += stride;
            lo = std::min(lo, p[0]);
            hi = std::max(hi, p[highOffset]);
        }
        lows[x] = std::min(lo, first[x]);
        highs[x] = std::max(hi, first[x + highOffset]);
        lows2[x] = std::min(lo, last[x]);
        highs2[x] = std::max(hi, last[x + highOffset]);
    }
}

// The minima and maxima of windows [x - anchor, x - anchor + k) of one row
// for x in [0, n), clipped to the readable columns [left, right).
void rowExtremes(const unsigned char* row, int n, int k, int anchor, int left, int right, unsigned char* lows,
                 unsigned char* highs)
{
    const auto clipped = [&](int x) {
        const int from = std::max(left, x - anchor);
        const int to = std::min(right, x - anchor + k);
        unsigned char lo = 255;
        unsigned char hi = 0;
        for (int at = from; at < to; ++at) {
            lo = std::min(lo, row[at]);
            hi = std::max(hi, row[at]);
        }
        lows[x] = lo;
        highs[x] = hi;
    };
    // Columns whose whole window is readable read the row shifted by each
    // offset in the window.
    const int inFrom = std::min(n, std::max(0, left + anchor));
    const int inTo = std::max(inFrom, std::min(n, right - k + anchor + 1));
    for (int x = 0; x < inFrom; ++x)
        clipped(x);
    if (inFrom < inTo)
        extremes(row - anchor + inFrom, 1, 0, k, inTo - inFrom, lows + inFrom, highs + inFrom);
    for (int x = inTo; x < n; ++x)
        clipped(x);
}

}  // namespace

bool WindowExtremes(const cv::Mat& src, int kx, int ky, cv::Mat& eroded, cv::Mat& dilated)
{
    if (src.empty() || src.type() != CV_8UC1 || kx < 1 || ky < 1)
        return false;
    // The readable pixels in the view's coordinates: all of the image its
    // data lies in.
    cv::Size whole;
    cv::Point offset;
    src.locateROI(whole, offset);
    const int left = -offset.x;
    const int right = whole.width - offset.x;
    const int top = -offset.y;
    const int bottom = whole.height - offset.y;
    const int ax = kx / 2;
    const int ay = ky / 2;
    const int cols = src.cols;
    const int rows = src.rows;
    // The row extremes of every source row a window reads, rows [y0, y1):
    // the minima in the upper half of one table, the maxima in the lower.
    const int y0 = std::max(top, -ay);
    const int y1 = std::min(bottom, rows - ay + ky - 1);
    const int count = y1 - y0;
    cv::Mat rowTable(2 * count, cols, CV_8UC1);
    const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(src.step[0]);
    for (int y = y0; y < y1; ++y)
        rowExtremes(src.data + static_cast<std::ptrdiff_t>(y) * step, cols, kx, ax, left, right,
                    rowTable.ptr<unsigned char>(y - y0), rowTable.ptr<unsigned char>(count + y - y0));
    // Then the extremes of the rows of each window.
    const std::ptrdiff_t tableStep = static_cast<std::ptrdiff_t>(rowTable.step[0]);
    eroded.create(rows, cols, CV_8UC1);
    dilated.create(rows, cols, CV_8UC1);
    for (int y = 0; y < rows; ++y) {
        const int from = std::max(y0, y - ay);
        const int to = std::min(y1, y - ay + ky);
        // Two unclipped windows a row apart share all rows but one each.
        if (ky >= 2 && y + 1 < rows && from == y - ay && y + 1 - ay + ky <= y1) {
            twoWindowExtremes(rowTable.ptr<unsigned char>(from - y0), tableStep, count * tableStep, ky, cols,
                              eroded.ptr<unsigned char>(y), dilated.ptr<unsigned char>(y),
                              eroded.ptr<unsigned char>(y + 1), dilated.ptr<unsigned char>(y + 1));
            ++y;
            continue;
        }
        extremes(rowTable.ptr<unsigned char>(from - y0), tableStep, count * tableStep, to - from, cols,
                 eroded.ptr<unsigned char>(y), dilated.ptr<unsigned char>(y));
    }
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
