#include "imaging/BilinearRowResampler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/Avx2Usable.h"
#include "imaging/SixteenPointsInside.h"

namespace veltrosan {

namespace {

constexpr int kFractionBits = 5;
constexpr int kFractions = 1 << kFractionBits;
constexpr int kFractionPairs = kFractions * kFractions;
constexpr int kShortLimit = 32768;
// The products of two fractions sum to 1024; half of that rounds.
constexpr int kSumBits = 2 * kFractionBits;
constexpr int kHalf = 1 << (kSumBits - 1);

#if defined(__SSE2__)
// A source pixel and its right neighbour as one 16-bit lane, the left low.
int Pair(const unsigned char* p)
{
    std::uint16_t pair;
    std::memcpy(&pair, p, sizeof pair);
    return pair;
}

// Offsets of pixels inside are not negative.
template <int... k>
void Gather(const unsigned char* data, int step, const unsigned* offsets, __m128i& top, __m128i& bottom,
            std::integer_sequence<int, k...>)
{
    const unsigned char* below = data + step;
    ((top = _mm_insert_epi16(top, Pair(data + offsets[k]), k),
      bottom = _mm_insert_epi16(bottom, Pair(below + offsets[k]), k)),
     ...);
}
#endif

#if KIT_AVX2_TARGET
// The blends of sixteen points from their pixel pairs in the top and bottom
// rows, pixel and right neighbour in each 16-bit lane, and their fraction
// pairs at fractions, into out.
//
// Each row pair blends as one multiply-add of bytes, a * (32 - fx) + b * fx,
// below 8161. With d the bottom's sum less the top's, the rounded sum of the
// rows, (32 * top + d * fy + 512) >> 10, is (top + 16 + (d * fy >> 5)) >> 5,
// as dividing by 32 twice floors as dividing by 1024 once; d * fy >> 5 is the
// high half of 2d times 1024 fy, all in 16 bits. The last step, s + 16 >> 5
// of a sum s below 8161, is the rounded high product of s and 1024 in one.
__attribute__((target("avx2"))) inline void BlendSixteen(__m256i top, __m256i bottom,
                                                         const unsigned short* fractions, unsigned char* out)
{
    const __m256i fractionMask = _mm256_set1_epi16(kFractions - 1);
    const __m256i yMask = _mm256_set1_epi16((kFractions - 1) << (2 * kFractionBits));
    const __m256i spread = _mm256_set1_epi16(0xFF);
    const __m256i whole = _mm256_set1_epi16(kFractions);
    const __m256i rounded = _mm256_set1_epi16(1 << (15 - kFractionBits));
    const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fractions));
    // Bytes 32 - fx and fx: fx * 256 + 32 - fx.
    const __m256i wx = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(f, fractionMask), spread), whole);
    const __m256i fy = _mm256_and_si256(_mm256_slli_epi16(f, kFractionBits), yMask);
    const __m256i a0 = _mm256_maddubs_epi16(top, wx);
    const __m256i a1 = _mm256_maddubs_epi16(bottom, wx);
    const __m256i d = _mm256_slli_epi16(_mm256_sub_epi16(a1, a0), 1);
    const __m256i v = _mm256_mulhrs_epi16(_mm256_add_epi16(a0, _mm256_mulhi_epi16(d, fy)), rounded);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
}

// Sixteen bytes at data + a in the low half and data + b in the high.
__attribute__((target("avx2"))) inline __m256i LoadTwoSixteen(const unsigned char* a, const unsigned char* b)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), 1);
}

