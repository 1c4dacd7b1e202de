#include "sampling/MXTurnedBands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/VTTransform.h"
#include "falvex/Avx2Usable.h"
#include "ostrune/PerThread.h"
#include "sampling/MXImageColumns.h"

namespace veltrosan {
namespace kjq {

namespace {

// std::lrint as the one conversion it is on x86-64, inline instead of a call
// per row and column.
long roundToLong(double v)
{
#if defined(__SSE2__) && defined(__x86_64__)
    return _mm_cvtsd_si64(_mm_set_sd(v));
#else
    return std::lrint(v);
#endif
}

#if KIT_AVX2_TARGET
// A source pixel and its right neighbour as one 16-bit lane, the left low.
// Squares inside the image have offsets of at least 0.
int pairAt(const unsigned char* from, int offset)
{
    std::uint16_t v;
    std::memcpy(&v, from + static_cast<unsigned>(offset), 2);
    return v;
}

// Lane K of each of the rows' pairs: the pair at offset of that row.
template <int K, int N>
__attribute__((target("avx2"))) inline void insertPairs(const unsigned char* const (&rows)[N], int offset,
                                                        __m128i (&pairs)[N])
{
    for (int r = 0; r < N; ++r)
        pairs[r] = _mm_insert_epi16(pairs[r], pairAt(rows[r], offset), K);
}

// The pixel pairs at the eight offsets of each of the rows, as eight 16-bit
// lanes each in order.
template <int N>
__attribute__((target("avx2"))) inline void pairsOfEight(const unsigned char* const (&rows)[N], __m256i offsets,
                                                         __m128i (&pairs)[N])
{
    alignas(32) int o[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(o), offsets);
    for (int r = 0; r < N; ++r)
        pairs[r] = _mm_cvtsi32_si128(pairAt(rows[r], o[0]));
    insertPairs<1>(rows, o[1], pairs);
    insertPairs<2>(rows, o[2], pairs);
    insertPairs<3>(rows, o[3], pairs);
    insertPairs<4>(rows, o[4], pairs);
    insertPairs<5>(rows, o[5], pairs);
    insertPairs<6>(rows, o[6], pairs);
    insertPairs<7>(rows, o[7], pairs);
}

// The source squares of eight pixels from their column parts: their
// fractions and the offsets of their top-left pixels (toOffset holds
// step << 16 | 1).
__attribute__((target("avx2"))) inline void squaresOfEight(const int* dx, const int* dy, __m256i ox, __m256i oy,
                                                           __m256i toOffset, __m256i& ax, __m256i& ay,
                                                           __m256i& offsets)
{
    const __m256i low5 = _mm256_set1_epi32(31);
    const __m256i fx =
        _mm256_srai_epi32(_mm256_add_epi32(ox, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dx))), 5);
    const __m256i fy =
        _mm256_srai_epi32(_mm256_add_epi32(oy, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dy))), 5);
    ax = _mm256_and_si256(fx, low5);
    ay = _mm256_and_si256(fy, low5);
    offsets = _mm256_madd_epi16(
        _mm256_or_si256(_mm256_srai_epi32(fx, 5), _mm256_slli_epi32(_mm256_srai_epi32(fy, 5), 16)), toOffset);
}

// The values of sixteen pixels as 16-bit lanes from the pairs of their
// upper and lower source rows, the weights of each pair as bytes 32 - fx
// and fx, and their fractions fy. Each row's pair blends as one
// multiply-add of bytes, left * (32 - fx) + right * fx, below 8161; of the
// upper row's a0 and the lower's a1, the rounded
// ((32 - fy) * a0 + fy * a1 + 512) >> 10 is (a0 + 16 + (d * fy >> 5)) >> 5
// with d = a1 - a0, as dividing by 32 twice floors as dividing by 1024
// once; d * fy >> 5 is the high half of 2d times 1024 fy, all in 16 bits.
__attribute__((target("avx2"))) inline __m256i blendOfSixteen(__m256i upper, __m256i lower, __m256i wx, __m256i fy)
{
    const __m256i a0 = _mm256_maddubs_epi16(upper, wx);
    const __m256i a1 = _mm256_maddubs_epi16(lower, wx);
    const __m256i d = _mm256_slli_epi16(_mm256_sub_epi16(a1, a0), 1);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(a0, _mm256_set1_epi16(16)),
                                              _mm256_mulhi_epi16(d, _mm256_slli_epi16(fy, 10))),
                             5);
}

