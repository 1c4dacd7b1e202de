#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/VT_BinaryImageProbeLine.h"

namespace veltrosan {
namespace kjq {

#if defined(__SSE2__)
namespace fourruns {

using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;

// A run record is eleven ints, stored as three blocks of four.
static_assert(sizeof(SegmentInfo) == 11 * sizeof(int) && offsetof(SegmentInfo, normalizedStart) == 16 &&
                  offsetof(SegmentInfo, endPosition) == 32 && offsetof(SegmentInfo, endPixel) == 36,
              "run records laid out as the blocks stored");

// Four lanes of four fields each into four fields of each lane: a's lanes
// become a's first field, b's the second, and so on.
inline void Transpose(__m128i& a, __m128i& b, __m128i& c, __m128i& d)
{
    const __m128i ab0 = _mm_unpacklo_epi32(a, b);
    const __m128i ab1 = _mm_unpackhi_epi32(a, b);
    const __m128i cd0 = _mm_unpacklo_epi32(c, d);
    const __m128i cd1 = _mm_unpackhi_epi32(c, d);
    a = _mm_unpacklo_epi64(ab0, cd0);
    b = _mm_unpackhi_epi64(ab0, cd0);
    c = _mm_unpacklo_epi64(ab1, cd1);
    d = _mm_unpackhi_epi64(ab1, cd1);
}

inline void Store(SegmentInfo& run, int block, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(reinterpret_cast<int*>(&run) + 4 * block), v);
}

inline __m128i Reversed(__m128i v)
{
    return _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
}

}  // namespace fourruns

// The runs of a row of n pixels, the ones CutRowRunsAt writes, four at a
// time from the first while a run is left after them: returns the first run
// not written. The runs lie between the bounds at of the row's pixels from
// left, the leftmost in column leftX of image row y; the line walks them
// rightwards or the other way. normalise writes four runs' normalised
// fields at once. A record's last block runs one int into the next record,
// written after it.
template <bool Rightwards, typename Normalise>
int CutFourRunsAt(const int* at, int m, int n, int leftX, int y, const unsigned char* left,
                  VT_BinaryImageProbeLine::SegmentInfo* out, Normalise& normalise)
{
    using namespace fourruns;
    const __m128i ys = _mm_set1_epi32(y);
    const __m128i lefts = _mm_set1_epi32(leftX);
    const __m128i ones = _mm_set1_epi32(1);
    const __m128i fours = _mm_set1_epi32(4);
    __m128i index = _mm_setr_epi32(0, 1, 2, 3);
    int k = 0;
    for (; k + 4 <= m; k += 4) {
        // The image's runs i of the line's k..k + 3, and their colours.
        const int i = Rightwards ? k : m - k - 3;
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i + 1));
        const __m128i from = Rightwards ? low : Reversed(low);
        const __m128i past = Rightwards ? high : Reversed(high);
        const int step = Rightwards ? 1 : -1;
        const int first = Rightwards ? i : i + 3;
        __m128i colour = _mm_setr_epi32(left[at[first]], left[at[first + step]], left[at[first + 2 * step]],
                                        left[at[first + 3 * step]]);
        __m128i length = _mm_sub_epi32(past, from);
        // Positions from the line's start; the first pixel walked and the last.
        __m128i start = Rightwards ? from : _mm_sub_epi32(_mm_set1_epi32(n), past);
        __m128i end = _mm_add_epi32(start, _mm_sub_epi32(length, ones));
        const __m128i firstX = _mm_add_epi32(lefts, Rightwards ? from : _mm_sub_epi32(past, ones));
        const __m128i lastX = _mm_add_epi32(lefts, Rightwards ? _mm_sub_epi32(past, ones) : from);
        __m128i normalisedLength;
        __m128i normalisedStart;
        normalise.Four(length, normalisedLength, normalisedStart);

        __m128i block0a = index, block0b = length, block0c = normalisedLength, block0d = start;
        Transpose(block0a, block0b, block0c, block0d);
        __m128i block1a = normalisedStart, block1b = firstX, block1c = ys, block1d = colour;
        Transpose(block1a, block1b, block1c, block1d);
        // The last block's third field is y, its fourth the next record's.
        const __m128i ends0 = _mm_unpacklo_epi32(end, lastX);
        const __m128i ends1 = _mm_unpackhi_epi32(end, lastX);
        SegmentInfo* runs = out + k;
        Store(runs[0], 0, block0a);
        Store(runs[0], 1, block1a);
        Store(runs[0], 2, _mm_unpacklo_epi64(ends0, ys));
        Store(runs[1], 0, block0b);
        Store(runs[1], 1, block1b);
        Store(runs[1], 2, _mm_unpackhi_epi64(ends0, ys));
        Store(runs[2], 0, block0c);
        Store(runs[2], 1, block1c);
        Store(runs[2], 2, _mm_unpacklo_epi64(ends1, ys));
        Store(runs[3], 0, block0d);
        Store(runs[3], 1, block1d);
        Store(runs[3], 2, _mm_unpackhi_epi64(ends1, ys));
        index = _mm_add_epi32(index, fours);
    }
    return k;
}
#endif

}  // namespace kjq
}  // namespace veltrosan
