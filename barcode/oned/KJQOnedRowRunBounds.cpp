#include "oned/KJQOnedRowRunBounds.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/Avx2Usable.h"
#include "oned/RecentRowBounds.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

#if KIT_AVX2_TARGET
// Whether 32 pixels are each 0 or 255: a pixel of 128 or more is 255 and
// one below is 0.
__attribute__((target("avx2"))) inline __m256i BlackOrWhite(__m256i pixels)
{
    return _mm256_cmpeq_epi8(pixels, _mm256_cmpgt_epi8(_mm256_setzero_si256(), pixels));
}

// RowRunBounds' 32-pixel steps from j with AVX2, while whole ones are
// left: one compare a step, and a bound a few operations. Writes the
// bounds from out on and returns the first pixel not compared. twoValued
// tells whether the pixels before the one returned are each 0 or 255.
__attribute__((target("avx2,bmi"))) int WideRowRunBounds(const unsigned char* row, int n, int j, int*& out,
                                                         bool& twoValued)
{
    int* o = out;
    __m256i binary = _mm256_set1_epi8(-1);
    for (; j + 32 <= n; j += 32) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + j));
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + j - 1));
        binary = _mm256_and_si256(binary, BlackOrWhite(before));
        unsigned mask = ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, before)));
        for (; mask != 0; mask = _blsr_u32(mask))
            *o++ = j + static_cast<int>(_tzcnt_u32(mask));
    }
    out = o;
    // The steps' pixels from the first on, one short of the last step's
    // end: the pixels to the end of the row are looked at in one step more.
    if (n >= 32)
        binary = _mm256_and_si256(
            binary, BlackOrWhite(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + n - 32))));
    twoValued = n >= 32 && _mm256_movemask_epi8(binary) == -1;
    return j;
}
#endif

// A row has at most n runs: the list grows to the longest row once and is
// written through a pointer, so that no bound pays for a capacity test and a
// reload of the end, and no row clears it.
void SizeBoundsFor(std::vector<int>& bounds, int n)
{
    const size_t most = static_cast<size_t>(std::max(n, 1)) + 1;
    if (bounds.size() < most)
        bounds.resize(most);
}

// The bounds of the runs of row's n pixels, in increasing order: 0, every
// j where row[j] differs from row[j - 1], and n; returns how many lead
// bounds (bounds keeps the length of the longest row seen). The pixels are compared
// sixteen (or eight) at a time, so that a row costs a few operations a run
// rather than a branch a pixel. twoValued is set where every pixel was
// found to be 0 or 255, so that the runs' colours alternate.
int RowRunBounds(const unsigned char* row, int n, std::vector<int>& bounds, bool& twoValued)
{
    twoValued = false;
    SizeBoundsFor(bounds, n);
    int* out = bounds.data();
    int count = 0;
    out[count++] = 0;
    int j = 1;
#if KIT_AVX2_TARGET
    if (Avx2Usable()) {
        int* end = out + count;
        j = WideRowRunBounds(row, n, j, end, twoValued);
        count = static_cast<int>(end - out);
    }
#endif
#if defined(__SSE2__)
    // Sixteen pixels a compare, a bit of the mask for every pixel that
    // differs from the one before it; two compares a step, so that the
    // long stretches of one colour cost half the tests.
    for (; j + 32 <= n; j += 32) {
        const __m128i here0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j));
        const __m128i before0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j - 1));
        const __m128i here1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j + 16));
        const __m128i before1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j + 15));
        const unsigned low = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here0, before0)));
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here1, before1)));
        unsigned mask = (low | high << 16) ^ 0xFFFFFFFFu;
        while (mask != 0) {
            out[count++] = j + __builtin_ctz(mask);
            mask &= mask - 1;
        }
    }
    for (; j + 16 <= n; j += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j - 1));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, before))) ^ 0xFFFFu;
        while (mask != 0) {
            out[count++] = j + __builtin_ctz(mask);
            mask &= mask - 1;
        }
    }
#endif
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    for (; j + 8 <= n; j += 8) {
        std::uint64_t here = 0, before = 0;
        std::memcpy(&here, row + j, 8);
        std::memcpy(&before, row + j - 1, 8);
        const std::uint64_t diff = here ^ before;
        if (diff == 0)
            continue;
        // The top bit of every byte that differs; the lowest byte is the first pixel.
        std::uint64_t mask = (((diff & kLow7) + kLow7) | diff) & ~kLow7;
        while (mask != 0) {
            out[count++] = j + __builtin_ctzll(mask) / 8;
            mask &= mask - 1;
        }
    }
#endif
    for (; j < n; ++j)
        if (row[j] != row[j - 1])
            out[count++] = j;
    out[count++] = n;
    return count;
}

}  // namespace

// Out of the anonymous namespace: the image rows' runs and their count
// read the bounds through the memo.
// RowRunBounds of a row, taken from the memo when the row's pixels equal
// the last row's.
int MemoRowRunBounds(const unsigned char* row, int n, RowRunBoundsMemo& memo)
{
    if (memo.Holds(row, n))
        return memo.count;
    memo.Keep(row, n);
    if (n > RecentRowBounds::kMostPixels) {
        memo.count = RowRunBounds(row, n, memo.bounds, memo.twoValued);
        return memo.count;
    }
    // Else from the rows the thread cut lately, as the walk would give them.
    RecentRowBounds& recent = PerThread<RecentRowBounds>();
    const std::uint64_t hash = RecentRowBounds::HashOf(row, n);
    if (const RecentRowBounds::Row* kept = recent.Find(row, n, hash)) {
        SizeBoundsFor(memo.bounds, n);
        std::copy(kept->bounds.begin(), kept->bounds.end(), memo.bounds.begin());
        memo.twoValued = kept->twoValued;
        memo.count = static_cast<int>(kept->bounds.size());
        return memo.count;
    }
    memo.count = RowRunBounds(row, n, memo.bounds, memo.twoValued);
    recent.Keep(row, n, hash, memo.bounds.data(), memo.count, memo.twoValued);
    return memo.count;
}

}  // namespace kjq
}  // namespace veltrosan