// The pixel pairs of the sixteen points inside at xy, whose offsets are at
// offsets, in the top and bottom rows as GatherSixteen reads them, without
// gathers: where each eight lie on their first's row or the next, within
// fourteen columns right of it, the three rows' sixteen bytes from the first
// are loaded, shuffled and picked by row. False otherwise, or where a load
// starting past readEnd, two rows above the last one that ends in the image,
// would run past its last pixel.
__attribute__((target("avx2"))) inline bool NearbySixteen(const unsigned char* data, int step, const short* xy,
                                                          const __m256i offsets[2], int readEnd, __m256i& top,
                                                          __m256i& bottom)
{
    const int first = _mm256_cvtsi256_si32(offsets[0]);
    const int ninth = _mm256_cvtsi256_si32(offsets[1]);
    if (std::max(first, ninth) > readEnd)
        return false;
    const __m256i xy0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xy));
    const __m256i xy1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xy + 16));
    // Points inside are not negative: the rows' and columns' steps from the
    // first as one y << 16 | x lane, less a row step, lie in 0..14 only on
    // its row or the next.
    const __m256i d0 = _mm256_sub_epi32(xy0, _mm256_broadcastd_epi32(_mm256_castsi256_si128(xy0)));
    const __m256i d1 = _mm256_sub_epi32(xy1, _mm256_broadcastd_epi32(_mm256_castsi256_si128(xy1)));
    const __m256i rowStep = _mm256_set1_epi32(1 << 16);
    const __m256i x0 = _mm256_andnot_si256(rowStep, d0);
    const __m256i x1 = _mm256_andnot_si256(rowStep, d1);
    const __m256i span = _mm256_set1_epi32(14);
    const __m256i near = _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_min_epu32(x0, span), x0),
                                          _mm256_cmpeq_epi32(_mm256_min_epu32(x1, span), x1));
    if (_mm256_movemask_epi8(near) != -1)
        return false;
    // Byte 2k picks point k's pixel, byte 2k + 1 its right neighbour; lanes
    // of points on the next row are all ones in next.
    const __m256i steps = _mm256_permute4x64_epi64(_mm256_packus_epi32(x0, x1), 0xD8);
    const __m256i picks = _mm256_add_epi16(_mm256_mullo_epi16(steps, _mm256_set1_epi16(0x101)),
                                           _mm256_set1_epi16(0x100));
    const __m256i next = _mm256_permute4x64_epi64(
        _mm256_packs_epi32(_mm256_cmpgt_epi32(d0, span), _mm256_cmpgt_epi32(d1, span)), 0xD8);
    const unsigned char* a = data + first;
    const unsigned char* b = data + ninth;
    const __m256i row0 = _mm256_shuffle_epi8(LoadTwoSixteen(a, b), picks);
    const __m256i row1 = _mm256_shuffle_epi8(LoadTwoSixteen(a + step, b + step), picks);
    const __m256i row2 = _mm256_shuffle_epi8(LoadTwoSixteen(a + 2 * step, b + 2 * step), picks);
    top = _mm256_blendv_epi8(row0, row1, next);
    bottom = _mm256_blendv_epi8(row1, row2, next);
    return true;
}

// The blends of the sixteen points at xy, with their fraction pairs at
// fractions, into out: false where one blends partly outside, or inside in
// the last three columns of the last row pair, which four bytes read at
// it would run past. A point wholly outside blends four borders, which is
// the border; with the edge pixels repeated only points inside are taken.
__attribute__((target("avx2"))) inline bool BlendSixteenAt(const unsigned char* data, int step, const short* xy,
                                                           const unsigned short* fractions, __m256i lastSafe,
                                                           __m256i insideEnd, __m256i toOffset, __m256i borders,
                                                           int readEnd, bool replicate, unsigned char* out)
{
    const __m256i pair = _mm256_set1_epi32(0xFFFF);
    __m256i offsets[2];
    if (SixteenPointsInside(xy, lastSafe, toOffset, offsets)) {
        __m256i top;
        __m256i bottom;
        if (!NearbySixteen(data, step, xy, offsets, readEnd, top, bottom)) {
            top = GatherSixteen(data, offsets, pair);
            bottom = GatherSixteen(data + step, offsets, pair);
        }
        BlendSixteen(top, bottom, fractions, out);
        return true;
    }
    __m256i inside[2];
    if (replicate || !SixteenPointsMasked<1>(xy, insideEnd, lastSafe, toOffset, inside, offsets))
        return false;
    BlendSixteen(GatherSixteen(data, offsets, inside, borders, pair),
                 GatherSixteen(data + step, offsets, inside, borders, pair), fractions, out);
    return true;
}

