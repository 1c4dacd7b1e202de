#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/VT_BinaryImageProbeLine.h"
#include "falvex/Avx2Usable.h"
#include "oned/ScaledLengths.h"

namespace veltrosan {
namespace kjq {

#if defined(__SSE2__)
namespace wideruns {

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

// A run's record from its three blocks of four ints.
inline void StoreRecord(SegmentInfo& run, __m128i block0, __m128i block1, __m128i block2)
{
    Store(run, 0, block0);
    Store(run, 1, block1);
    Store(run, 2, block2);
}

// The records of four runs from their fields, a run a lane; endY is one
// row, the same in every lane, as a record's last block takes it from two.
// A record's last block runs one int into the next record, written after
// it.
inline void StoreFourRuns(SegmentInfo* runs, __m128i index, __m128i length, __m128i normalisedLength, __m128i start,
                          __m128i normalisedStart, __m128i startX, __m128i startY, __m128i colour, __m128i end,
                          __m128i endX, __m128i endY)
{
    Transpose(index, length, normalisedLength, start);
    Transpose(normalisedStart, startX, startY, colour);
    const __m128i ends0 = _mm_unpacklo_epi32(end, endX);
    const __m128i ends1 = _mm_unpackhi_epi32(end, endX);
    StoreRecord(runs[0], index, normalisedStart, _mm_unpacklo_epi64(ends0, endY));
    StoreRecord(runs[1], length, startX, _mm_unpackhi_epi64(ends0, endY));
    StoreRecord(runs[2], normalisedLength, startY, _mm_unpacklo_epi64(ends1, endY));
    StoreRecord(runs[3], start, colour, _mm_unpackhi_epi64(ends1, endY));
}

}  // namespace wideruns

// The runs 0..m of a row of n pixels, the ones CutRowRunsAt writes, four
// at a time from run k while a run is left after them: returns the first
// run not written. The runs lie between the bounds at of the row's pixels
// from left, the leftmost in column leftX of image row y; the line walks
// them rightwards or the other way. firstColour, unless negative, is the
// colour of the line's first run, 0 or 255, the runs' colours alternating
// from it; else each run's is read. normalise writes four runs' normalised
// fields at once. A record's last block runs one int into the next record,
// written after it.
template <bool Rightwards, typename Normalise>
int CutFourRunsAt(int k, const int* at, int m, int n, int leftX, int y, const unsigned char* left, int firstColour,
                  VT_BinaryImageProbeLine::SegmentInfo* out, Normalise& normalise)
{
    using namespace wideruns;
    const __m128i ys = _mm_set1_epi32(y);
    const __m128i lefts = _mm_set1_epi32(leftX);
    const __m128i ones = _mm_set1_epi32(1);
    const __m128i fours = _mm_set1_epi32(4);
    // Steps of four keep each lane's parity.
    const int even = k % 2 == 0 ? firstColour : 255 - firstColour;
    const __m128i alternating = _mm_setr_epi32(even, 255 - even, even, 255 - even);
    __m128i index = _mm_add_epi32(_mm_set1_epi32(k), _mm_setr_epi32(0, 1, 2, 3));
    for (; k + 4 <= m; k += 4) {
        // The image's runs i of the line's k..k + 3, and their colours.
        const int i = Rightwards ? k : m - k - 3;
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i + 1));
        const __m128i from = Rightwards ? low : Reversed(low);
        const __m128i past = Rightwards ? high : Reversed(high);
        const int step = Rightwards ? 1 : -1;
        const int first = Rightwards ? i : i + 3;
        const __m128i colour = firstColour >= 0
                                   ? alternating
                                   : _mm_setr_epi32(left[at[first]], left[at[first + step]],
                                                    left[at[first + 2 * step]], left[at[first + 3 * step]]);
        __m128i length = _mm_sub_epi32(past, from);
        // Positions from the line's start; the first pixel walked and the last.
        __m128i start = Rightwards ? from : _mm_sub_epi32(_mm_set1_epi32(n), past);
        __m128i end = _mm_add_epi32(start, _mm_sub_epi32(length, ones));
        const __m128i firstX = _mm_add_epi32(lefts, Rightwards ? from : _mm_sub_epi32(past, ones));
        const __m128i lastX = _mm_add_epi32(lefts, Rightwards ? _mm_sub_epi32(past, ones) : from);
        __m128i normalisedLength;
        __m128i normalisedStart;
        normalise.Four(length, normalisedLength, normalisedStart);

