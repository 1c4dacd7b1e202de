#include "sampling/MXDarkColumns.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/Avx2Usable.h"

namespace veltrosan {
namespace kjq {

namespace {

#if KIT_AVX2_TARGET
// The dark (255) pixels of thirty-two columns from p over rows rows (at
// most 255), step bytes apart, counted in byte lanes in column order.
__attribute__((target("avx2"), always_inline)) inline __m256i darkBytesOf32(const unsigned char* p, std::size_t step,
                                                                           int rows)
{
    const __m256i dark = _mm256_set1_epi8(-1);
    __m256i count = _mm256_setzero_si256();
    for (int y = 0; y < rows; ++y, p += step) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        count = _mm256_sub_epi8(count, _mm256_cmpeq_epi8(v, dark));
    }
    return _mm256_permute4x64_epi64(count, 0xD8);
}

// Adds the dark (255) pixels of rows [from, to) of n columns, to - from at
// most 255, to their 16-bit counts thirty-two columns at a time while
// thirty-two are left: the column it reaches.
__attribute__((target("avx2"))) int columnDarkOf32(const unsigned char* first, std::size_t step, int rows, int n,
                                                 std::uint16_t* column)
{
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 32 <= n; x += 32) {
        // Each half widened to sixteen bits.
        const __m256i count = darkBytesOf32(first + x, step, rows);
        __m256i* lo = reinterpret_cast<__m256i*>(column + x);
        __m256i* hi = reinterpret_cast<__m256i*>(column + x + 16);
        _mm256_storeu_si256(lo, _mm256_add_epi16(_mm256_loadu_si256(lo), _mm256_unpacklo_epi8(count, zero)));
        _mm256_storeu_si256(hi, _mm256_add_epi16(_mm256_loadu_si256(hi), _mm256_unpackhi_epi8(count, zero)));
    }
    return x;
}

// The sums left of columns c + 1 (left[c + 1]) of n column counts, eight
// at a time while eight are left, left[0] being 0: the column it reaches.
// Each half adds the lanes below it, then the high half the low half's
// last sum and both the sum left of the eight.
__attribute__((target("avx2"))) int darkLeftOf8(const std::uint16_t* column, int n, int* left)
{
    const __m256i lowLast = _mm256_setr_epi32(0, 0, 0, 0, 3, 3, 3, 3);
    const __m256i last = _mm256_set1_epi32(7);
    const __m256i lowHalf = _mm256_setr_epi32(0, 0, 0, 0, -1, -1, -1, -1);
    __m256i carry = _mm256_setzero_si256();
    int c = 0;
    for (; c + 8 <= n; c += 8) {
        __m256i v = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(column + c)));
        v = _mm256_add_epi32(v, _mm256_slli_si256(v, 4));
        v = _mm256_add_epi32(v, _mm256_slli_si256(v, 8));
        v = _mm256_add_epi32(v, _mm256_and_si256(_mm256_permutevar8x32_epi32(v, lowLast), lowHalf));
        v = _mm256_add_epi32(v, carry);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(left + c + 1), v);
        carry = _mm256_permutevar8x32_epi32(v, last);
    }
    return c;
}
#endif

#if KIT_AVX2_TARGET
// The sixteen 16-bit lanes of v summed from the first: each half adds the
// lanes below it, then the high half the low half's last sum.
__attribute__((target("avx2"))) inline __m256i runningSums16(__m256i v)
{
    v = _mm256_add_epi16(v, _mm256_slli_si256(v, 2));
    v = _mm256_add_epi16(v, _mm256_slli_si256(v, 4));
    v = _mm256_add_epi16(v, _mm256_slli_si256(v, 8));
    const __m256i last = _mm256_unpackhi_epi64(_mm256_shufflehi_epi16(v, 0xFF), _mm256_shufflehi_epi16(v, 0xFF));
    return _mm256_add_epi16(v, _mm256_permute2x128_si256(last, last, 0x08));
}

// The last 16-bit lane of v in every lane.
__attribute__((target("avx2"))) inline __m256i lastLane16(__m256i v)
{
    const __m256i high = _mm256_shufflehi_epi16(v, 0xFF);
    const __m256i last = _mm256_unpackhi_epi64(high, high);
    return _mm256_permute2x128_si256(last, last, 0x11);
}
#endif

}  // namespace