// Pixels [x, end) of a row whose source squares lie inside the image,
// end - x at least sixteen: sixteen at a time, the rest as the last sixteen
// (the pixels written twice get the same values).
__attribute__((target("avx2"))) void insideRunAvx2(const unsigned char* base, std::ptrdiff_t step, const int* rowDx,
                                                  const int* rowDy, int x0, int y0, int x, int end,
                                                  unsigned char* row)
{
    const __m256i ox = _mm256_set1_epi32(x0);
    const __m256i oy = _mm256_set1_epi32(y0);
    const __m256i toOffset = _mm256_set1_epi32(static_cast<int>((static_cast<unsigned>(step) << 16) | 1u));
    const __m256i spread = _mm256_set1_epi16(0xFF);
    const __m256i whole = _mm256_set1_epi16(32);
    const unsigned char* const rows[2] = {base, base + step};
    for (int at = x;; at = std::min(at + 16, end - 16)) {
        __m256i ax[2], ay[2];
        __m128i pairs[2][2];
        for (int h = 0; h < 2; ++h) {
            __m256i offsets;
            squaresOfEight(rowDx + at + 8 * h, rowDy + at + 8 * h, ox, oy, toOffset, ax[h], ay[h], offsets);
            pairsOfEight(rows, offsets, pairs[h]);
        }
        // The fractions as sixteen 16-bit lanes: the packs take four of each
        // half in turn, the permute puts them back in order.
        const __m256i fx = _mm256_permute4x64_epi64(_mm256_packs_epi32(ax[0], ax[1]), 0xD8);
        const __m256i fy = _mm256_permute4x64_epi64(_mm256_packs_epi32(ay[0], ay[1]), 0xD8);
        // Bytes 32 - fx and fx: fx * 256 + 32 - fx.
        const __m256i wx = _mm256_add_epi16(_mm256_mullo_epi16(fx, spread), whole);
        const __m256i v = blendOfSixteen(_mm256_set_m128i(pairs[1][0], pairs[0][0]),
                                         _mm256_set_m128i(pairs[1][1], pairs[0][1]), wx, fy);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + at),
                         _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
        if (at + 16 >= end)
            return;
    }
}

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
#endif

