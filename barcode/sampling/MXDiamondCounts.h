#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ostrune/Avx2Target.h"

namespace veltrosan {
namespace kjq {

// The dark pixels of the MaxiCode location's scoring diamonds, counted from
// running dark counts of the pixel rows: the diamonds round the candidates
// of a location are counted up front, a row of them at a time.

// Half widths of the scoring diamond's rows, top to bottom.
std::vector<int> diamondSpans(int halfC, int halfD);

// One diamond row, span to either side, added to the counts of columns
// [from, to); byte counts read byte running counts, both modulo 256.
template <typename Count, typename Prefix>
void addDiamondRow(Count* __restrict counts, const Prefix* __restrict prefix, int span, int from, int to);

// Two diamond rows added at once, each as addDiamondRow adds it.
template <typename Count, typename Prefix>
void addDiamondRows(Count* __restrict counts, const Prefix* __restrict first, int firstSpan,
                    const Prefix* __restrict second, int secondSpan, int from, int to);

#if KIT_AVX2_TARGET
// The rows [first, last) of diamond counts, width cells apart, row ly's
// columns [max(lo, from[ly]), min(hi, to[ly])), from ends laid for row
// first and moved down by stride a row.
template <typename Count, typename Prefix>
__attribute__((target("avx2"))) void diamondRowsAvx2(Count* counts, std::ptrdiff_t width, const Prefix* const* ends,
                                                     std::ptrdiff_t stride, int rows, int first, int last,
                                                     const int* from, const int* to, int lo, int hi);

// Inline, as they were beside darkCountRowsOf32, which runs them a row at a time.

// darkCounts16 for thirty-two pixels, the counts kept modulo 256 in bytes.
__attribute__((target("avx2"))) inline __m256i darkCounts32(const unsigned char* row, __m256i carry,
                                                            unsigned char* out)
{
    const __m256i full = _mm256_set1_epi8(static_cast<char>(255));
    const __m256i last = _mm256_set1_epi8(15);
    __m256i v = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row)), full),
                                 _mm256_set1_epi8(1));
    v = _mm256_add_epi8(v, _mm256_slli_si256(v, 1));
    v = _mm256_add_epi8(v, _mm256_slli_si256(v, 2));
    v = _mm256_add_epi8(v, _mm256_slli_si256(v, 4));
    v = _mm256_add_epi8(v, _mm256_slli_si256(v, 8));
    const __m256i lows = _mm256_shuffle_epi8(v, last);
    v = _mm256_add_epi8(_mm256_add_epi8(v, _mm256_permute2x128_si256(lows, lows, 0x08)), carry);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
    const __m256i highs = _mm256_shuffle_epi8(v, last);
    return _mm256_permute2x128_si256(highs, highs, 0x11);
}

// darkCountsOf16 for byte counts, thirty-two at a time.
__attribute__((target("avx2"))) inline int darkCountsOf32(const unsigned char* row, int n, unsigned char* prefix)
{
    __m256i carry = _mm256_setzero_si256();
    int x = 0;
    for (; x + 32 <= n; x += 32)
        carry = darkCounts32(row + x, carry, prefix + x + 1);
    if (x < n && n >= 32) {
        darkCounts32(row + n - 32, _mm256_set1_epi8(static_cast<char>(prefix[n - 32])), prefix + n - 31);
        x = n;
    }
    return x;
}

// The byte running dark counts of rows pixel rows, step bytes apart, each
// from prefix on, stride apart.
__attribute__((target("avx2"))) void darkCountRowsOf32(const unsigned char* row, std::ptrdiff_t step,
                                                       unsigned char* prefix, std::ptrdiff_t stride, int rows, int n);

// The 16-bit running dark counts of a row of n pixels, sixteen at a time:
// the column reached returned.
__attribute__((target("avx2"))) int darkCountsOf16(const unsigned char* row, int n, std::uint16_t* prefix);
#endif

}  // namespace kjq
}  // namespace veltrosan
