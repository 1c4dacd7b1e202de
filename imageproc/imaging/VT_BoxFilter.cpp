/*
 * Sums 8-bit pixels over a sliding rectangle in two passes. The row filter turns a row of pixels
 * into 32-bit sums of ksize neighbours, and the column filter adds ksize such rows into plain
 * 32-bit totals. Both update a running sum by what enters and leaves the window, so the cost per
 * pixel hardly depends on the window size. boxFilter prepares a zeroed output, has
 * VT_createBoxFilter choose the sum type and pair the filters in an engine, then sets the time
 * budget before applying it.
 */
#include "falvex/VT_BoxFilter.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veltrosan {

namespace {

// One channel: the first sum is taken in full, every later one is the
// previous plus the difference of the bytes entering and leaving. Eight
// differences at a time are formed and prefix-summed in the register.
void RowSumOneChannel(const unsigned char* src, int* dst, int width, int ksize)
{
    int s = 0;
    // src must hold width + ksize - 1 readable bytes, since the last window starts at width - 1.
    for (int k = 0; k < ksize; ++k)
        s += src[k];
    dst[0] = s;
    int x = 1;
#if defined(__SSE2__)
    // The running sum stays in a register, broadcast to every lane.
    const __m128i zero = _mm_setzero_si128();
    __m128i base = _mm_set1_epi32(s);
    for (; x + 8 <= width; x += 8) {
        const __m128i entering =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + x - 1 + ksize)), zero);
        const __m128i leaving =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + x - 1)), zero);
        // Eight running differences stay within +-2040, so 16 bits hold them.
        __m128i d = _mm_sub_epi16(entering, leaving);
        // Three shifted adds make the prefix sums: differences 1, 2, 3, 4 become 1, 3, 5, 7 and
        // then 1, 3, 6, 10; the third add carries the lower four lanes into the upper four.
        d = _mm_add_epi16(d, _mm_slli_si128(d, 2));
        d = _mm_add_epi16(d, _mm_slli_si128(d, 4));
        d = _mm_add_epi16(d, _mm_slli_si128(d, 8));
        // Pairing each 16-bit value with itself puts it in the top half of a 32-bit lane, and the
        // arithmetic shift brings it down with its sign, so -3 stays -3.
        const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(d, d), 16);
        const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(d, d), 16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_add_epi32(base, lo));
        const __m128i upper = _mm_add_epi32(base, hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + 4), upper);
        // The top lane is dst[x + 7], the sum the next eight differences build on.
        base = _mm_shuffle_epi32(upper, 0xFF);
    }
    s = _mm_cvtsi128_si32(base);
#endif
    for (; x < width; ++x) {
        // With ksize 3 and bytes 1, 2, 3, 4 the first sum is 6 and the next is 6 + 4 - 1 = 9.
        s += src[x - 1 + ksize] - src[x - 1];
        dst[x] = s;
    }
}

// out = sum + newest; sum = out - oldest.
void ColumnStep(int* sum, const int* newest, const int* oldest, int* out, int width)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= width; x += 4) {
        const __m128i s = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sum + x)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(newest + x)));
        // out is stored before oldest is read, so the two must not share memory.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), s);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sum + x),
                         _mm_sub_epi32(s, _mm_loadu_si128(reinterpret_cast<const __m128i*>(oldest + x))));
    }
#endif
    for (; x < width; ++x) {
        const int s = sum[x] + newest[x];
        out[x] = s;
        sum[x] = s - oldest[x];
    }
}

}  // namespace

template <>
void VT_RowSum<unsigned char, int>::operator()(const unsigned char* src, unsigned char* dstBytes, int width,
                                               int channels)
{
    int* dst = reinterpret_cast<int*>(dstBytes);
    if (width <= 0 || channels <= 0)
        return;
    if (channels == 1) {
        RowSumOneChannel(src, dst, width, ksize);
        return;
    }
    // Channels are interleaved, so each is summed on its own with a stride of channels; n counts
    // ints, not pixels.
    const int n = width * channels;
    for (int c = 0; c < channels; ++c) {
        int s = 0;
        for (int k = 0; k < ksize; ++k)
            s += src[c + k * channels];
        dst[c] = s;
        for (int i = c + channels; i < n; i += channels) {
            s += src[i - channels + ksize * channels] - src[i - channels];
            dst[i] = s;
        }
    }
}

