#include "sampling/MXTiltPicks.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sampling/MXGreatestLane.h"

namespace veltrosan {
namespace kjq {

namespace {

// A pick scans all rows of its band for their first maximum: a band has a
// hundred rows or so, fewer than keeping the maxima of blocks of them costs.
#if KIT_AVX2_TARGET
// The first of the greatest of values [0, n), n a positive multiple of
// sixteen, all at least -1; -1 when all are -1.
__attribute__((target("avx2"))) inline __m256i eightAt(const int* values)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
}

// The greatest of values [0, n), n a positive multiple of sixteen, in
// every lane.
__attribute__((target("avx2"), always_inline)) inline __m256i greatestAvx2(const int* values, int n)
{
    __m256i low = eightAt(values);
    __m256i high = eightAt(values + 8);
    for (int at = 16; at < n; at += 16) {
        low = _mm256_max_epi32(low, eightAt(values + at));
        high = _mm256_max_epi32(high, eightAt(values + at + 8));
    }
    return greatestLane(_mm256_max_epi32(low, high));
}

__attribute__((target("avx2"), always_inline)) inline int firstMaximumAvx2(const int* values, int n)
{
    const __m256i most = greatestAvx2(values, n);
    if (_mm256_cvtsi256_si32(most) < 0)
        return -1;
    // The lanes equal to the greatest, one bit each in order.
    for (int at = 0;; at += 8) {
        const unsigned hits =
            static_cast<unsigned>(_mm256_movemask_ps(
                _mm256_castsi256_ps(_mm256_cmpeq_epi32(eightAt(values + at), most))));
        if (hits != 0)
            return at + __builtin_ctz(hits);
    }
}

// firstMaximumAvx2 of keys that carry their row below the value, as
// value << bits | (rowMask & ~row) with rowMask = 2^bits - 1: the greatest
// key is the first of the greatest values, and tells its row without a
// search (whose end a branch seldom foresees).
__attribute__((target("avx2"), always_inline)) inline int firstKeyAvx2(const int* keys, int n, int rowMask)
{
    const int most = _mm256_cvtsi256_si32(greatestAvx2(keys, n));
    return most < 0 ? -1 : rowMask & ~most;
}
#endif

// firstMaximumAvx2 without AVX2.
int firstMaximum(const int* values, int n)
{
#if defined(__SSE2__)
    const auto load = [values](int at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + at)); };
    const auto max = [](__m128i a, __m128i b) {
        const __m128i greater = _mm_cmpgt_epi32(a, b);
        return _mm_or_si128(_mm_and_si128(greater, a), _mm_andnot_si128(greater, b));
    };
    __m128i most = load(0);
    for (int at = 4; at < n; at += 4)
        most = max(most, load(at));
    most = max(most, _mm_shuffle_epi32(most, 0x4E));
    most = max(most, _mm_shuffle_epi32(most, 0xB1));
    if (_mm_cvtsi128_si32(most) < 0)
        return -1;
    for (int at = 0;; at += 4) {
        const unsigned hits = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(load(at), most))));
        if (hits != 0)
            return at + __builtin_ctz(hits);
    }
#else
    int best = -1;
    for (int i = 0, top = -1; i < n; ++i)
        if (values[i] > top) {
            top = values[i];
            best = i;
        }
    return best;
#endif
}

// Rows [from, to] of open set to -1, from <= to. A pick blocks a few rows:
// up to eight as two vectors of four that may overlap, instead of a call
// to memset.
void blockRows(int* open, int from, int to)
{
#if defined(__SSE2__)
    if (to - from >= 3 && to - from < 8) {
        const __m128i blocked = _mm_set1_epi32(-1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(open + from), blocked);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(open + to - 3), blocked);
        return;
    }
#endif
    std::fill(open + from, open + to + 1, -1);
}

#if KIT_AVX2_TARGET
// blockRows in whole vectors of eight rows from a multiple of eight, as the
// AVX2 scan loads them: a load that spans smaller stores waits until they
// are written, and a pick scans right after the one before blocked rows.
__attribute__((target("avx2"), always_inline)) inline void blockRowsAvx2(int* open, int from, int to)
{
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i first = _mm256_set1_epi32(from);
    const __m256i last = _mm256_set1_epi32(to);
    const __m256i blocked = _mm256_set1_epi32(-1);
    for (int at = from & ~7; at <= to; at += 8) {
        const __m256i row = _mm256_add_epi32(_mm256_set1_epi32(at), lanes);
        const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(first, row), _mm256_cmpgt_epi32(row, last));
        __m256i* eight = reinterpret_cast<__m256i*>(open + at);
        _mm256_storeu_si256(eight, _mm256_blendv_epi8(blocked, _mm256_loadu_si256(eight), outside));
    }
}
#endif

