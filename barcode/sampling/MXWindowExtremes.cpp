#include "sampling/MXWindowExtremes.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/Avx2Usable.h"

namespace veltrosan {
namespace kjq {

namespace {

#if KIT_AVX2_TARGET
namespace avx2 {
__attribute__((target("avx2"))) inline __m256i load(const unsigned char* q)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
}
__attribute__((target("avx2"))) inline void store(unsigned char* q, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(q), v);
}
}  // namespace avx2
#endif

// The extremes of windows k rows high, first[i * stride + x] for i in
// [0, k) and the maxima read at highOffset from there, into lows/highs.
// Two also takes a second window one row below into lows2/highs2 (k at
// least two): the k - 1 rows both read are taken once, then each window
// adds its own outer row. Each block reduces rows [Two, k) first. Along
// takes windows along one row (stride 1, the maxima read from the same
// pixels): each load serves the minimum and the maximum. K, where not 0,
// is k known when built, so that the row loop unrolls.
template <bool Two, bool Along = false, int K = 0>
struct WindowRows {
    const unsigned char* first;
    std::ptrdiff_t stride;
    std::ptrdiff_t highOffset;
    int k;
    unsigned char* lows;
    unsigned char* highs;
    unsigned char* lows2;
    unsigned char* highs2;

    int rowCount() const { return K != 0 ? K : k; }

#if KIT_AVX2_TARGET
    // Thirty-two columns at a time from x while thirty-two are left: the
    // column reached.
    __attribute__((target("avx2"))) int of32(int x, int n) const
    {
        using avx2::load;
        using avx2::store;
        for (; x + 32 <= n; x += 32) {
            const unsigned char* p = first + (Two ? stride : 0) + x;
            __m256i lo = load(p);
            __m256i hi = Along ? lo : load(p + highOffset);
            for (int i = Two ? 2 : 1; i < rowCount(); ++i) {
                p += Along ? 1 : stride;
                const __m256i v = load(p);
                lo = _mm256_min_epu8(lo, v);
                hi = _mm256_max_epu8(hi, Along ? v : load(p + highOffset));
            }
            if (!Two) {
                store(lows + x, lo);
                store(highs + x, hi);
                continue;
            }
            const unsigned char* a = first + x;
            const unsigned char* b = first + static_cast<std::ptrdiff_t>(rowCount()) * stride + x;
            store(lows + x, _mm256_min_epu8(lo, load(a)));
            store(highs + x, _mm256_max_epu8(hi, load(a + highOffset)));
            store(lows2 + x, _mm256_min_epu8(lo, load(b)));
            store(highs2 + x, _mm256_max_epu8(hi, load(b + highOffset)));
        }
        return x;
    }
#endif

#if defined(__SSE2__)
    // Sixteen columns from at.
    void of16(int at) const
    {
        const auto load = [](const unsigned char* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
        const auto store = [](unsigned char* q, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(q), v); };
        const unsigned char* p = first + (Two ? stride : 0) + at;
        __m128i lo = load(p);
        __m128i hi = Along ? lo : load(p + highOffset);
        for (int i = Two ? 2 : 1; i < rowCount(); ++i) {
            p += Along ? 1 : stride;
            const __m128i v = load(p);
            lo = _mm_min_epu8(lo, v);
            hi = _mm_max_epu8(hi, Along ? v : load(p + highOffset));
        }
        if (!Two) {
            store(lows + at, lo);
            store(highs + at, hi);
            return;
        }
        const unsigned char* a = first + at;
        const unsigned char* b = first + static_cast<std::ptrdiff_t>(rowCount()) * stride + at;
        store(lows + at, _mm_min_epu8(lo, load(a)));
        store(highs + at, _mm_max_epu8(hi, load(a + highOffset)));
        store(lows2 + at, _mm_min_epu8(lo, load(b)));
        store(highs2 + at, _mm_max_epu8(hi, load(b + highOffset)));
    }
#endif

    // Column x alone.
    void of1(int x) const
    {
        const unsigned char* p = first + (Two ? stride : 0) + x;
        unsigned char lo = p[0];
        unsigned char hi = p[highOffset];
        for (int i = Two ? 2 : 1; i < rowCount(); ++i) {
            p += stride;
            lo = std::min(lo, p[0]);
            hi = std::max(hi, p[highOffset]);
        }
        if (!Two) {
            lows[x] = lo;
            highs[x] = hi;
            return;
        }
        const unsigned char* b = first + static_cast<std::ptrdiff_t>(rowCount()) * stride;
        lows[x] = std::min(lo, first[x]);
        highs[x] = std::max(hi, first[x + highOffset]);
        lows2[x] = std::min(lo, b[x]);
        highs2[x] = std::max(hi, b[x + highOffset]);
    }

    // Columns [0, n): thirty-two or sixteen at a time, a rest of a row of
    // sixteen or more as its last sixteen, rows under sixteen one by one.
    void columns(int n) const
    {
        int x = 0;
#if KIT_AVX2_TARGET
        if (Avx2Usable())
            x = of32(x, n);
#endif
#if defined(__SSE2__)
        for (; x + 16 <= n; x += 16)
            of16(x);
        if (x < n && n >= 16) {
            of16(n - 16);
            return;
        }
#endif
        for (; x < n; ++x)
            of1(x);
    }
};

// The windows' extremes with k rows known when built for the small
// windows of usual symbols, the others with k read.
template <bool Two, bool Along>
void windowColumns(const WindowRows<Two, Along>& rows, int n)
{
    const auto as = [&](auto known) {
        WindowRows<Two, Along, decltype(known)::value>{rows.first, rows.stride, rows.highOffset, rows.k,
                                                       rows.lows,  rows.highs,  rows.lows2,      rows.highs2}
            .columns(n);
    };
    switch (rows.k) {
    case 2: as(std::integral_constant<int, 2>()); break;
    case 3: as(std::integral_constant<int, 3>()); break;
    case 4: as(std::integral_constant<int, 4>()); break;
    case 5: as(std::integral_constant<int, 5>()); break;
    default: rows.columns(n); break;
    }
}

// The extremes of windows k wide along a row, first[x + i] for i in
// [0, k), for x in [0, n).
void alongExtremes(const unsigned char* first, int k, int n, unsigned char* lows, unsigned char* highs)
{
    windowColumns(WindowRows<false, true>{first, 1, 0, k, lows, highs, nullptr, nullptr}, n);
}

// lows[x] and highs[x] for x in [0, n): the minimum and the maximum over i
// in [0, k) of first[i * stride + x], the maximum read at highOffset from
// there.
void extremes(const unsigned char* first, std::ptrdiff_t stride, std::ptrdiff_t highOffset, int k, int n,
              unsigned char* lows, unsigned char* highs)
{
    windowColumns(WindowRows<false>{first, stride, highOffset, k, lows, highs, nullptr, nullptr}, n);
}

// The extremes of two windows k rows high, the second one row below the
// first, into lows/highs and lows2/highs2. k is at least two.
void twoWindowExtremes(const unsigned char* first, std::ptrdiff_t stride, std::ptrdiff_t highOffset, int k, int n,
                       unsigned char* lows, unsigned char* highs, unsigned char* lows2, unsigned char* highs2)
{
    windowColumns(WindowRows<true>{first, stride, highOffset, k, lows, highs, lows2, highs2}, n);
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
        alongExtremes(row - anchor + inFrom, k, inTo - inFrom, lows + inFrom, highs + inFrom);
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