template <>
void VT_ColumnSum<int, unsigned char>::operator()(const unsigned char** src, unsigned char* dst, int dstStep,
                                                  int dstCount, int width)
{
    if (width <= 0 || dstCount <= 0)
        return;
    // A new width makes the kept sums meaningless, so they are dropped and rebuilt below.
    if (sum.size() != static_cast<size_t>(width)) {
        sum.assign(static_cast<size_t>(width), 0);
        sumCount = 0;
    }
    // A zero sumCount marks a fresh start: the first ksize - 1 rows are added up without output.
    // Later calls skip this and carry on from the kept sums, so their src must begin at the oldest
    // row of the next window.
    if (sumCount == 0) {
        std::fill(sum.begin(), sum.end(), 0);
        for (int i = 0; i < ksize - 1; ++i) {
            const int* row = reinterpret_cast<const int*>(src[i]);
            for (int x = 0; x < width; ++x)
                sum[static_cast<size_t>(x)] += row[x];
        }
        sumCount = ksize - 1;
    }
    // On entry to each step sum covers ksize - 1 rows. With ksize 3 it holds rows 0 and 1; row 2
    // is added, the total written, and row 0 removed, leaving rows 1 and 2. src therefore needs
    // dstCount + ksize - 1 row pointers, and dstStep is in bytes.
    for (int i = 0; i < dstCount; ++i, dst += dstStep)
        ColumnStep(sum.data(), reinterpret_cast<const int*>(src[i + ksize - 1]), reinterpret_cast<const int*>(src[i]),
                   reinterpret_cast<int*>(dst), width);
}

cv::Ptr<VT_BaseRowFilter> VT_getRowSumFilter(int srcType, int sumType, int ksize, int anchor)
{
    if (CV_MAT_DEPTH(srcType) != CV_8U || CV_MAT_DEPTH(sumType) != CV_32S ||
        CV_MAT_CN(srcType) != CV_MAT_CN(sumType) || ksize <= 0)
        return cv::Ptr<VT_BaseRowFilter>();
    // A negative anchor means the middle of the window: 2 for a ksize of 5.
    return cv::makePtr<VT_RowSum<unsigned char, int>>(ksize, anchor < 0 ? ksize / 2 : anchor);
}

cv::Ptr<VT_BaseColumnFilter> VT_getColumnSumFilter(int sumType, int, int ksize, int anchor, double scale)
{
    if (CV_MAT_DEPTH(sumType) != CV_32S || ksize <= 0)
        return cv::Ptr<VT_BaseColumnFilter>();
    return cv::makePtr<VT_ColumnSum<int, unsigned char>>(ksize, anchor < 0 ? ksize / 2 : anchor, scale);
}

cv::Ptr<VT_FilterEngine> VT_createBoxFilter(int srcType, int dstType, cv::Size ksize, cv::Point anchor,
                                            bool normalize, int borderType)
{
    const int depth = CV_MAT_DEPTH(srcType);
    const int channels = CV_MAT_CN(srcType);
    // Widened before multiplying, so a large window can't overflow int.
    const double area = static_cast<double>(ksize.width) * ksize.height;
    // The largest window whose sum still fits an int: for 8-bit pixels 255 * 2^23 is 2139095040,
    // just under 2^31.
    const double limit = depth == CV_8U ? (1 << 23) : depth == CV_16U ? (1 << 15) : (1 << 16);
    const int sumDepth = depth <= CV_32S && (!normalize || area <= limit) ? CV_32S : CV_64F;
    const int sumType = CV_MAKETYPE(sumDepth, channels);
    cv::Ptr<VT_BaseRowFilter> row = VT_getRowSumFilter(srcType, sumType, ksize.width, anchor.x);
    cv::Ptr<VT_BaseColumnFilter> column =
        VT_getColumnSumFilter(sumType, dstType, ksize.height, anchor.y, normalize ? 1.0 / area : 1.0);
    // Either factory returns an empty pointer for types it doesn't handle, such as 64-bit sums,
    // and the caller then gets no engine.
    if (!row || !column)
        return cv::Ptr<VT_FilterEngine>();
    return cv::makePtr<VT_FilterEngine>(cv::Ptr<VT_BaseFilter>(), row, column, srcType, dstType, sumType,
                                        borderType, borderType, cv::Scalar());
}

}  // namespace veltrosan

void boxFilter(const cv::Mat& src, cv::Mat& dst, int, cv::Size ksize, cv::Point anchor, bool normalize,
               int borderType, int timeBudget)
{
    const int channels = src.channels();
    dst.create(src.rows, src.cols, src.elemSize() >= 5 ? CV_64FC(channels) : CV_32SC(channels));
    // Cleared up front, so the output reads as zeros when no engine can be made for the type.
    dst.setTo(cv::Scalar::all(0));
    cv::Ptr<veltrosan::VT_FilterEngine> engine =
        veltrosan::VT_createBoxFilter(src.type(), dst.type(), ksize, anchor, normalize, borderType);
    if (!engine || src.empty())
        return;
    engine->SetTimeBudget(timeBudget);
    engine->apply(src, dst);
}