        StoreFourRuns(out + k, index, length, normalisedLength, start, normalisedStart, firstX, ys, colour, end, lastX,
                      ys);
        index = _mm_add_epi32(index, fours);
    }
    return k;
}
#endif

#if KIT_AVX2_TARGET
namespace wideruns {

__attribute__((target("avx2"))) inline void Transpose(__m256i& a, __m256i& b, __m256i& c, __m256i& d)
{
    const __m256i ab0 = _mm256_unpacklo_epi32(a, b);
    const __m256i ab1 = _mm256_unpackhi_epi32(a, b);
    const __m256i cd0 = _mm256_unpacklo_epi32(c, d);
    const __m256i cd1 = _mm256_unpackhi_epi32(c, d);
    a = _mm256_unpacklo_epi64(ab0, cd0);
    b = _mm256_unpackhi_epi64(ab0, cd0);
    c = _mm256_unpacklo_epi64(ab1, cd1);
    d = _mm256_unpackhi_epi64(ab1, cd1);
}

// The lengths of four runs from the first, inserted lane by lane: built
// as a whole, the vector goes through the stack.
__attribute__((target("avx2"))) inline __m128i FourLengths(const SegmentInfo* runs)
{
    __m128i v = _mm_cvtsi32_si128(runs[0].length);
    v = _mm_insert_epi32(v, runs[1].length, 1);
    v = _mm_insert_epi32(v, runs[2].length, 2);
    return _mm_insert_epi32(v, runs[3].length, 3);
}

// A run's record from the low halves of its blocks, or from the high ones.
template <int Half>
__attribute__((target("avx2"))) inline void StoreRecord(SegmentInfo& run, __m256i block0, __m256i block1,
                                                       __m256i block2)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(&run),
                        _mm256_permute2x128_si256(block0, block1, 0x20 + 0x11 * Half));
    Store(run, 2, Half == 0 ? _mm256_castsi256_si128(block2) : _mm256_extracti128_si256(block2, 1));
}

// StoreFourRuns of eight runs.
__attribute__((target("avx2"))) inline void StoreEightRuns(SegmentInfo* runs, __m256i index, __m256i length,
                                                          __m256i normalisedLength, __m256i start,
                                                          __m256i normalisedStart, __m256i startX, __m256i startY,
                                                          __m256i colour, __m256i end, __m256i endX, __m256i endY)
{
    Transpose(index, length, normalisedLength, start);
    Transpose(normalisedStart, startX, startY, colour);
    const __m256i ends0 = _mm256_unpacklo_epi32(end, endX);
    const __m256i ends1 = _mm256_unpackhi_epi32(end, endX);
    const __m256i block2a = _mm256_unpacklo_epi64(ends0, endY), block2b = _mm256_unpackhi_epi64(ends0, endY);
    const __m256i block2c = _mm256_unpacklo_epi64(ends1, endY), block2d = _mm256_unpackhi_epi64(ends1, endY);
    // Runs in order, so that each record's last block is written before
    // the next record's first.
    StoreRecord<0>(runs[0], index, normalisedStart, block2a);
    StoreRecord<0>(runs[1], length, startX, block2b);
    StoreRecord<0>(runs[2], normalisedLength, startY, block2c);
    StoreRecord<0>(runs[3], start, colour, block2d);
    StoreRecord<1>(runs[4], index, normalisedStart, block2a);
    StoreRecord<1>(runs[5], length, startX, block2b);
    StoreRecord<1>(runs[6], normalisedLength, startY, block2c);
    StoreRecord<1>(runs[7], start, colour, block2d);
}

}  // namespace wideruns