// The greedy picks of up to five rows of open [0, bins), scanned rows read,
// each the first maximum of the rows open, and the rows within apart of it
// blocked; the picks made returned. Inlined into the driver of each kernel:
// a band picks five rows for each of its angles and polarities.
// The first pick is best, the first maximum of open as it comes (-1 when
// none is open). The rows round the last pick are left open: the picks end
// there.
template <class FirstMaximum, class Block>
__attribute__((always_inline)) inline int pickRows(int* open, int scanned, int bins, int apart,
                                                   std::array<int, 5>& slots, FirstMaximum firstMaximumOf,
                                                   Block block, int best)
{
    int filled = 0;
    while (best >= 0) {
        slots[static_cast<std::size_t>(filled++)] = best;
        if (filled == 5)
            break;
        block(open, std::max(0, best - apart), std::min(bins - 1, best + apart));
        best = firstMaximumOf(open, scanned);
    }
    return filled;
}

}  // namespace

int pickRows(int* open, int scanned, int bins, int apart, std::array<int, 5>& slots)
{
    return pickRows(open, scanned, bins, apart, slots, firstMaximum, blockRows, firstMaximum(open, scanned));
}

#if KIT_AVX2_TARGET
namespace {

struct FirstMaximumAvx2 {
    __attribute__((target("avx2"))) int operator()(const int* values, int n) const
    {
        return firstMaximumAvx2(values, n);
    }
};

struct FirstKeyAvx2 {
    int rowMask;
    __attribute__((target("avx2"))) int operator()(const int* keys, int n) const
    {
        return firstKeyAvx2(keys, n, rowMask);
    }
};

struct BlockRowsAvx2 {
    __attribute__((target("avx2"))) void operator()(int* open, int from, int to) const
    {
        blockRowsAvx2(open, from, to);
    }
};

}  // namespace

__attribute__((target("avx2"))) int pickRowsAvx2(int* open, int scanned, int bins, int apart, int rowBits,
                                                 int greatest, std::array<int, 5>& slots)
{
    if (rowBits > 0) {
        const int rowMask = (1 << rowBits) - 1;
        return pickRows(open, scanned, bins, apart, slots, FirstKeyAvx2{rowMask}, BlockRowsAvx2(),
                        greatest < 0 ? -1 : rowMask & ~greatest);
    }
    return pickRows(open, scanned, bins, apart, slots, FirstMaximumAvx2(), BlockRowsAvx2(),
                    firstMaximumAvx2(open, scanned));
}

namespace {

// One pick of pickRows where AVX2 runs, of a set whose picks go on while
// best >= 0: best becomes the next slot, and unless that was the last, its
// rows are blocked (true returned) for the next scan; best is -1 after the
// last.
__attribute__((target("avx2"), always_inline)) inline bool pickOneAvx2(int* open, int bins, int apart, int& best,
                                                                      int& filled, std::array<int, 5>& slots)
{
    if (best < 0)
        return false;
    slots[static_cast<std::size_t>(filled++)] = best;
    if (filled == 5) {
        best = -1;
        return false;
    }
    blockRowsAvx2(open, std::max(0, best - apart), std::min(bins - 1, best + apart));
    return true;
}

// pickRowsAvx2 of N sets of keys that carry their rows, open[0..N), each
// with its greatest key. Each pick of a set waits on the scan that follows
// the one before; the sets' picks do not depend on each other, so taken
// in turn the scans of one run while the others' wait.
template <int N>
__attribute__((target("avx2"))) void pickRowSetsAvx2(int* const (&open)[N], int scanned, int bins, int apart,
                                                    int rowBits, const int (&greatest)[N],
                                                    std::array<int, 5> (&slots)[N], int (&filled)[N])
{
    const int rowMask = (1 << rowBits) - 1;
    int best[N];
#pragma GCC unroll 4
    for (int p = 0; p < N; ++p) {
        best[p] = greatest[p] < 0 ? -1 : rowMask & ~greatest[p];
        filled[p] = 0;
    }
    for (;;) {
        bool more[N];
        bool any = false;
#pragma GCC unroll 4
        for (int p = 0; p < N; ++p) {
            more[p] = pickOneAvx2(open[p], bins, apart, best[p], filled[p], slots[p]);
            any = any || more[p];
        }
        if (!any)
            break;
#pragma GCC unroll 4
        for (int p = 0; p < N; ++p)
            if (more[p])
                best[p] = firstKeyAvx2(open[p], scanned, rowMask);
    }
}

// The strengths of eight cells in order, picked from their lanes.
__attribute__((target("avx2"))) inline __m256i strengthsOf8(const StepSum* cells, __m256i pick)
{
    const __m256i low = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells)), pick);
    const __m256i high =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + 4)), pick);
    return _mm256_permute2x128_si256(low, high, 0x20);
}