// From pixel i, sixteen at a time, and the last few with the points before
// them, or padded to sixteen in a shorter row, while BlendSixteenAt takes
// them: where the next sixteen, or the last few, it does not.
__attribute__((target("avx2"))) int BlendRuns(const unsigned char* data, int step, int cols, int rows,
                                              unsigned char border, bool replicate, const short* xy,
                                              const unsigned short* fractions, int i, int n, unsigned char* out)
{
    // Points in 0..cols - 4 by 0..rows - 2 are read as they are.
    const __m256i lastSafe = _mm256_set1_epi32((rows - 2) << 16 | (cols - 4));
    const __m256i insideEnd = _mm256_set1_epi32((rows - 1) << 16 | (cols - 1));
    const __m256i toOffset = _mm256_set1_epi32(step << 16 | 1);
    // The border as a pixel pair.
    const __m256i borders = _mm256_set1_epi32(border * 0x101);
    // Sixteen bytes read two rows below this offset end in the image.
    const int readEnd = step * (rows - 3) + cols - 16;
    for (; i + 16 <= n; i += 16)
        if (!BlendSixteenAt(data, step, xy + 2 * i, fractions + i, lastSafe, insideEnd, toOffset, borders, readEnd,
                            replicate, out + i))
            return i;
    if (i == n)
        return n;
    // A row of sixteen or more ends on its last sixteen points: those made
    // already are made again alike, and the run reads no padding points,
    // which lie far from the rest and would take the gathers.
    if (n >= 16)
        return BlendSixteenAt(data, step, xy + 2 * (n - 16), fractions + n - 16, lastSafe, insideEnd, toOffset,
                              borders, readEnd, replicate, out + n - 16)
                   ? n
                   : i;
    const TailCells tail(xy + 2 * i, fractions + i, n - i);
    unsigned char blended[16];
    if (!BlendSixteenAt(data, step, tail.xy, tail.fractions, lastSafe, insideEnd, toOffset, borders, readEnd,
                        replicate, blended))
        return i;
    std::memcpy(out + i, blended, static_cast<size_t>(n - i));
    return n;
}
#endif

int Mix(int a, int b, int fraction)
{
    return a * (kFractions - fraction) + b * fraction;
}

}  // namespace

BilinearRowResampler::BilinearRowResampler(const cv::Mat& src, unsigned char border, bool replicate)
    : mData(src.data), mStep(static_cast<int>(src.step[0])), mCols(src.cols), mRows(src.rows), mBorder(border),
      mReplicate(replicate)
{
}

bool BilinearRowResampler::Serves(const cv::Mat& src)
{
    return src.type() == CV_8UC1 && src.dims == 2 && src.cols < kShortLimit && src.rows < kShortLimit &&
           src.step[0] < static_cast<size_t>(kShortLimit);
}

unsigned char BilinearRowResampler::Blend(int x, int y, int fraction) const
{
    fraction &= kFractionPairs - 1;
    const int fx = fraction & (kFractions - 1);
    const int fy = fraction >> kFractionBits;
    int v[4];
    if (static_cast<unsigned>(x) < static_cast<unsigned>(mCols - 1) &&
        static_cast<unsigned>(y) < static_cast<unsigned>(mRows - 1)) {
        const unsigned char* p = mData + static_cast<ptrdiff_t>(y) * mStep + x;
        v[0] = p[0], v[1] = p[1], v[2] = p[mStep], v[3] = p[mStep + 1];
    } else if (mReplicate) {
        for (int k = 0; k < 4; ++k) {
            const int px = std::clamp(x + (k & 1), 0, mCols - 1);
            const int py = std::clamp(y + (k >> 1), 0, mRows - 1);
            v[k] = mData[static_cast<ptrdiff_t>(py) * mStep + px];
        }
    } else {
        // Wholly outside is the border; partly outside, the pixels outside are.
        if (x >= mCols || x + 1 < 0 || y >= mRows || y + 1 < 0)
            return mBorder;
        for (int k = 0; k < 4; ++k) {
            const int px = x + (k & 1);
            const int py = y + (k >> 1);
            const bool inside = px >= 0 && px < mCols && py >= 0 && py < mRows;
            v[k] = inside ? mData[static_cast<ptrdiff_t>(py) * mStep + px] : mBorder;
        }
    }
    const int top = Mix(v[0], v[1], fx);
    const int bottom = Mix(v[2], v[3], fx);
    return static_cast<unsigned char>((Mix(top, bottom, fy) + kHalf) >> kSumBits);
}