// What a turn works out from the image size and the angle alone: the
// forward map and the inverse one, the column parts of every output
// pixel's source position, and whether they move by half steps.
struct TurnGeometry {
    int sourceWidth = -1;
    int sourceHeight = -1;
    double degrees = 0.0;
    int w = 0;
    int h = 0;
    cv::Mat forward;
    VTMatrix forwardMap;  // holds forward
    double m[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    std::vector<int> dx;
    std::vector<int> dy;
    int halfSteps = 0;
    // The row parts of the even pixels, then those of the odd ones.
    std::vector<int> evenOddDy;
    std::size_t evens = 0;
    // What the half-step rows of one fraction of their first position read:
    // each pixel's row position past the row's first source row in 1/32
    // pixel, in pixel order; and, laid out as evenOddDy, where each pixel's
    // column pair lies in the source's columns as rows past the first
    // pair's: its place among the even or the odd pixels in columns plus its
    // source row's offset from the row's first.
    // A row's fraction is the low ten bits of its position in 1/1024 pixel:
    // rows a pixel apart in the turned image alternate between two or so,
    // so a few are kept.
    struct HalfStepRows {
        int fraction = -1;
        std::ptrdiff_t columnStep = 0;
        std::vector<std::int16_t> at;
        std::vector<std::ptrdiff_t> rows;
    };
    HalfStepRows halfRows[4];
    int newestRows = 0;

    const HalfStepRows& halfStepRows(int fraction, std::ptrdiff_t columnStep)
    {
        for (const HalfStepRows& kept : halfRows)
            if (kept.fraction == fraction && kept.columnStep == columnStep)
                return kept;
        newestRows = (newestRows + 1) % 4;
        HalfStepRows& kept = halfRows[newestRows];
        kept.at.resize(dy.size());
        kept.rows.resize(evenOddDy.size());
        // Kept in 16 bits, a position keeps its fraction, and rows one apart
        // stay one apart.
        for (std::size_t x = 0; x < dy.size(); ++x)
            kept.at[x] = static_cast<std::int16_t>(static_cast<std::uint16_t>((fraction + dy[x]) >> 5));
        for (std::size_t i = 0; i < evenOddDy.size(); ++i) {
            const std::size_t column = i < evens ? i : i - evens;
            kept.rows[i] = static_cast<std::ptrdiff_t>(column) * columnStep +
                           static_cast<std::ptrdiff_t>((fraction + evenOddDy[i]) >> 10);
        }
        kept.fraction = fraction;
        kept.columnStep = columnStep;
        return kept;
    }

    // Made for an image of width x height turned by degrees; false when the
    // turn gives no image.
    bool make(int width, int height, double turn)
    {
        sourceWidth = -1;
        VTRef<VTMatrix> t = VTTransform::CalRotateTransformMat(width, height, turn, &w, &h);
        if (!t || t->empty() || w <= 0 || h <= 0)
            return false;
        // The inverse map, derived from the forward one as the warp derives it.
        forward = t->GetMat().clone();
        forwardMap.SetMat(forward);
        const cv::Mat& f = forward;
        m[0] = f.at<double>(0, 0), m[1] = f.at<double>(0, 1), m[2] = f.at<double>(0, 2);
        m[3] = f.at<double>(1, 0), m[4] = f.at<double>(1, 1), m[5] = f.at<double>(1, 2);
        double d = m[0] * m[4] - m[1] * m[3];
        d = d != 0 ? 1.0 / d : 0.0;
        const double a11 = m[4] * d;
        const double a22 = m[0] * d;
        m[0] = a11;
        m[1] *= -d;
        m[3] *= -d;
        m[4] = a22;
        const double b1 = -m[0] * m[2] - m[1] * m[5];
        const double b2 = -m[3] * m[2] - m[4] * m[5];
        m[2] = b1;
        m[5] = b2;
        dx.resize(static_cast<std::size_t>(w));
        dy.resize(static_cast<std::size_t>(w));
        for (int x = 0; x < w; ++x) {
            dx[static_cast<std::size_t>(x)] = static_cast<int>(roundToLong(m[0] * x * 1024.0));
            dy[static_cast<std::size_t>(x)] = static_cast<int>(roundToLong(m[3] * x * 1024.0));
        }
        halfSteps = 0;
        evens = 0;
        evenOddDy.clear();
        for (HalfStepRows& kept : halfRows)
            kept.fraction = -1;
#if KIT_AVX2_TARGET
        // At +-60 degrees the source column moves by exactly half a pixel a
        // pixel and the row by less than one, always the same way (1 down, -1
        // up): two pixels share a column pair, and their rows are the same or
        // one apart. The row parts of the positions also lie as those of the
        // even pixels and those of the odd ones, in order.
        if (Avx2Usable() && w >= 2 && height < 1024) {
            int other = 0;
            int least = dy[1] - dy[0];
            int most = least;
            for (int x = 0; x < w; ++x)
                other |= dx[static_cast<std::size_t>(x)] - 512 * x;
            for (std::size_t x = 1; x < dy.size(); ++x) {
                least = std::min(least, dy[x] - dy[x - 1]);
                most = std::max(most, dy[x] - dy[x - 1]);
            }
            halfSteps = other != 0 ? 0 : least >= 0 && most < 1024 ? 1 : most <= 0 && least > -1024 ? -1 : 0;
            if (halfSteps != 0) {
                evens = (dy.size() + 1) / 2;
                evenOddDy.resize(dy.size());
                for (std::size_t i = 0; i < evens; ++i)
                    evenOddDy[i] = dy[2 * i];
                for (std::size_t i = 0; 2 * i + 1 < dy.size(); ++i)
                    evenOddDy[evens + i] = dy[2 * i + 1];
            }
        }
#endif
        sourceWidth = width;
        sourceHeight = height;
        degrees = turn;
        return true;
    }

    bool isFor(int width, int height, double turn) const
    {
        return sourceWidth == width && sourceHeight == height && degrees == turn;
    }
};

// A sampler turns one zone's grey image by the same two angles again and
// again: each thread keeps its last two turns.
struct KeptTurns {
    TurnGeometry turns[2];
    int newest = 0;
    // The columns of the image a half-step turn reads, as rows: down a
    // column, a pixel's two rows are next to each other, and so are those of
    // the next pixel, whose row is its or the next. The padding before and
    // after each column keeps the four-byte reads of its first and last rows
    // inside.
    std::vector<unsigned char> columns;
    // The image the columns hold, set by the turn that laid them out and
    // cleared by every turn that is not told its source is that one's.
    const unsigned char* columnsOf = nullptr;

