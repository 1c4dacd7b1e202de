#include "sampling/MXHalfStepBands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "sampling/MXTurnedInsideRun.h"

namespace veltrosan {
namespace kjq {

#if KIT_AVX2_TARGET
namespace {

inline std::int32_t fourAt(const unsigned char* from)
{
    std::int32_t v;
    std::memcpy(&v, from, 4);
    return v;
}

// Lane K of the fours of the left and the right column: the four bytes at
// offset offsets[K] past each. Each offset is read once for both, so that
// few are live at once.
template <int K>
__attribute__((target("avx2"))) inline void insertFours(const unsigned char* left, const unsigned char* right,
                                                        const std::ptrdiff_t* offsets, __m128i& leftFours,
                                                        __m128i& rightFours)
{
    const std::ptrdiff_t offset = offsets[K];
    if (K == 0) {
        leftFours = _mm_cvtsi32_si128(fourAt(left + offset));
        rightFours = _mm_cvtsi32_si128(fourAt(right + offset));
    } else {
        leftFours = _mm_insert_epi32(leftFours, fourAt(left + offset), K);
        rightFours = _mm_insert_epi32(rightFours, fourAt(right + offset), K);
    }
}

// The four bytes at offsets [0, 8) past left and right, as 32-bit lanes in
// order.
__attribute__((target("avx2"))) inline void foursOfEight(const unsigned char* left, const unsigned char* right,
                                                         const std::ptrdiff_t* offsets, __m256i& leftFours,
                                                         __m256i& rightFours)
{
    __m128i left0, right0, left1, right1;
    insertFours<0>(left, right, offsets, left0, right0);
    insertFours<0>(left, right, offsets + 4, left1, right1);
    insertFours<1>(left, right, offsets, left0, right0);
    insertFours<1>(left, right, offsets + 4, left1, right1);
    insertFours<2>(left, right, offsets, left0, right0);
    insertFours<2>(left, right, offsets + 4, left1, right1);
    insertFours<3>(left, right, offsets, left0, right0);
    insertFours<3>(left, right, offsets + 4, left1, right1);
    leftFours = _mm256_set_m128i(left1, left0);
    rightFours = _mm256_set_m128i(right1, right0);
}

// Pixels [s, end) of a row whose source squares lie inside the image and
// whose source column moves by exactly half a pixel a pixel, end - s at
// least sixteen: sixteen at a time, the rest as the last sixteen that
// start as s does; the pixels done returned, end or end - 1. Pixel s and
// every second one after it share their column pair with the next one, at
// fraction fx & 15 and 16 more (fx the row's x position in 1/32 pixel at
// pixel 0). Their row positions past the row's first source row in 1/32
// pixel, kept in 16 bits, are at at, in pixel order; at firstRows, where
// the first of each two's column pair lies in the source's columns past
// the first pair's, from its source row on (pairsBefore at s). Their source
// rows are the same or one apart, the second below (Rising) or above: in
// the source's columns as rows, the four bytes from the first's row on
// (Rising) or from the row above it hold the rows of both, and so do those
// of the next column. The row's first source row is row0.
template <bool Rising>
__attribute__((target("avx2"), always_inline)) inline int halfStepRunAvx2(const unsigned char* columns,
                                                                          std::ptrdiff_t columnStep,
                                                                          std::ptrdiff_t row0, const std::int16_t* at,
                                                                          const std::ptrdiff_t* firstRows,
                                                                          std::ptrdiff_t pairsBefore, int fx, int s,
                                                                          int end, unsigned char* row)
{
    // The fractions across the columns: fx & 15 for the first of each two,
    // 16 more for the second.
    const int ax = fx & 15;
    const __m256i across = _mm256_set1_epi32(((ax + 16) << 16) | ax);
    const __m256i low5 = _mm256_set1_epi16(31);
    const __m256i spread = _mm256_set1_epi16(0xFF);
    const __m256i whole = _mm256_set1_epi16(32);
    const __m256i secondBit = _mm256_set1_epi32(0x10000);
    const __m256i bothBytes = _mm256_set1_epi16(0x0101);
    // In each 32-bit lane of the fours, the first pixel's two bytes, and the
    // second's when its row is the first's.
    const __m256i firstBytes = Rising ? _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0, 1, 0, 1,
                                                         4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13)
                                      : _mm256_setr_epi8(1, 2, 1, 2, 5, 6, 5, 6, 9, 10, 9, 10, 13, 14, 13, 14, 1, 2, 1,
                                                         2, 5, 6, 5, 6, 9, 10, 9, 10, 13, 14, 13, 14);
    // The columns' start stays put, and may lie before them.
    const unsigned char* const left = reinterpret_cast<const unsigned char*>(
        reinterpret_cast<std::uintptr_t>(columns) +
        static_cast<std::uintptr_t>((((fx + 16 * s) >> 5) - pairsBefore) * columnStep + row0 - (Rising ? 0 : 1)));
    const unsigned char* const right = left + columnStep;
    const int last = end - 16 - ((end - s) & 1);
    // Each two pixels move one column on: the blocks go by pairs, eight a
    // block, the last from the pair last starts.
    const std::ptrdiff_t lastPair = (last - s) >> 1;
    unsigned char* const out = row + s;
    for (std::ptrdiff_t j = 0;; j = std::min(j + 8, lastPair)) {
        const __m256i fy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2 * j));
        // The second's row less the first's is odd when they differ, kept
        // in 16 bits or not: one byte on (Rising) or back.
        const __m256i sy = _mm256_srai_epi16(fy, 5);
        const __m256i moved =
            _mm256_mullo_epi16(_mm256_and_si256(_mm256_sub_epi16(sy, _mm256_slli_epi32(sy, 16)), secondBit), bothBytes);
        const __m256i picks = Rising ? _mm256_add_epi8(firstBytes, moved) : _mm256_sub_epi8(firstBytes, moved);
        __m256i leftFours, rightFours;
        foursOfEight(left, right, firstRows + j, leftFours, rightFours);
        // Each pixel's upper and lower row in its left column, then in its
        // right one.
        const __m256i leftPairs = _mm256_shuffle_epi8(leftFours, picks);
        const __m256i rightPairs = _mm256_shuffle_epi8(rightFours, picks);
        // Bytes 32 - fy and fy: fy * 256 + 32 - fy. Blended down each column,
        // then across, the pixel is the same sum of four products as blended
        // across each row, then down.
        const __m256i wy = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(fy, low5), spread), whole);
        const __m256i v = blendOfSixteen(leftPairs, rightPairs, wy, across);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * j),
                         _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
        if (j == lastPair)
            return last + 16;
    }
}

}  // namespace