// The keys of eight strengths of rows [row, row + 8), lanes 0..7, as
// firstKeyAvx2 reads them: shifted up by shift, the row below in rowMask.
__attribute__((target("avx2"), always_inline)) inline __m256i keysOf8(__m256i strengths, int row, __m256i lanes,
                                                                     __m128i shift, __m256i rowMask)
{
    const __m256i rows = _mm256_add_epi32(_mm256_set1_epi32(row), lanes);
    return _mm256_or_si256(_mm256_sll_epi32(strengths, shift), _mm256_andnot_si256(rows, rowMask));
}

}  // namespace

__attribute__((target("avx2"))) int strengthsAvx2(const StepSum* cells, int polarity, int n, int rowBits, int* open,
                                                  int& greatest)
{
    // A cell's sums are lanes 2r and 2r + 1: the wanted ones to the low half.
    const __m256i pick =
        polarity == 0 ? _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7) : _mm256_setr_epi32(1, 3, 5, 7, 0, 2, 4, 6);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i shift = _mm_cvtsi32_si128(rowBits);
    const __m256i rowMask = _mm256_set1_epi32((1 << rowBits) - 1);
    __m256i most = _mm256_set1_epi32(-1);
    int row = 0;
    for (; row + 8 <= n; row += 8) {
        const __m256i keys = keysOf8(strengthsOf8(cells + row, pick), row, lanes, shift, rowMask);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(open + row), keys);
        most = _mm256_max_epi32(most, keys);
    }
    if (row == n) {
        greatest = _mm256_cvtsi256_si32(greatestLane(most));
        return n;
    }
    // Lane j of a load of four cells holds cell j / 2; only the cells
    // before n are read.
    const __m256i cellOfLane = _mm256_srli_epi32(lanes, 1);
    const int left = n - row;
    const int* sums = &cells[row].fall;
    const __m256i low = _mm256_permutevar8x32_epi32(
        _mm256_maskload_epi32(sums, _mm256_cmpgt_epi32(_mm256_set1_epi32(left), cellOfLane)), pick);
    const __m256i high = _mm256_permutevar8x32_epi32(
        _mm256_maskload_epi32(sums + 8, _mm256_cmpgt_epi32(_mm256_set1_epi32(left - 4), cellOfLane)), pick);
    const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(left), lanes);
    const __m256i keys =
        _mm256_blendv_epi8(_mm256_set1_epi32(-1),
                           keysOf8(_mm256_permute2x128_si256(low, high, 0x20), row, lanes, shift, rowMask), inside);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(open + row), keys);
    greatest = _mm256_cvtsi256_si32(greatestLane(_mm256_max_epi32(most, keys)));
    return n;
}

template <int N>
__attribute__((target("avx2"))) void pickAnglesAvx2(const StepSum* acc, std::size_t cellRow, int bins, int first,
                                                   int* open, int scanned, int apart, int rowBits,
                                                   std::array<int, 5> (&slots)[N], int (&filled)[N])
{
    int* opens[N];
    int greatest[N];
    for (int set = 0; set < N; ++set) {
        opens[set] = open + static_cast<std::ptrdiff_t>(set) * scanned;
        // Rows past the last vector stored are blocked: the greatest
        // stored is the greatest of all.
        strengthsAvx2(acc + static_cast<std::size_t>(first + set / 2) * cellRow, set % 2, bins, rowBits, opens[set],
                      greatest[set]);
    }
    pickRowSetsAvx2<N>(opens, scanned, bins, apart, rowBits, greatest, slots, filled);
}

template void pickAnglesAvx2<2>(const StepSum*, std::size_t, int, int, int*, int, int, int,
                                std::array<int, 5> (&)[2], int (&)[2]);
template void pickAnglesAvx2<4>(const StepSum*, std::size_t, int, int, int*, int, int, int,
                                std::array<int, 5> (&)[4], int (&)[4]);
template void pickAnglesAvx2<6>(const StepSum*, std::size_t, int, int, int*, int, int, int,
                                std::array<int, 5> (&)[6], int (&)[6]);
#endif

}  // namespace kjq
}  // namespace veltrosan
