#include "text/PointSetExtremes.h"

#include <algorithm>
#include <climits>

#include "falvex/Avx2Usable.h"

namespace veltrosan {

namespace {

// Widens the line's range by the point k whose other coordinate is other.
void Meet(PointLineExtreme& line, int other, int k)
{
    if (line.loIdx < 0) {
        line.lo = line.hi = other;
        line.loIdx = line.hiIdx = k;
    } else if (other < line.lo) {
        line.lo = other;
        line.loIdx = k;
    } else if (other > line.hi) {
        line.hi = other;
        line.hiIdx = k;
    }
}

// The extreme values come from a branch-free pass (it vectorises), the
// points that reach them from a second.
void FindPlain(const std::vector<VTPoint_<int>>& points, PointSetExtremes& e)
{
    const VTPoint_<int>& first = points[0];
    int loX = first.x, hiX = first.x, loY = first.y, hiY = first.y;
    int bestSum[2] = {first.x + first.y, first.x + first.y};  // smallest, largest
    int bestDiff[2] = {first.y - first.x, first.y - first.x};
    for (const VTPoint_<int>& p : points) {
        loX = std::min(loX, p.x);
        hiX = std::max(hiX, p.x);
        loY = std::min(loY, p.y);
        hiY = std::max(hiY, p.y);
        bestSum[0] = std::min(bestSum[0], p.x + p.y);
        bestSum[1] = std::max(bestSum[1], p.x + p.y);
        bestDiff[0] = std::min(bestDiff[0], p.y - p.x);
        bestDiff[1] = std::max(bestDiff[1], p.y - p.x);
    }
    e.minX.value = loX;
    e.maxX.value = hiX;
    e.minY.value = loY;
    e.maxY.value = hiY;
    int* bestIdx = e.cornerIdx;
    const int n = static_cast<int>(points.size());
    for (int k = 0; k < n; ++k) {
        const VTPoint_<int>& p = points[k];
        if (p.x == loX)
            Meet(e.minX, p.y, k);
        if (p.x == hiX)
            Meet(e.maxX, p.y, k);
        if (p.y == loY)
            Meet(e.minY, p.x, k);
        if (p.y == hiY)
            Meet(e.maxY, p.x, k);
        if (bestIdx[0] < 0 && p.x + p.y == bestSum[0])
            bestIdx[0] = k;
        if (bestIdx[1] < 0 && p.y - p.x == bestDiff[0])
            bestIdx[1] = k;
        if (bestIdx[2] < 0 && p.x + p.y == bestSum[1])
            bestIdx[2] = k;
        if (bestIdx[3] < 0 && p.y - p.x == bestDiff[1])
            bestIdx[3] = k;
    }
}

#if KIT_AVX2_TARGET
// The x and y of the eight points from p on, lanes 0 to 7 holding the
// points 0, 1, 4, 5, 2, 3, 6 and 7 (LaneIndices).
__attribute__((target("avx2"))) inline void LoadEight(const VTPoint_<int>* p, __m256i& x, __m256i& y)
{
    const __m256 a = _mm256_loadu_ps(reinterpret_cast<const float*>(p));
    const __m256 b = _mm256_loadu_ps(reinterpret_cast<const float*>(p + 4));
    x = _mm256_castps_si256(_mm256_shuffle_ps(a, b, 0x88));
    y = _mm256_castps_si256(_mm256_shuffle_ps(a, b, 0xDD));
}

__attribute__((target("avx2"))) inline __m256i LaneIndices()
{
    return _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
}

__attribute__((target("avx2"))) inline int LaneMin(__m256i v)
{
    __m128i m = _mm_min_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    m = _mm_min_epi32(m, _mm_shuffle_epi32(m, 0x4E));
    return _mm_cvtsi128_si32(_mm_min_epi32(m, _mm_shuffle_epi32(m, 0xB1)));
}

__attribute__((target("avx2"))) inline int LaneMax(__m256i v)
{
    __m128i m = _mm_max_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, 0x4E));
    return _mm_cvtsi128_si32(_mm_max_epi32(m, _mm_shuffle_epi32(m, 0xB1)));
}

// b where take is set, else a (take all ones or all zeros a lane).
__attribute__((target("avx2"))) inline __m256i Select(__m256i a, __m256i b, __m256i take)
{
    return _mm256_castps_si256(
        _mm256_blendv_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _mm256_castsi256_ps(take)));
}