// Pixels [from, to) of a row of a half-step turn, its origin at (x0, y0):
// the pixels whose squares lie inside the image form one run, most of it
// half steps, the pixels around them one by one.
template <bool Rising>
__attribute__((target("avx2"), always_inline)) inline void halfStepRowAvx2(const TurnSource& source,
                                                                           TurnGeometry& turn, int x0, int y0,
                                                                           int from, int to, unsigned char* row)
{
    const int* dx = turn.dx.data();
    const int* dy = turn.dy.data();
    const int sw = source.width;
    const int sh = source.height;
    const auto inside = [&](int at) {
        return static_cast<unsigned>((x0 + dx[at]) >> 10) < static_cast<unsigned>(sw - 1) &&
               static_cast<unsigned>((y0 + dy[at]) >> 10) < static_cast<unsigned>(sh - 1);
    };
    int x = from;
    while (x < to && !inside(x))
        turnedPixel(source, dx, dy, x0, y0, x++, row);
    int runEnd = to;
    while (runEnd > x && !inside(runEnd - 1))
        --runEnd;
    // From the first pixel whose column pair the next one shares to the end
    // of the run, and the pixel after it to make whole pairs while the row
    // has it: the columns' padding keeps its reads inside, and it is written
    // again, one by one or white.
    const int s = x + (((x0 >> 5) + 16 * x) & 16 ? 1 : 0);
    const int e = runEnd + ((runEnd - s) & 1 && runEnd < turn.w ? 1 : 0);
    if (e - s >= 16) {
        if (s > x)
            turnedPixel(source, dx, dy, x0, y0, x, row);
        const TurnGeometry::HalfStepRows& rows = turn.halfStepRows(y0 & 1023, source.columnStep);
        const std::size_t even = (static_cast<std::size_t>(s) + 1) >> 1;
        const std::size_t odd = turn.evens + (static_cast<std::size_t>(s) >> 1);
        const std::size_t firsts = (s & 1) == 0 ? even : odd;
        const std::size_t pairsBefore = (s & 1) == 0 ? even : odd - turn.evens;
        // The row's first source row may lie outside the image; the rows
        // read from it lie inside.
        x = halfStepRunAvx2<Rising>(source.columns, source.columnStep, static_cast<std::ptrdiff_t>(y0 >> 10),
                                    rows.at.data() + s, rows.rows.data() + firsts,
                                    static_cast<std::ptrdiff_t>(pairsBefore), x0 >> 5, s, e, row);
        x = std::min(x, runEnd);
    }
    if (runEnd - x >= 16) {
        insideRunAvx2(source.base, source.step, dx, dy, x0, y0, x, runEnd, row);
        x = runEnd;
    }
    for (; x < to; ++x)
        turnedPixel(source, dx, dy, x0, y0, x, row);
}

