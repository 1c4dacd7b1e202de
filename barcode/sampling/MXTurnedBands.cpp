#include "sampling/MXTurnedBands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/Avx2Usable.h"
#include "ostrune/PerThread.h"
#include "sampling/MXHalfStepBands.h"
#include "sampling/MXImageColumns.h"
#include "sampling/MXTurnGeometry.h"
#include "sampling/MXTurnedInsideRun.h"
#include "sampling/MXTurnedPixel.h"

namespace veltrosan {
namespace kjq {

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