// Lane by lane, the smallest (Lowest) or largest value met so far and the
// first point that brought it: a lane meets its points in the list's order
// and takes one only when it is strictly better. It starts at a value no
// point has, with index INT_MAX.
template <bool Lowest>
struct WideBest {
    __m256i value;
    __m256i index;
};

template <bool Lowest>
__attribute__((target("avx2"))) inline WideBest<Lowest> NoBest()
{
    return {_mm256_set1_epi32(Lowest ? INT_MAX : INT_MIN), _mm256_set1_epi32(INT_MAX)};
}

// The values of eight points at index.
template <bool Lowest>
__attribute__((target("avx2"))) inline void Offer(WideBest<Lowest>& best, __m256i value, __m256i index)
{
    const __m256i take = Lowest ? _mm256_cmpgt_epi32(best.value, value) : _mm256_cmpgt_epi32(value, best.value);
    best.value = Select(best.value, value, take);
    best.index = Select(best.index, index, take);
}

// Offer of the points where on is set: the others offer the start value,
// which is never better.
template <bool Lowest>
__attribute__((target("avx2"))) inline void OfferOn(WideBest<Lowest>& best, __m256i value, __m256i index, __m256i on)
{
    Offer(best, Select(_mm256_set1_epi32(Lowest ? INT_MAX : INT_MIN), value, on), index);
}

// The best of all lanes, and the first point of those that bring it.
template <bool Lowest>
__attribute__((target("avx2"))) inline void Reduce(const WideBest<Lowest>& best, int& value, int& index)
{
    value = Lowest ? LaneMin(best.value) : LaneMax(best.value);
    const __m256i at = _mm256_cmpeq_epi32(best.value, _mm256_set1_epi32(value));
    index = LaneMin(Select(_mm256_set1_epi32(INT_MAX), best.index, at));
}

// A point after the lanes' ones: taken where strictly better.
inline void OfferLast(int& best, int& bestIndex, int value, int index, bool lowest)
{
    if (lowest ? value < best : value > best) {
        best = value;
        bestIndex = index;
    }
}

// The first points of the smallest and largest sums and differences among
// the whole blocks of eight, into corner and cornerIdx.
__attribute__((target("avx2"))) void WideCorners(const VTPoint_<int>* p, int whole, int* corner, int* cornerIdx)
{
    WideBest<true> loSum = NoBest<true>(), loDiff = NoBest<true>();
    WideBest<false> hiSum = NoBest<false>(), hiDiff = NoBest<false>();
    const __m256i eight = _mm256_set1_epi32(8);
    __m256i index = LaneIndices();
    for (int k = 0; k < whole; k += 8, index = _mm256_add_epi32(index, eight)) {
        __m256i x, y;
        LoadEight(p + k, x, y);
        const __m256i s = _mm256_add_epi32(x, y);
        const __m256i d = _mm256_sub_epi32(y, x);
        Offer(loSum, s, index);
        Offer(loDiff, d, index);
        Offer(hiSum, s, index);
        Offer(hiDiff, d, index);
    }
    Reduce(loSum, corner[0], cornerIdx[0]);
    Reduce(loDiff, corner[1], cornerIdx[1]);
    Reduce(hiSum, corner[2], cornerIdx[2]);
    Reduce(hiDiff, corner[3], cornerIdx[3]);
}

// The first points at the ends of two lines of x (AlongX) or of y among the
// whole blocks of eight.
template <bool AlongX>
__attribute__((target("avx2"))) void WideLineEnds(const VTPoint_<int>* p, int whole, PointLineExtreme& first,
                                                  PointLineExtreme& second)
{
    const __m256i firstLine = _mm256_set1_epi32(first.value);
    const __m256i secondLine = _mm256_set1_epi32(second.value);
    WideBest<true> firstLo = NoBest<true>(), secondLo = NoBest<true>();
    WideBest<false> firstHi = NoBest<false>(), secondHi = NoBest<false>();
    const __m256i eight = _mm256_set1_epi32(8);
    __m256i index = LaneIndices();
    for (int k = 0; k < whole; k += 8, index = _mm256_add_epi32(index, eight)) {
        __m256i x, y;
        LoadEight(p + k, x, y);
        const __m256i along = AlongX ? x : y;
        const __m256i other = AlongX ? y : x;
        const __m256i onFirst = _mm256_cmpeq_epi32(along, firstLine);
        const __m256i onSecond = _mm256_cmpeq_epi32(along, secondLine);
        // Most blocks have no point on either line, and would offer nothing.
        const __m256i onEither = _mm256_or_si256(onFirst, onSecond);
        if (_mm256_testz_si256(onEither, onEither))
            continue;
        OfferOn(firstLo, other, index, onFirst);
        OfferOn(firstHi, other, index, onFirst);
        OfferOn(secondLo, other, index, onSecond);
        OfferOn(secondHi, other, index, onSecond);
    }
    Reduce(firstLo, first.lo, first.loIdx);
    Reduce(firstHi, first.hi, first.hiIdx);
    Reduce(secondLo, second.lo, second.loIdx);
    Reduce(secondHi, second.hi, second.hiIdx);
}