    TurnGeometry* find(int width, int height, double degrees)
    {
        for (int k = 0; k < 2; ++k)
            if (turns[k].isFor(width, height, degrees)) {
                newest = k;
                return &turns[k];
            }
        // The turn used longer ago gives way.
        newest = 1 - newest;
        return turns[newest].make(width, height, degrees) ? &turns[newest] : nullptr;
    }
};

// The source image a turn reads, with the sizes its pixels are tested against.
struct TurnSource {
    const unsigned char* base;
    std::ptrdiff_t step;
    int width;
    int height;
    // Its columns as rows, for half-step turns; else null.
    const unsigned char* columns;
    std::ptrdiff_t columnStep;
};

// One output pixel of a row whose origin lies at (x0, y0) in 1/1024 pixel
// plus half of 1/32: one whose source square lies wholly outside the image
// is white. The warp's 32 * t rounded at 2^15 is t rounded at 2^10, and t
// never exceeds 255 * 2^10.
inline void turnedPixel(const TurnSource& source, const int* dx, const int* dy, int x0, int y0, int x,
                        unsigned char* row)
{
    // Arithmetic shifts: positions left of or above the image round down as well.
    const int fx = (x0 + dx[x]) >> 5;
    const int fy = (y0 + dy[x]) >> 5;
    const int sx = fx >> 5;
    const int sy = fy >> 5;
    const int ax = fx & 31;
    const int ay = fy & 31;
    const int sw = source.width;
    const int sh = source.height;
    int v0, v1, v2, v3;
    if (static_cast<unsigned>(sx) < static_cast<unsigned>(sw - 1) &&
        static_cast<unsigned>(sy) < static_cast<unsigned>(sh - 1)) {
        const unsigned char* p = source.base + static_cast<std::ptrdiff_t>(sy) * source.step + sx;
        v0 = p[0], v1 = p[1], v2 = p[source.step], v3 = p[source.step + 1];
    } else {
        if (sx >= sw || sx + 1 < 0 || sy >= sh || sy + 1 < 0) {
            row[x] = 255;
            return;
        }
        const auto pixel = [&](int px, int py) -> int {
            return px >= 0 && py >= 0 && px < sw && py < sh ? source.base[py * source.step + px] : 255;
        };
        v0 = pixel(sx, sy), v1 = pixel(sx + 1, sy), v2 = pixel(sx, sy + 1), v3 = pixel(sx + 1, sy + 1);
    }
    const int t = (32 - ay) * ((32 - ax) * v0 + ax * v1) + ay * ((32 - ax) * v2 + ax * v3);
    row[x] = static_cast<unsigned char>((t + 512) >> 10);
}

#if KIT_AVX2_TARGET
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
#endif

}  // namespace

