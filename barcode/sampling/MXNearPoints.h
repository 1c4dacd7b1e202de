#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/Avx2Usable.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// Points searched again and again for those near a point, in list order:
// columns and rows apart, eight at a time where AVX2 runs, else four.
// Inline: a location searches a few hundred times, most searches over a few
// dozen points.
class NearPoints {
public:
    // The n points pointAt(0), ..., pointAt(n - 1).
    template <class PointAt>
    void assign(std::size_t n, PointAt pointAt)
    {
        const std::size_t padded = (n + 7) / 8 * 8;
        columns_.resize(padded);
        rows_.resize(padded);
        for (std::size_t v = 0; v < n; ++v) {
            const VTPoint_<int>& p = pointAt(v);
            columns_[v] = p.x;
            rows_[v] = p.y;
        }
        // No point searched for comes near the rest of the last eight.
        std::fill(columns_.begin() + static_cast<std::ptrdiff_t>(n), columns_.end(), kFarAway);
        std::fill(rows_.begin() + static_cast<std::ptrdiff_t>(n), rows_.end(), kFarAway);
    }

    // The first of the points from v on within dx columns and dy rows of p
    // (dx and dy at least 0, |p.x| and |p.y| under 2^28), or end().
    std::size_t next(std::size_t v, const VTPoint_<int>& p, int dx, int dy) const
    {
        const std::size_t n = columns_.size();
        const int* const columns = columns_.data();
        const int* const rows = rows_.data();
#if KIT_AVX2_TARGET
        if (avx2_)
            return nextAvx2(columns, rows, n, v, p, dx, dy);
#endif
#if defined(__SSE2__)
        // From the four that hold v, those before it masked off.
        const __m128i px = _mm_set1_epi32(p.x);
        const __m128i py = _mm_set1_epi32(p.y);
        const __m128i rx = _mm_set1_epi32(dx);
        const __m128i ry = _mm_set1_epi32(dy);
        const __m128i lx = _mm_set1_epi32(-dx);
        const __m128i ly = _mm_set1_epi32(-dy);
        std::size_t at = v & ~static_cast<std::size_t>(3);
        unsigned before = (1u << (v - at)) - 1u;
        for (; at < n; at += 4, before = 0) {
            const __m128i ox = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + at)), px);
            const __m128i oy = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + at)), py);
            const __m128i far = _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi32(ox, rx), _mm_cmpgt_epi32(lx, ox)),
                                             _mm_or_si128(_mm_cmpgt_epi32(oy, ry), _mm_cmpgt_epi32(ly, oy)));
            const unsigned near = ~static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(far))) & 15u & ~before;
            if (near != 0)
                return at + static_cast<std::size_t>(__builtin_ctz(near));
        }
        return n;
#else
        for (; v < n; ++v)
            if (std::abs(columns[v] - p.x) <= dx && std::abs(rows[v] - p.y) <= dy)
                return v;
        return n;
#endif
    }

    // Past the last point; at least the count of points.
    std::size_t end() const { return columns_.size(); }

private:
    static constexpr int kFarAway = 1 << 29;

#if KIT_AVX2_TARGET
    // next over n points, a multiple of eight: a coordinate lies within d
    // of c where its offset from c - d, taken unsigned, is at most 2d.
    __attribute__((target("avx2"))) static std::size_t nextAvx2(const int* columns, const int* rows, std::size_t n,
                                                                std::size_t v, const VTPoint_<int>& p, int dx, int dy)
    {
        const __m256i lx = _mm256_set1_epi32(p.x - dx);
        const __m256i ly = _mm256_set1_epi32(p.y - dy);
        const __m256i wx = _mm256_set1_epi32(2 * dx);
        const __m256i wy = _mm256_set1_epi32(2 * dy);
        std::size_t at = v & ~static_cast<std::size_t>(7);
        unsigned before = (1u << (v - at)) - 1u;
        for (; at < n; at += 8, before = 0) {
            const __m256i ox = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + at)), lx);
            const __m256i oy = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows + at)), ly);
            const __m256i inside = _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_min_epu32(ox, wx), ox),
                                                    _mm256_cmpeq_epi32(_mm256_min_epu32(oy, wy), oy));
            const unsigned near = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(inside))) & ~before;
            if (near != 0)
                return at + static_cast<std::size_t>(__builtin_ctz(near));
        }
        return n;
    }
#endif

    std::vector<int> columns_;
    std::vector<int> rows_;
    bool avx2_ = Avx2Usable();
};

}  // namespace kjq
}  // namespace veltrosan