// CutFourRunsAt eight at a time, from the first run, with AVX2: each lane
// of a vector's halves does what a lane of four does.
template <bool Rightwards, typename Normalise>
__attribute__((target("avx2"))) int CutEightRunsAt(const int* at, int m, int n, int leftX, int y,
                                                   const unsigned char* left, int firstColour,
                                                   VT_BinaryImageProbeLine::SegmentInfo* out, Normalise& normalise)
{
    using namespace wideruns;
    const __m256i ys = _mm256_set1_epi32(y);
    const __m256i lefts = _mm256_set1_epi32(leftX);
    const __m256i ones = _mm256_set1_epi32(1);
    const __m256i eights = _mm256_set1_epi32(8);
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const int odd = 255 - firstColour;
    const __m256i alternating =
        _mm256_setr_epi32(firstColour, odd, firstColour, odd, firstColour, odd, firstColour, odd);
    __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int k = 0;
    for (; k + 8 <= m; k += 8) {
        const int i = Rightwards ? k : m - k - 7;
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + i));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + i + 1));
        const __m256i from = Rightwards ? low : _mm256_permutevar8x32_epi32(low, reverse);
        const __m256i past = Rightwards ? high : _mm256_permutevar8x32_epi32(high, reverse);
        const int step = Rightwards ? 1 : -1;
        const int first = Rightwards ? i : i + 7;
        const __m256i colour =
            firstColour >= 0
                ? alternating
                : _mm256_setr_epi32(left[at[first]], left[at[first + step]], left[at[first + 2 * step]],
                                    left[at[first + 3 * step]], left[at[first + 4 * step]],
                                    left[at[first + 5 * step]], left[at[first + 6 * step]],
                                    left[at[first + 7 * step]]);
        const __m256i length = _mm256_sub_epi32(past, from);
        const __m256i start = Rightwards ? from : _mm256_sub_epi32(_mm256_set1_epi32(n), past);
        const __m256i end = _mm256_add_epi32(start, _mm256_sub_epi32(length, ones));
        const __m256i firstX = _mm256_add_epi32(lefts, Rightwards ? from : _mm256_sub_epi32(past, ones));
        const __m256i lastX = _mm256_add_epi32(lefts, Rightwards ? _mm256_sub_epi32(past, ones) : from);
        __m256i normalisedLength;
        __m256i normalisedStart;
        normalise.Eight(length, normalisedLength, normalisedStart);

        StoreEightRuns(out + k, index, length, normalisedLength, start, normalisedStart, firstX, ys, colour, end, lastX,
                       ys);
        index = _mm256_add_epi32(index, eights);
    }
    return k;
}

// The positions and normalised fields of runs k..last, eight at a time
// while eight are left, each run starting where the one before it ends,
// the first at position: returns the first run not written, position
// moved to its start. A run's length and the three fields after it are
// written as one block of four.
template <typename Normalise>
__attribute__((target("avx2"))) int RenormaliseEightRuns(VT_BinaryImageProbeLine::SegmentInfo* runs, int k, int last,
                                                         int& position, Normalise& normalise)
{
    using namespace wideruns;
    static_assert(offsetof(SegmentInfo, normalizedLength) == offsetof(SegmentInfo, length) + 4 &&
                      offsetof(SegmentInfo, startPosition) == offsetof(SegmentInfo, length) + 8 &&
                      offsetof(SegmentInfo, normalizedStart) == offsetof(SegmentInfo, length) + 12,
                  "the length and the renormalised fields are contiguous");
    const auto block = [](SegmentInfo& run) { return reinterpret_cast<__m128i*>(&run.length); };
    const __m256i lastLane = _mm256_set1_epi32(7);
    __m256i next = _mm256_set1_epi32(position);
    for (; k + 7 <= last; k += 8) {
        SegmentInfo* const r = runs + k;
        __m256i length = _mm256_inserti128_si256(_mm256_castsi128_si256(FourLengths(r)), FourLengths(r + 4), 1);
        __m256i normalisedLength;
        __m256i normalisedStart;
        normalise.Eight(length, normalisedLength, normalisedStart);
        const __m256i through = _mm256_add_epi32(next, SumsThrough(length));
        __m256i start = _mm256_sub_epi32(through, length);
        next = _mm256_permutevar8x32_epi32(through, lastLane);
        // Lanes j and j + 4 of each hold the blocks of runs j and j + 4.
        Transpose(length, normalisedLength, start, normalisedStart);
        _mm_storeu_si128(block(r[0]), _mm256_castsi256_si128(length));
        _mm_storeu_si128(block(r[1]), _mm256_castsi256_si128(normalisedLength));
        _mm_storeu_si128(block(r[2]), _mm256_castsi256_si128(start));
        _mm_storeu_si128(block(r[3]), _mm256_castsi256_si128(normalisedStart));
        _mm_storeu_si128(block(r[4]), _mm256_extracti128_si256(length, 1));
        _mm_storeu_si128(block(r[5]), _mm256_extracti128_si256(normalisedLength, 1));
        _mm_storeu_si128(block(r[6]), _mm256_extracti128_si256(start, 1));
        _mm_storeu_si128(block(r[7]), _mm256_extracti128_si256(normalisedStart, 1));
    }
    position = _mm256_cvtsi256_si32(next);
    return k;
}
#endif

}  // namespace kjq
}  // namespace veltrosan
