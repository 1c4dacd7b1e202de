#include "sampling/MXDiamondCounts.h"

#include <algorithm>
#include <cstdlib>

namespace veltrosan {
namespace kjq {

// Half widths of the scoring diamond's rows, top to bottom.
std::vector<int> diamondSpans(int halfC, int halfD)
{
    std::vector<int> spans;
    spans.reserve(static_cast<std::size_t>(2 * halfD + 1));
    for (int dy = -halfD; dy <= halfD; ++dy)
        spans.push_back(halfD == 0 ? halfC : halfC * (halfD - std::abs(dy)) / halfD);
    return spans;
}

// Adds the dark pixels of one diamond row, span to either side, to the
// counts of columns [from, to). The counts and the running dark counts
// never overlap; told so, the compiler drops the overlap tests it would
// make before every row.
// Byte counts read byte running counts, both kept modulo 256: the
// differences and sums come out whole as the diamond has under 256 pixels.
template <typename Count, typename Prefix>
void addDiamondRow(Count* __restrict counts, const Prefix* __restrict prefix, int span, int from, int to)
{
    for (int lx = from; lx < to; ++lx)
        counts[lx] = static_cast<Count>(counts[lx] + static_cast<Prefix>(prefix[lx + span + 1] - prefix[lx - span]));
}

// Adds two diamond rows at once, each read as addDiamondRow reads it: the
// counts are loaded and stored once for the two.
template <typename Count, typename Prefix>
void addDiamondRows(Count* __restrict counts, const Prefix* __restrict first, int firstSpan,
                    const Prefix* __restrict second, int secondSpan, int from, int to)
{
    for (int lx = from; lx < to; ++lx)
        counts[lx] = static_cast<Count>(counts[lx] +
                                        static_cast<Prefix>(first[lx + firstSpan + 1] - first[lx - firstSpan]) +
                                        static_cast<Prefix>(second[lx + secondSpan + 1] - second[lx - secondSpan]));
}

// The two widths of counts the location keeps.
template void addDiamondRow(unsigned char* __restrict, const unsigned char* __restrict, int, int, int);
template void addDiamondRow(std::int16_t* __restrict, const std::uint16_t* __restrict, int, int, int);
template void addDiamondRows(unsigned char* __restrict, const unsigned char* __restrict, int,
                             const unsigned char* __restrict, int, int, int);
template void addDiamondRows(std::int16_t* __restrict, const std::uint16_t* __restrict, int,
                             const std::uint16_t* __restrict, int, int, int);

#if KIT_AVX2_TARGET

namespace {

// The counts of a row of diamonds, columns [from, to), from + 16 <= to:
// sixteen columns a vector that sums all the diamond's rows before it is
// stored, the rest of the row as its last sixteen (the counts written twice
// get the same values). Diamond row k adds the running dark counts at
// ends[2k] + down less those at ends[2k + 1] + down: the ends are laid once
// and each row of diamonds moves them all down by one offset.
__attribute__((target("avx2"))) inline void diamondRowAvx2(std::int16_t* out, const std::uint16_t* const* ends,
                                                           std::ptrdiff_t down, int rows, int from, int to)
{
    for (int lx = from;; lx = std::min(lx + 16, to - 16)) {
        __m256i sum = _mm256_setzero_si256();
        const std::ptrdiff_t at = down + lx;
        for (int k = 0; k < rows; ++k) {
            const __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ends[2 * k] + at));
            const __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ends[2 * k + 1] + at));
            sum = _mm256_add_epi16(sum, _mm256_sub_epi16(right, left));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + lx), sum);
        if (lx + 16 >= to)
            return;
    }
}

// diamondRowAvx2 for byte counts from byte running counts, from + 32 <= to:
// thirty-two columns a vector, all sums modulo 256. Four vectors at a time
// while the row holds them: each diamond row's ends are then read once for
// the four, and its loop steps once.
__attribute__((target("avx2"))) inline void diamondRowAvx2(unsigned char* out, const unsigned char* const* ends,
                                                           std::ptrdiff_t down, int rows, int from, int to)
{
    int lx = from;
    for (; lx + 128 <= to; lx += 128) {
        __m256i sums[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                           _mm256_setzero_si256()};
        const std::ptrdiff_t at = down + lx;
        for (int k = 0; k < rows; ++k) {
            const __m256i* right = reinterpret_cast<const __m256i*>(ends[2 * k] + at);
            const __m256i* left = reinterpret_cast<const __m256i*>(ends[2 * k + 1] + at);
            for (int v = 0; v < 4; ++v)
                sums[v] = _mm256_add_epi8(sums[v],
                                          _mm256_sub_epi8(_mm256_loadu_si256(right + v), _mm256_loadu_si256(left + v)));
        }
        for (int v = 0; v < 4; ++v)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + lx) + v, sums[v]);
    }
    if (lx >= to)
        return;
    for (lx = std::min(lx, to - 32);; lx = std::min(lx + 32, to - 32)) {
        __m256i sum = _mm256_setzero_si256();
        const std::ptrdiff_t at = down + lx;
        for (int k = 0; k < rows; ++k) {
            const __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ends[2 * k] + at));
            const __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ends[2 * k + 1] + at));
            sum = _mm256_add_epi8(sum, _mm256_sub_epi8(right, left));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + lx), sum);
        if (lx + 32 >= to)
            return;
    }
}

}  // namespace