// Rows [first, last) of a half-step turn into out, as TurnedBands writes
// them; left and right the spans, or null for whole rows. One call a band
// and the rows inlined: set up a row at a time, the rows cost nearly as much
// as their pixels. out's rows follow each other: a row's white right of its
// span and the next row's left of it are one fill.
template <bool Rising>
__attribute__((target("avx2"))) void halfStepBandAvx2(const TurnSource& source, TurnGeometry& turn, int first,
                                                     int last, const int* left, const int* right, cv::Mat& out)
{
    const double* m = turn.m;
    const int w = turn.w;
    const auto span = [&](int y, int& from, int& to) {
        from = 0;
        to = w;
        if (left) {
            const int above = std::max(0, y - 1);
            from = std::max(0, std::min(left[y], left[above]) + 1);
            to = std::min(w, std::max(right[y], right[above]));
        }
    };
    if (first >= last)
        return;
    int from = 0;
    int to = w;
    span(first, from, to);
    unsigned char* row = out.ptr<unsigned char>(first);
    std::fill(row, row + std::min(w, from), static_cast<unsigned char>(255));
    for (int y = first; y < last; ++y) {
        const int x0 = static_cast<int>(roundToLong((m[1] * y + m[2]) * 1024.0)) + 16;
        const int y0 = static_cast<int>(roundToLong((m[4] * y + m[5]) * 1024.0)) + 16;
        int nextFrom = 0;
        int nextTo = w;
        if (y + 1 < last)
            span(y + 1, nextFrom, nextTo);
        halfStepRowAvx2<Rising>(source, turn, x0, y0, from, to, row);
        // After the row: its last pair may have written the pixel after it.
        const int whiteFrom = std::max(0, to);
        std::fill(row + whiteFrom, row + w + std::min(w, nextFrom), static_cast<unsigned char>(255));
        from = nextFrom;
        to = nextTo;
        row += w;
    }
}

template void halfStepBandAvx2<true>(const TurnSource& source, TurnGeometry& turn, int first, int last,
                                     const int* left, const int* right, cv::Mat& out);
template void halfStepBandAvx2<false>(const TurnSource& source, TurnGeometry& turn, int first, int last,
                                      const int* left, const int* right, cv::Mat& out);
#endif

}  // namespace kjq
}  // namespace veltrosan