#if KIT_AVX2_TARGET
// Declared in MXDarkColumns.h: calBits counts a band's cells from these sums.
// darkLeftOfColumns' sums in 16 bits, for rows of n columns, n at least
// thirty-two, and rows * n under 65536, rows at most 255: the dark pixels
// of thirty-two columns counted in byte lanes and summed left to right in
// one pass, each block from the sum left of it, carried in a register.
// The row's last thirty-two columns are one block as well, from the sum
// stored left of them: the sums of the columns they share with the block
// before are made again the same.
__attribute__((target("avx2"))) void darkLeft16Avx2(const unsigned char* first, std::size_t step, int rows, int n,
                                                    std::uint16_t* left)
{
    const __m256i zero = _mm256_setzero_si256();
    left[0] = 0;
    __m256i carry = zero;
    for (int x = 0;;) {
        // Each half widened to sixteen bits.
        const __m256i count = darkBytesOf32(first + x, step, rows);
        const __m256i low = _mm256_add_epi16(runningSums16(_mm256_unpacklo_epi8(count, zero)), carry);
        const __m256i high = _mm256_add_epi16(runningSums16(_mm256_unpackhi_epi8(count, zero)), lastLane16(low));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(left + x + 1), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(left + x + 17), high);
        if (x == n - 32)
            break;
        if (x + 64 <= n) {
            carry = lastLane16(high);
            x += 32;
        } else {
            x = n - 32;
            carry = _mm256_set1_epi16(static_cast<short>(left[x]));
        }
    }
}
#endif

// The dark (255) pixels of rows [y0, y1) of m (fewer than 65536): per
// column in counts, left of each column in left (m.cols + 1 sums). Up to
// 255 rows are counted in byte lanes, sixteen columns at a time (thirty-two
// with AVX2), before they join the 16-bit counts.
void darkLeftOfColumns(const cv::Mat& m, int y0, int y1, std::vector<std::uint16_t>& counts, std::vector<int>& left)
{
    const int n = m.cols;
    const std::size_t step = m.step[0];
    std::fill(counts.begin(), counts.end(), std::uint16_t(0));
    std::uint16_t* column = counts.data();
#if KIT_AVX2_TARGET
    const bool avx2 = Avx2Usable();
#endif
    for (int from = y0; from < y1; from += 255) {
        const int to = std::min(y1, from + 255);
        int x = 0;
#if KIT_AVX2_TARGET
        if (avx2)
            x = columnDarkOf32(m.ptr<unsigned char>(from), step, to - from, n, column);
#endif
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i dark = _mm_set1_epi8(-1);
        // Adds the counts of the sixteen columns from at on, in the lanes keep sets.
        const auto add = [&](int at, __m128i keep) {
            __m128i count = zero;
            const unsigned char* p = m.ptr<unsigned char>(from) + at;
            for (int y = from; y < to; ++y, p += step) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                count = _mm_sub_epi8(count, _mm_cmpeq_epi8(v, dark));
            }
            count = _mm_and_si128(count, keep);
            __m128i* lo = reinterpret_cast<__m128i*>(column + at);
            __m128i* hi = reinterpret_cast<__m128i*>(column + at + 8);
            _mm_storeu_si128(lo, _mm_add_epi16(_mm_loadu_si128(lo), _mm_unpacklo_epi8(count, zero)));
            _mm_storeu_si128(hi, _mm_add_epi16(_mm_loadu_si128(hi), _mm_unpackhi_epi8(count, zero)));
        };
        for (; x + 16 <= n; x += 16)
            add(x, dark);
        // The rest of a row of sixteen columns or more as its last sixteen,
        // less the lanes already counted.
        if (x < n && n >= 16) {
            const int last = n - 16;
            const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
            add(last, _mm_cmpgt_epi8(lanes, _mm_set1_epi8(static_cast<char>(x - last - 1))));
            x = n;
        }
#endif
        for (int y = from; y < to; ++y) {
            const unsigned char* row = m.ptr<unsigned char>(y);
            for (int c = x; c < n; ++c)
                column[c] = static_cast<std::uint16_t>(column[c] + (row[c] == 255 ? 1 : 0));
        }
    }
    left[0] = 0;
    int c = 0;
#if KIT_AVX2_TARGET
    if (avx2)
        c = darkLeftOf8(column, n, left.data());
#endif
#if defined(__SSE2__)
    // Four sums at a time: each lane adds the lanes below it, then the sum
    // left of the four.
    __m128i carry = _mm_set1_epi32(left[static_cast<std::size_t>(c)]);
    for (; c + 4 <= n; c += 4) {
        const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(column + c));
        __m128i v = _mm_unpacklo_epi16(four, _mm_setzero_si128());
        v = _mm_add_epi32(v, _mm_slli_si128(v, 4));
        v = _mm_add_epi32(v, _mm_slli_si128(v, 8));
        v = _mm_add_epi32(v, carry);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(left.data() + c + 1), v);
        carry = _mm_shuffle_epi32(v, 0xFF);
    }
#endif
    for (; c < n; ++c)
        left[static_cast<std::size_t>(c) + 1] = left[static_cast<std::size_t>(c)] + column[c];
}

}  // namespace kjq
}  // namespace veltrosan