// The rows [first, last) of diamond counts, width cells apart, in one
// call: row ly's columns [max(lo, from[ly]), min(hi, to[ly])), none where
// that is empty, by diamondRowAvx2 with ends laid for row first and moved
// down by stride a row. Rows under a vector wide add the same differences
// one column at a time.
template <typename Count, typename Prefix>
__attribute__((target("avx2"))) void diamondRowsAvx2(Count* counts, std::ptrdiff_t width, const Prefix* const* ends,
                                                     std::ptrdiff_t stride, int rows, int first, int last,
                                                     const int* from, const int* to, int lo, int hi)
{
    constexpr int kVector = 32 / static_cast<int>(sizeof(Count));
    for (int ly = first; ly < last; ++ly) {
        const int x0 = std::max(lo, from[ly]);
        const int x1 = std::min(hi, to[ly]);
        if (x0 >= x1)
            continue;
        Count* out = counts + ly * width;
        const std::ptrdiff_t down = static_cast<std::ptrdiff_t>(ly - first) * stride;
        if (x1 - x0 >= kVector) {
            diamondRowAvx2(out, ends, down, rows, x0, x1);
            continue;
        }
        for (int lx = x0; lx < x1; ++lx) {
            int sum = 0;
            for (int k = 0; k < rows; ++k)
                sum += static_cast<Prefix>(ends[2 * k][down + lx] - ends[2 * k + 1][down + lx]);
            out[lx] = static_cast<Count>(sum);
        }
    }
}

template void diamondRowsAvx2(unsigned char*, std::ptrdiff_t, const unsigned char* const*, std::ptrdiff_t, int, int,
                              int, const int*, const int*, int, int);
template void diamondRowsAvx2(std::int16_t*, std::ptrdiff_t, const std::uint16_t* const*, std::ptrdiff_t, int, int,
                              int, const int*, const int*, int, int);

namespace {

// The running dark counts of the sixteen pixels from row on, above carry
// (each lane the count before them), stored from out on: the count after
// them returned in each lane. Each half counts on its own, then the low
// half's last count is added to the high half and carry to both.
__attribute__((target("avx2"))) inline __m256i darkCounts16(const unsigned char* row, __m256i carry,
                                                            std::uint16_t* out)
{
    const __m128i full = _mm_set1_epi8(static_cast<char>(255));
    const __m256i one = _mm256_set1_epi16(1);
    const __m128i dark = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)), full);
    __m256i v = _mm256_and_si256(_mm256_cvtepi8_epi16(dark), one);
    v = _mm256_add_epi16(v, _mm256_slli_si256(v, 2));
    v = _mm256_add_epi16(v, _mm256_slli_si256(v, 4));
    v = _mm256_add_epi16(v, _mm256_slli_si256(v, 8));
    const __m256i halfLast = _mm256_shufflehi_epi16(v, 0xFF);
    const __m256i lows = _mm256_unpackhi_epi64(halfLast, halfLast);
    v = _mm256_add_epi16(_mm256_add_epi16(v, _mm256_permute2x128_si256(lows, lows, 0x08)), carry);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
    const __m256i rowLast = _mm256_shufflehi_epi16(v, 0xFF);
    const __m256i highs = _mm256_unpackhi_epi64(rowLast, rowLast);
    return _mm256_permute2x128_si256(highs, highs, 0x11);
}

}  // namespace

// darkCountsOf32 for rows pixel rows from row on, step bytes apart, each
// with the rest of its n pixels one at a time: the running counts of each
// row from prefix on, stride apart, prefix[0] 0.
__attribute__((target("avx2"))) void darkCountRowsOf32(const unsigned char* row, std::ptrdiff_t step,
                                                       unsigned char* prefix, std::ptrdiff_t stride, int rows, int n)
{
    for (int y = 0; y < rows; ++y, row += step, prefix += stride) {
        prefix[0] = 0;
        int x = darkCountsOf32(row, n, prefix);
        unsigned dark = prefix[x];
        for (; x < n; ++x) {
            dark += row[x] == 255 ? 1u : 0u;
            prefix[x + 1] = static_cast<unsigned char>(dark);
        }
    }
}

// The running dark counts of a row of n pixels, prefix[x + 1] for each
// column x, sixteen at a time; prefix[0] is 0. A row of sixteen or more
// counts its rest as its last sixteen, from the count before them: the
// counts written twice get the same values. The column reached returned.
__attribute__((target("avx2"))) int darkCountsOf16(const unsigned char* row, int n, std::uint16_t* prefix)
{
    __m256i carry = _mm256_setzero_si256();
    int x = 0;
    for (; x + 16 <= n; x += 16)
        carry = darkCounts16(row + x, carry, prefix + x + 1);
    if (x < n && n >= 16) {
        darkCounts16(row + n - 16, _mm256_set1_epi16(static_cast<short>(prefix[n - 16])), prefix + n - 15);
        x = n;
    }
    return x;
}
#endif

}  // namespace kjq
}  // namespace veltrosan
