#include "imaging/NearestRowSampler.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/Avx2Usable.h"
#include "imaging/SixteenPointsInside.h"

namespace veltrosan {

#if KIT_AVX2_TARGET
namespace {

// The pixels at sixteen offsets into data where inside holds a point's
// lane, border elsewhere, into out.
__attribute__((target("avx2"))) inline void SampleSixteen(const unsigned char* data, const __m256i offsets[2],
                                                          const __m256i inside[2], unsigned char border,
                                                          unsigned char* out)
{
    const __m256i pixels =
        GatherSixteen(data, offsets, inside, _mm256_set1_epi32(border), _mm256_set1_epi32(0xFF));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_packus_epi16(_mm256_castsi256_si128(pixels), _mm256_extracti128_si256(pixels, 1)));
}

// The sixteen pixels of the points at xy into out: false where one lies
// in the last three columns of the last row, which four bytes read at it
// would run past.
__attribute__((target("avx2"))) inline bool SampleSixteenAt(const unsigned char* data, const short* xy,
                                                            __m256i lastSafe, __m256i bounds, __m256i toOffset,
                                                            unsigned char border, unsigned char* out)
{
    __m256i offsets[2];
    __m256i inside[2] = {_mm256_set1_epi32(-1), _mm256_set1_epi32(-1)};
    if (!SixteenPointsInside(xy, lastSafe, toOffset, offsets) &&
        !SixteenPointsMasked<0>(xy, bounds, lastSafe, toOffset, inside, offsets))
        return false;
    SampleSixteen(data, offsets, inside, border, out);
    return true;
}

// From pixel i, sixteen at a time, and the last few with the points before
// them, or padded to sixteen in a shorter row, while none lies where
// SampleSixteenAt refuses: where the next sixteen, or the last few, do.
__attribute__((target("avx2"))) int SampleRuns(const unsigned char* data, int step, int cols, int rows,
                                               unsigned char border, const short* xy, int i, int n,
                                               unsigned char* out)
{
    // Points in 0..cols - 4 by 0..rows - 1 are read as they are.
    const __m256i lastSafe = _mm256_set1_epi32((rows - 1) << 16 | (cols - 4));
    const __m256i bounds = _mm256_set1_epi32(rows << 16 | cols);
    const __m256i toOffset = _mm256_set1_epi32(step << 16 | 1);
    for (; i + 16 <= n; i += 16)
        if (!SampleSixteenAt(data, xy + 2 * i, lastSafe, bounds, toOffset, border, out + i))
            return i;
    if (i == n)
        return n;
    // A row of sixteen or more ends on its last sixteen points, those taken
    // already taken again alike, with no padding copied.
    if (n >= 16)
        return SampleSixteenAt(data, xy + 2 * (n - 16), lastSafe, bounds, toOffset, border, out + n - 16) ? n : i;
    const TailCells tail(xy + 2 * i, nullptr, n - i);
    unsigned char sampled[16];
    if (!SampleSixteenAt(data, tail.xy, lastSafe, bounds, toOffset, border, sampled))
        return i;
    std::memcpy(out + i, sampled, static_cast<size_t>(n - i));
    return n;
}

}  // namespace
#endif

NearestRowSampler::NearestRowSampler(const cv::Mat& src, unsigned char border)
    : mData(src.data), mStep(static_cast<int>(src.step[0])), mCols(src.cols), mRows(src.rows), mBorder(border)
{
}

void NearestRowSampler::Row(const short* xy, int n, unsigned char* out) const
{
    // Held apart from the members, which out might alias.
    const unsigned char* const data = mData;
    const unsigned char border = mBorder;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i all = _mm_set1_epi32(-1);
    // Inside is 0 <= x < cols and 0 <= y < rows, as x, y pairs.
    const __m128i limits = _mm_set1_epi32(mRows << 16 | mCols);
    const __m128i toOffset = _mm_set1_epi32(mStep << 16 | 1);
    alignas(16) int offsets[8];
#if KIT_AVX2_TARGET
    const bool wide = Avx2Usable();
    // The runs read four bytes at each point inside.
    const bool runs = wide && mCols > 3 && mRows > 0;
#endif
    for (;; i += 8) {
#if KIT_AVX2_TARGET
        if (runs)
            i = SampleRuns(data, mStep, mCols, mRows, border, xy, i, n, out);
#endif
        if (i + 8 > n)
            break;
        const __m128i xy0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xy + 2 * i));
        const __m128i xy1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xy + 2 * i + 8));
        const __m128i in0 = _mm_andnot_si128(_mm_cmplt_epi16(xy0, zero), _mm_cmplt_epi16(xy0, limits));
        const __m128i in1 = _mm_andnot_si128(_mm_cmplt_epi16(xy1, zero), _mm_cmplt_epi16(xy1, limits));
        // A point is inside when both its halves are.
        const int inside = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(in0, all))) |
                           _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(in1, all))) << 4;
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets), _mm_madd_epi16(xy0, toOffset));
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets + 4), _mm_madd_epi16(xy1, toOffset));
        if (inside == 0xFF) {
            for (int k = 0; k < 8; ++k)
                out[i + k] = data[offsets[k]];
        } else {
            for (int k = 0; k < 8; ++k)
                out[i + k] = inside >> k & 1 ? data[offsets[k]] : border;
        }
    }
#endif
    for (; i < n; ++i) {
        const int x = xy[2 * i], y = xy[2 * i + 1];
        out[i] = static_cast<unsigned>(x) < static_cast<unsigned>(mCols) &&
                         static_cast<unsigned>(y) < static_cast<unsigned>(mRows)
                     ? data[static_cast<ptrdiff_t>(y) * mStep + x]
                     : border;
    }
}

}  // namespace veltrosan