// FindPlain eight points at a time: the extremes of x and y in one pass,
// the first points of the corners in a second, and those at the lines'
// ends in one pass for the lines of each coordinate, each pass with no
// more lanes than the registers hold. False, with nothing found, when a
// coordinate, sum or difference takes INT_MIN or INT_MAX, the lanes'
// values of no point.
__attribute__((target("avx2"))) bool FindWide(const std::vector<VTPoint_<int>>& points, PointSetExtremes& e)
{
    const VTPoint_<int>* p = points.data();
    const int n = static_cast<int>(points.size());
    const int whole = n - n % 8;
    __m256i loX = _mm256_set1_epi32(p[0].x), hiX = loX;
    __m256i loY = _mm256_set1_epi32(p[0].y), hiY = loY;
    for (int k = 0; k < whole; k += 8) {
        __m256i x, y;
        LoadEight(p + k, x, y);
        loX = _mm256_min_epi32(loX, x);
        hiX = _mm256_max_epi32(hiX, x);
        loY = _mm256_min_epi32(loY, y);
        hiY = _mm256_max_epi32(hiY, y);
    }
    e.minX.value = LaneMin(loX);
    e.maxX.value = LaneMax(hiX);
    e.minY.value = LaneMin(loY);
    e.maxY.value = LaneMax(hiY);
    int corner[4];
    int* const cornerIdx = e.cornerIdx;
    WideCorners(p, whole, corner, cornerIdx);
    for (int k = whole; k < n; ++k) {
        e.minX.value = std::min(e.minX.value, p[k].x);
        e.maxX.value = std::max(e.maxX.value, p[k].x);
        e.minY.value = std::min(e.minY.value, p[k].y);
        e.maxY.value = std::max(e.maxY.value, p[k].y);
        OfferLast(corner[0], cornerIdx[0], p[k].x + p[k].y, k, true);
        OfferLast(corner[1], cornerIdx[1], p[k].y - p[k].x, k, true);
        OfferLast(corner[2], cornerIdx[2], p[k].x + p[k].y, k, false);
        OfferLast(corner[3], cornerIdx[3], p[k].y - p[k].x, k, false);
    }
    if (e.minX.value == INT_MIN || e.minY.value == INT_MIN || corner[0] == INT_MIN || corner[1] == INT_MIN ||
        e.maxX.value == INT_MAX || e.maxY.value == INT_MAX || corner[2] == INT_MAX || corner[3] == INT_MAX) {
        e = PointSetExtremes();
        return false;
    }
    WideLineEnds<true>(p, whole, e.minX, e.maxX);
    WideLineEnds<false>(p, whole, e.minY, e.maxY);
    PointLineExtreme* const lines[4] = {&e.minX, &e.minY, &e.maxX, &e.maxY};
    for (int k = whole; k < n; ++k)
        for (int l = 0; l < 4; ++l) {
            const int along = l % 2 == 0 ? p[k].x : p[k].y;
            const int other = l % 2 == 0 ? p[k].y : p[k].x;
            if (along == lines[l]->value) {
                OfferLast(lines[l]->lo, lines[l]->loIdx, other, k, true);
                OfferLast(lines[l]->hi, lines[l]->hiIdx, other, k, false);
            }
        }
    return true;
}
#endif

}  // namespace

PointSetExtremes FindPointSetExtremes(const std::vector<VTPoint_<int>>& points)
{
    PointSetExtremes e;
#if KIT_AVX2_TARGET
    static_assert(sizeof(VTPoint_<int>) == 8, "points are read as x, y pairs");
    const bool wide = Avx2Usable();
    if (wide && points.size() >= 16 && FindWide(points, e))
        return e;
#endif
    FindPlain(points, e);
    return e;
}

}  // namespace veltrosan