const VTMatrix* TurnedMap(int width, int height, double degrees, int& w, int& h)
{
    const TurnGeometry* turn = width < 1 || height < 1 ? nullptr : PerThread<KeptTurns>().find(width, height, degrees);
    if (!turn)
        return nullptr;
    w = turn->w;
    h = turn->h;
    return &turn->forwardMap;
}

namespace {

// TurnedBands; the turn it made them from, or null when it made none.
const TurnGeometry* turnBands(const VTMatrix& grey, double degrees, const std::vector<std::pair<int, int>>& bands,
                              const std::vector<int>& leftSpan, const std::vector<int>& rightSpan, VTMatrix& turned,
                              bool sameSource)
{
    KeptTurns& kept = PerThread<KeptTurns>();
    if (!sameSource)
        kept.columnsOf = nullptr;
    const cv::Mat& src = grey.GetMat();
    if (src.cols < 1 || src.rows < 1 || src.type() != CV_8UC1)
        return nullptr;
    TurnGeometry* turn = kept.find(src.cols, src.rows, degrees);
    if (!turn)
        return nullptr;
    const int w = turn->w;
    const int h = turn->h;
    // A kept turn has a size; told so, the compiler sees the row fills end
    // in the row.
    if (w <= 0 || h <= 0)
        return nullptr;
    const double* m = turn->m;
    const std::vector<int>& dx = turn->dx;
    const std::vector<int>& dy = turn->dy;
    const int sw = src.cols;
    const int sh = src.rows;
    const unsigned char* base = src.data;
    const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(src.step[0]);
    TurnSource source{base, step, sw, sh, nullptr, 0};
#if KIT_AVX2_TARGET
    const bool avx2 = Avx2Usable();
    int halfSteps = turn->halfSteps;
#endif
    const bool spans = static_cast<int>(leftSpan.size()) == h && static_cast<int>(rightSpan.size()) == h;
#if defined(__SSE2__)
    const bool vectors = sw < 32768 && sh < 32768 && step < 32768;
#endif
#if KIT_AVX2_TARGET
    if (halfSteps != 0 && vectors && !bands.empty()) {
        if (sw >= 16 && sh >= 32) {
            // At least two bytes after each column and sixteen before the
            // first.
            const std::ptrdiff_t columnStep = (sh + 17) & ~15;
            std::vector<unsigned char>& columns = kept.columns;
            const std::size_t size = static_cast<std::size_t>(sw) * static_cast<std::size_t>(columnStep) + 32;
            if (columns.size() < size)
                columns.resize(size);
            // The turn before, of the same unchanged image, laid out the
            // same columns.
            if (kept.columnsOf != base) {
                ImageColumnsAvx2(base, step, sw, sh, columns.data() + 16, columnStep);
                kept.columnsOf = base;
            }
            source.columns = columns.data() + 16;
            source.columnStep = columnStep;
        } else {
            halfSteps = 0;
        }
    }
#endif
    // Only the bands are written: the rest of the image is left unset.
    cv::Mat out(h, w, CV_8UC1);
    for (const auto& band : bands) {
#if KIT_AVX2_TARGET
        if (halfSteps != 0 && vectors && out.isContinuous()) {
            const int first = std::max(0, band.first);
            const int last = std::min(h, band.second);
            const int* const left = spans ? leftSpan.data() : nullptr;
            const int* const right = spans ? rightSpan.data() : nullptr;
            if (halfSteps > 0)
                halfStepBandAvx2<true>(source, *turn, first, last, left, right, out);
            else
                halfStepBandAvx2<false>(source, *turn, first, last, left, right, out);
            continue;
        }
#endif
        for (int y = std::max(0, band.first); y < std::min(h, band.second); ++y) {
            const int x0 = static_cast<int>(roundToLong((m[1] * y + m[2]) * 1024.0)) + 16;
            const int y0 = static_cast<int>(roundToLong((m[4] * y + m[5]) * 1024.0)) + 16;
            unsigned char* row = out.ptr<unsigned char>(y);
            int from = 0;
            int to = w;
            if (spans) {
                const std::size_t below = static_cast<std::size_t>(y);
                const std::size_t above = static_cast<std::size_t>(std::max(0, y - 1));
                from = std::max(0, std::min(leftSpan[below], leftSpan[above]) + 1);
                to = std::min(w, std::max(rightSpan[below], rightSpan[above]));
            }
            std::fill(row, row + std::min(w, std::max(0, from)), static_cast<unsigned char>(255));
            std::fill(row + std::max(0, std::min(w, to)), row + w, static_cast<unsigned char>(255));
            const int* rowDx = dx.data();
            const int* rowDy = dy.data();
            const auto one = [&](int x) __attribute__((always_inline)) {
                turnedPixel(source, rowDx, rowDy, x0, y0, x, row);
            };
            int x = from;
#if defined(__SSE2__)
            // Source positions move monotonically along a row, so the pixels
            // whose squares lie inside the image form one run: vectors there
            // without checks, single pixels around it.
            if (vectors) {
                const auto inside = [&](int at) {
                    return static_cast<unsigned>((x0 + rowDx[at]) >> 10) < static_cast<unsigned>(sw - 1) &&
                           static_cast<unsigned>((y0 + rowDy[at]) >> 10) < static_cast<unsigned>(sh - 1);
                };
                int runEnd = to;
                while (x < runEnd && !inside(x))
                    one(x++);
                while (runEnd > x && !inside(runEnd - 1))
                    --runEnd;
                const __m128i low5 = _mm_set1_epi32(31);
                const __m128i full = _mm_set1_epi16(32);
                const __m128i half = _mm_set1_epi32(512);
                // Source squares of four pixels: their fractions and the
                // offsets of their top-left pixels. Most rows have no pixels
                // for them: the row's origin is spread only where they do.
                const auto squares = [&](int at, __m128i& ax, __m128i& ay, int* offsets) {
                    const __m128i ox = _mm_set1_epi32(x0);
                    const __m128i oy = _mm_set1_epi32(y0);
                    const __m128i rowAndOne =
                        _mm_set1_epi32(static_cast<int>((static_cast<unsigned>(step) << 16) | 1u));
                    const __m128i fx =
                        _mm_srai_epi32(_mm_add_epi32(ox, _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowDx + at))), 5);
                    const __m128i fy =
                        _mm_srai_epi32(_mm_add_epi32(oy, _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowDy + at))), 5);
                    ax = _mm_and_si128(fx, low5);
                    ay = _mm_and_si128(fy, low5);
                    // sy * step + sx from the 16-bit pair (sx, sy).
                    const __m128i sx = _mm_srai_epi32(fx, 5);
                    const __m128i sy = _mm_srai_epi32(fy, 5);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(offsets),
                                     _mm_madd_epi16(_mm_or_si128(sx, _mm_slli_epi32(sy, 16)), rowAndOne));
                };
                // The bilinear sums of four pixels from their neighbour pairs
                // as 16-bit lanes (left, right) and their weights as 16-bit
                // pairs (32 - fraction, fraction).
                const auto blend = [&](__m128i upperPairs, __m128i lowerPairs, __m128i wx, __m128i wy) {
                    const __m128i rows =
                        _mm_or_si128(_mm_madd_epi16(upperPairs, wx), _mm_slli_epi32(_mm_madd_epi16(lowerPairs, wx), 16));
                    return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(rows, wy), half), 10);
                };
                // The neighbour pairs at from + offsets[k] as eight 16-bit
                // lanes, each inserted straight from memory. Squares inside
                // the image have offsets of at least 0: read unsigned, they
                // need no sign extension.
                const auto lanes = [](const unsigned char* from, const int* offsets) {
                    const auto pair = [&](int k) {
                        std::uint16_t v;
                        std::memcpy(&v, from + static_cast<unsigned>(offsets[k]), 2);
                        return static_cast<int>(v);
                    };
                    __m128i v = _mm_cvtsi32_si128(pair(0));
                    v = _mm_insert_epi16(v, pair(1), 1);
                    v = _mm_insert_epi16(v, pair(2), 2);
                    v = _mm_insert_epi16(v, pair(3), 3);
                    v = _mm_insert_epi16(v, pair(4), 4);
                    v = _mm_insert_epi16(v, pair(5), 5);
                    v = _mm_insert_epi16(v, pair(6), 6);
                    return _mm_insert_epi16(v, pair(7), 7);
                };
                // Eight pixels at a time: each neighbour pair is one 16-bit lane.
                const auto eight = [&](int at) {
                    alignas(16) int offsets[8];
                    __m128i ax0, ay0, ax1, ay1;
                    squares(at, ax0, ay0, offsets);
                    squares(at + 4, ax1, ay1, offsets + 4);
                    const __m128i upper = lanes(base, offsets);
                    const __m128i lower = lanes(base + step, offsets);
                    const __m128i zero = _mm_setzero_si128();
                    // The fractions of the eight as 16-bit lanes, then each
                    // beside 32 less it.
                    const __m128i ax = _mm_packs_epi32(ax0, ax1);
                    const __m128i ay = _mm_packs_epi32(ay0, ay1);
                    const __m128i rx = _mm_sub_epi16(full, ax);
                    const __m128i ry = _mm_sub_epi16(full, ay);
                    const __m128i t0 = blend(_mm_unpacklo_epi8(upper, zero), _mm_unpacklo_epi8(lower, zero),
                                             _mm_unpacklo_epi16(rx, ax), _mm_unpacklo_epi16(ry, ay));
                    const __m128i t1 = blend(_mm_unpackhi_epi8(upper, zero), _mm_unpackhi_epi8(lower, zero),
                                             _mm_unpackhi_epi16(rx, ax), _mm_unpackhi_epi16(ry, ay));
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(row + at),
                                     _mm_packus_epi16(_mm_packs_epi32(t0, t1), zero));
                };
                const int runStart = x;