void BilinearRowResampler::Row(const short* xy, const unsigned short* fractions, int n, unsigned char* out) const
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Inside is 0 <= x < cols - 1 and 0 <= y < rows - 1, as x, y pairs.
    const __m128i limits = _mm_set1_epi32((mRows - 1) << 16 | ((mCols - 1) & 0xFFFF));
    const __m128i toOffset = _mm_set1_epi32(mStep << 16 | 1);
    const __m128i low = _mm_set1_epi16(0xFF);
    const __m128i fractionMask = _mm_set1_epi16(kFractions - 1);
    const __m128i whole = _mm_set1_epi16(kFractions);
    const __m128i half = _mm_set1_epi32(kHalf);
    alignas(16) unsigned offsets[8];
#if KIT_AVX2_TARGET
    const bool wide = Avx2Usable();
    // The runs read four bytes a row at each point inside.
    const bool runs = wide && mCols > 3 && mRows > 1;
#endif
    for (;; i += 8) {
#if KIT_AVX2_TARGET
        if (runs)
            i = BlendRuns(mData, mStep, mCols, mRows, mBorder, mReplicate, xy, fractions, i, n, out);
#endif
        if (i + 8 > n)
            break;
        const __m128i xy0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xy + 2 * i));
        const __m128i xy1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xy + 2 * i + 8));
        const __m128i in0 = _mm_andnot_si128(_mm_cmplt_epi16(xy0, zero), _mm_cmplt_epi16(xy0, limits));
        const __m128i in1 = _mm_andnot_si128(_mm_cmplt_epi16(xy1, zero), _mm_cmplt_epi16(xy1, limits));
        if (_mm_movemask_epi8(_mm_and_si128(in0, in1)) != 0xFFFF) {
            for (int k = i; k < i + 8; ++k)
                out[k] = Blend(xy[2 * k], xy[2 * k + 1], fractions[k]);
            continue;
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets), _mm_madd_epi16(xy0, toOffset));
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets + 4), _mm_madd_epi16(xy1, toOffset));
        __m128i top = zero;
        __m128i bottom = zero;
        Gather(mData, mStep, offsets, top, bottom, std::make_integer_sequence<int, 8>());
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fractions + i));
        const __m128i fx = _mm_and_si128(f, fractionMask);
        const __m128i fy = _mm_and_si128(_mm_srli_epi16(f, kFractionBits), fractionMask);
        const __m128i gx = _mm_sub_epi16(whole, fx);
        const __m128i gy = _mm_sub_epi16(whole, fy);
        // top * (32 - fx) + right * fx stays below 8161: 16 bits hold it.
        const __m128i a0 = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(top, low), gx),
                                         _mm_mullo_epi16(_mm_srli_epi16(top, 8), fx));
        const __m128i a1 = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(bottom, low), gx),
                                         _mm_mullo_epi16(_mm_srli_epi16(bottom, 8), fx));
        const __m128i s0 = _mm_madd_epi16(_mm_unpacklo_epi16(a0, a1), _mm_unpacklo_epi16(gy, fy));
        const __m128i s1 = _mm_madd_epi16(_mm_unpackhi_epi16(a0, a1), _mm_unpackhi_epi16(gy, fy));
        const __m128i v0 = _mm_srai_epi32(_mm_add_epi32(s0, half), kSumBits);
        const __m128i v1 = _mm_srai_epi32(_mm_add_epi32(s1, half), kSumBits);
        const __m128i v = _mm_packs_epi32(v0, v1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(v, v));
    }
#endif
    for (; i < n; ++i)
        out[i] = Blend(xy[2 * i], xy[2 * i + 1], fractions[i]);
}

}  // namespace veltrosan
