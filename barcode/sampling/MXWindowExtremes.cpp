#include "sampling/MXWindowExtremes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/Avx2Usable.h"
#include "ostrune/PerThread.h"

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
    // Columns [0, n), n at least thirty-two, thirty-two at a time, the
    // rest as the last thirty-two. The members are read into locals once:
    // the stores could otherwise change them for all the compiler knows.
    __attribute__((target("avx2"))) void of32(int n) const
    {
        using avx2::load;
        using avx2::store;
        const unsigned char* const from = first;
        const std::ptrdiff_t down = stride;
        const std::ptrdiff_t high = highOffset;
        const int count = rowCount();
        unsigned char* const lo1 = lows;
        unsigned char* const hi1 = highs;
        unsigned char* const lo2 = lows2;
        unsigned char* const hi2 = highs2;
        for (int x = 0;; x = std::min(x + 32, n - 32)) {
            const unsigned char* p = from + (Two ? down : 0) + x;
            __m256i lo = load(p);
            __m256i hi = Along ? lo : load(p + high);
            for (int i = Two ? 2 : 1; i < count; ++i) {
                p += Along ? 1 : down;
                const __m256i v = load(p);
                lo = _mm256_min_epu8(lo, v);
                hi = _mm256_max_epu8(hi, Along ? v : load(p + high));
            }
            if (!Two) {
                store(lo1 + x, lo);
                store(hi1 + x, hi);
            } else {
                const unsigned char* a = from + x;
                const unsigned char* b = from + static_cast<std::ptrdiff_t>(count) * down + x;
                store(lo1 + x, _mm256_min_epu8(lo, load(a)));
                store(hi1 + x, _mm256_max_epu8(hi, load(a + high)));
                store(lo2 + x, _mm256_min_epu8(lo, load(b)));
                store(hi2 + x, _mm256_max_epu8(hi, load(b + high)));
            }
            if (x + 32 >= n)
                return;
        }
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

    // Columns [0, n): thirty-two at a time where AVX2 runs (avx2), a rest
    // of a row of thirty-two or more as its last thirty-two; else sixteen
    // at a time, a rest of a row of sixteen or more as its last sixteen;
    // rows under sixteen one by one. Columns taken twice get the same
    // values.
    void columns(int n, bool avx2) const
    {
        int x = 0;
#if KIT_AVX2_TARGET
        if (avx2 && n >= 32) {
            of32(n);
            return;
        }
#else
        (void)avx2;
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

    // count rows of windows, each sourceStep further on in the source and
    // outStep in the extremes than the one before.
    void rows(int count, std::ptrdiff_t sourceStep, std::ptrdiff_t outStep, int n) const
    {
        const bool avx2 = Avx2Usable();
        WindowRows at = *this;
        for (int i = 0; i < count; ++i) {
            at.columns(n, avx2);
            at.first += sourceStep;
            at.lows += outStep;
            at.highs += outStep;
            if (Two) {
                at.lows2 += outStep;
                at.highs2 += outStep;
            }
        }
    }
};

// count rows of windows as WindowRows::rows takes them, with k known when
// built for the small windows of usual symbols, the others with k read.
template <bool Two, bool Along>
void windowRows(const WindowRows<Two, Along>& windows, int count, std::ptrdiff_t sourceStep, std::ptrdiff_t outStep,
                int n)
{
    const auto as = [&](auto known) {
        const WindowRows<Two, Along>& w = windows;
        WindowRows<Two, Along, decltype(known)::value>{w.first, w.stride, w.highOffset, w.k,
                                                       w.lows,  w.highs,  w.lows2,      w.highs2}
            .rows(count, sourceStep, outStep, n);
    };
    switch (windows.k) {
    case 2: as(std::integral_constant<int, 2>()); break;
    case 3: as(std::integral_constant<int, 3>()); break;
    case 4: as(std::integral_constant<int, 4>()); break;
    case 5: as(std::integral_constant<int, 5>()); break;
    default: windows.rows(count, sourceStep, outStep, n); break;
    }
}

// The extremes of windows k wide along count rows, first[x + i] for i in
// [0, k), for x in [0, n), each row step further on in the source and
// tableStep in the extremes.
void alongExtremes(const unsigned char* first, std::ptrdiff_t step, int count, int k, int n, unsigned char* lows,
                   unsigned char* highs, std::ptrdiff_t tableStep)
{
    windowRows(WindowRows<false, true>{first, 1, 0, k, lows, highs, nullptr, nullptr}, count, step, tableStep, n);
}

// lows[x] and highs[x] for x in [0, n): the minimum and the maximum over i
// in [0, k) of first[i * stride + x], the maximum read at highOffset from
// there.
void extremes(const unsigned char* first, std::ptrdiff_t stride, std::ptrdiff_t highOffset, int k, int n,
              unsigned char* lows, unsigned char* highs)
{
    windowRows(WindowRows<false>{first, stride, highOffset, k, lows, highs, nullptr, nullptr}, 1, 0, 0, n);
}

// The extremes of pairs of windows k rows high, the second one row below
// the first, into lows/highs and lows2/highs2, for count pairs each two
// rows below the one before. k is at least two.
void twoWindowExtremes(const unsigned char* first, std::ptrdiff_t stride, std::ptrdiff_t highOffset, int k, int n,
                       unsigned char* lows, unsigned char* highs, unsigned char* lows2, unsigned char* highs2,
                       int count, std::ptrdiff_t outStep)
{
    windowRows(WindowRows<true>{first, stride, highOffset, k, lows, highs, lows2, highs2}, count, 2 * stride,
               2 * outStep, n);
}

// The minima and maxima of windows [x - anchor, x - anchor + k) of one row
// for the columns x in [0, from) and [to, n), clipped to the readable
// columns [left, right).
void clippedExtremes(const unsigned char* row, int n, int k, int anchor, int left, int right, int from, int to,
                     unsigned char* lows, unsigned char* highs)
{
    const auto clipped = [&](int x) {
        const int first = std::max(left, x - anchor);
        const int last = std::min(right, x - anchor + k);
        unsigned char lo = 255;
        unsigned char hi = 0;
        for (int at = first; at < last; ++at) {
            lo = std::min(lo, row[at]);
            hi = std::max(hi, row[at]);
        }
        lows[x] = lo;
        highs[x] = hi;
    };
    for (int x = 0; x < from; ++x)
        clipped(x);
    for (int x = to; x < n; ++x)
        clipped(x);
}

// The row extremes' table of a thread, sized by the images it serves and
// kept for the next: every byte read is written first.
struct RowTable {
    std::vector<unsigned char> bytes;

    // Room for size bytes from a 64-byte boundary, as an image's rows start.
    unsigned char* room(std::size_t size)
    {
        bytes.resize(size + 63);
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(bytes.data());
        return bytes.data() + (64 - at % 64) % 64;
    }
};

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
    const std::ptrdiff_t tableStep = cols;
    unsigned char* const table =
        PerThread<RowTable>().room(2 * static_cast<std::size_t>(std::max(count, 0)) * static_cast<std::size_t>(cols));
    const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(src.step[0]);
    // Columns whose whole window is readable read the row shifted by each
    // offset in the window, in one pass over all rows; the others are
    // clipped row by row.
    const int inFrom = std::min(cols, std::max(0, left + ax));
    const int inTo = std::max(inFrom, std::min(cols, right - kx + ax + 1));
    const unsigned char* firstRow = src.data + static_cast<std::ptrdiff_t>(y0) * step;
    unsigned char* lowTable = table;
    unsigned char* highTable = table + count * tableStep;
    if (inFrom < inTo && count > 0)
        alongExtremes(firstRow - ax + inFrom, step, count, kx, inTo - inFrom, lowTable + inFrom, highTable + inFrom,
                      tableStep);
    for (int y = 0; (inFrom > 0 || inTo < cols) && y < count; ++y)
        clippedExtremes(firstRow + y * step, cols, kx, ax, left, right, inFrom, inTo, lowTable + y * tableStep,
                        highTable + y * tableStep);
    // Then the extremes of the rows of each window.
    eroded.create(rows, cols, CV_8UC1);
    dilated.create(rows, cols, CV_8UC1);
    const std::ptrdiff_t outStep = static_cast<std::ptrdiff_t>(eroded.step[0]);
    const std::ptrdiff_t highOffset = count * tableStep;
    const auto single = [&](int y) {
        const int from = std::max(y0, y - ay);
        const int to = std::min(y1, y - ay + ky);
        extremes(table + (from - y0) * tableStep, tableStep, highOffset, to - from, cols,
                 eroded.ptr<unsigned char>(y), dilated.ptr<unsigned char>(y));
    };
    // Windows of rows [pairFrom, pairTo) are unclipped: two a row apart
    // share all rows but one each, and are taken in pairs.
    const int pairFrom = std::min(rows, std::max(0, y0 + ay));
    const int pairTo = std::max(pairFrom, std::min(rows, y1 + ay - ky + 1));
    const int pairs = ky >= 2 && dilated.step[0] == eroded.step[0] ? (pairTo - pairFrom) / 2 : 0;
    for (int y = 0; y < pairFrom; ++y)
        single(y);
    if (pairs > 0)
        twoWindowExtremes(table + (pairFrom - ay - y0) * tableStep, tableStep, highOffset, ky, cols,
                          eroded.ptr<unsigned char>(pairFrom), dilated.ptr<unsigned char>(pairFrom),
                          eroded.ptr<unsigned char>(pairFrom + 1), dilated.ptr<unsigned char>(pairFrom + 1), pairs,
                          outStep);
    for (int y = pairFrom + 2 * pairs; y < rows; ++y)
        single(y);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