#if KIT_AVX2_TARGET
                if (avx2 && runEnd - x >= 16) {
                    insideRunAvx2(base, step, rowDx, rowDy, x0, y0, x, runEnd, row);
                    x = runEnd;
                }
#endif
                for (; x + 8 <= runEnd; x += 8)
                    eight(x);
                // The rest of a run of eight or more as its last eight: the
                // pixels written twice get the same values.
                if (x < runEnd && runEnd - 8 >= runStart) {
                    eight(runEnd - 8);
                    x = runEnd;
                }
            }
#endif
            for (; x < to; ++x)
                one(x);
        }
    }
    turned.SetMat(out);
    return turn;
}

}  // namespace

bool TurnedBands(const VTMatrix& grey, double degrees, const std::vector<std::pair<int, int>>& bands,
                 const std::vector<int>& leftSpan, const std::vector<int>& rightSpan, VTMatrix& turned,
                 VTMatrix& rotation)
{
    const TurnGeometry* turn = turnBands(grey, degrees, bands, leftSpan, rightSpan, turned, false);
    if (!turn)
        return false;
    rotation.SetMat(turn->forward.clone());
    return true;
}

bool TurnedBands(const VTMatrix& grey, double degrees, const std::vector<std::pair<int, int>>& bands,
                 const std::vector<int>& leftSpan, const std::vector<int>& rightSpan, VTMatrix& turned,
                 bool sameSource)
{
    return turnBands(grey, degrees, bands, leftSpan, rightSpan, turned, sameSource) != nullptr;
}

}  // namespace kjq
}  // namespace veltrosan
