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

// The byte running dark counts of a row of n pixels, thirty-two at a time:
// the column reached returned.
__attribute__((target("avx2"))) int darkCountsOf32(const unsigned char* row, int n, unsigned char* prefix);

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
