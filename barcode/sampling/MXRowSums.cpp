#include "sampling/MXRowSums.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/Avx2Usable.h"
#include "sampling/MXSampler.h"

namespace veltrosan {
namespace kjq {

namespace {

#if KIT_AVX2_TARGET
// The sums of absoluteSum thirty-two pixels at a time while thirty-two are
// left, added to s: the pixel it reaches.
__attribute__((target("avx2"))) int absoluteSumOf32(const unsigned char* a, const unsigned char* b, int n,
                                                    long long& s)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i total = zero;
    int x = 0;
    for (; x + 32 <= n; x += 32) {
        const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + x));
        const __m256i v = b ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + x)) : zero;
        total = _mm256_add_epi64(total, _mm256_sad_epu8(u, v));
    }
    alignas(32) long long lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), total);
    s += lanes[0] + lanes[1] + lanes[2] + lanes[3];
    return x;
}
#endif

#if KIT_AVX2_TARGET
// The four 64-bit lanes of v added.
__attribute__((target("avx2"))) inline long long laneSum(__m256i v)
{
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    return _mm_cvtsi128_si64(half) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half));
}

// All ones in the byte lanes from first on, of thirty-two.
__attribute__((target("avx2"))) inline __m256i lanesPast(int first)
{
    const __m256i lanes = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                           21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    return _mm256_cmpgt_epi8(lanes, _mm256_set1_epi8(static_cast<char>(first - 1)));
}

// The sums of rows rows, step bytes apart, of n pixels each, n at least
// thirty-two, into out: with steps, of |a[x] - b[x]| where b is the row
// below, else of a[x]. The rows are walked in here: a call and a tail of
// single pixels per row cost more than the row's own vectors. A row's last
// thirty-two pixels overlap those before, less the lanes already summed.
template <bool kSteps>
__attribute__((target("avx2"))) void rowSumsOf32(const unsigned char* a, std::size_t step, int n, int rows,
                                                 long long* out)
{
    const __m256i zero = _mm256_setzero_si256();
    const int whole = n / 32 * 32;
    const int last = n - 32;
    const __m256i keep = lanesPast(whole - last);
    for (int r = 0; r < rows; ++r, a += step) {
        __m256i total = zero;
        for (int x = 0; x < whole; x += 32) {
            const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + x));
            const __m256i v = kSteps ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + step + x)) : zero;
            total = _mm256_add_epi64(total, _mm256_sad_epu8(u, v));
        }
        if (whole < n) {
            const __m256i u = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + last)), keep);
            const __m256i v =
                kSteps ? _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + step + last)), keep)
                       : zero;
            total = _mm256_add_epi64(total, _mm256_sad_epu8(u, v));
        }
        out[r] = laneSum(total);
    }
}
#endif

// The sum of |a[x] - b[x]| over n pixels (b null: of a[x]).
long long absoluteSum(const unsigned char* a, const unsigned char* b, int n)
{
    long long s = 0;
    int x = 0;
#if KIT_AVX2_TARGET
    if (Avx2Usable())
        x = absoluteSumOf32(a, b, n, s);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i total = zero;
    for (; x + 16 <= n; x += 16) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i v = b ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x)) : zero;
        total = _mm_add_epi64(total, _mm_sad_epu8(u, v));
    }
    alignas(16) long long lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), total);
    s += lanes[0] + lanes[1];
#endif
    for (; x < n; ++x)
        s += b ? std::abs(static_cast<int>(a[x]) - static_cast<int>(b[x])) : a[x];
    return s;
}

}  // namespace

#if KIT_AVX2_TARGET
// Declared in MXRowSums.h: SegRows sums and steps its rows in one call.
// rowSumsOf32's sums and steps of the same rows in one pass, rows at least
// two: each row is loaded once for its own sum and its step to the row
// below, the last row for its sum alone.
__attribute__((target("avx2"))) void rowSumsAndStepsOf32(const unsigned char* a, std::size_t step, int n, int rows,
                                                         long long* sums, long long* steps)
{
    const __m256i zero = _mm256_setzero_si256();
    const int whole = n / 32 * 32;
    const int last = n - 32;
    const __m256i keep = lanesPast(whole - last);
    for (int r = 0; r + 1 < rows; ++r, a += step) {
        __m256i total = zero;
        __m256i change = zero;
        for (int x = 0; x < whole; x += 32) {
            const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + x));
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + step + x));
            total = _mm256_add_epi64(total, _mm256_sad_epu8(u, zero));
            change = _mm256_add_epi64(change, _mm256_sad_epu8(u, v));
        }
        if (whole < n) {
            const __m256i u = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + last)), keep);
            const __m256i v =
                _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + step + last)), keep);
            total = _mm256_add_epi64(total, _mm256_sad_epu8(u, zero));
            change = _mm256_add_epi64(change, _mm256_sad_epu8(u, v));
        }
        sums[r] = laneSum(total);
        steps[r] = laneSum(change);
    }
    rowSumsOf32<false>(a, step, n, 1, sums + rows - 1);
}
#endif

std::vector<long long> MXSampler::getGrayCount(const VTMatrix& img, int x0, int x1, int y0, int y1)
{
    std::vector<long long> sums;
    const cv::Mat& m = img.GetMat();
#if KIT_AVX2_TARGET
    if (y1 >= y0 && x1 - x0 + 1 >= 32 && Avx2Usable()) {
        sums.resize(static_cast<std::size_t>(y1 - y0 + 1));
        rowSumsOf32<false>(m.ptr<unsigned char>(y0) + x0, m.step[0], x1 - x0 + 1, y1 - y0 + 1, sums.data());
        return sums;
    }
#endif
    sums.reserve(static_cast<std::size_t>(std::max(0, y1 - y0 + 1)));
    for (int y = y0; y <= y1; ++y) {
        const unsigned char* row = m.ptr<unsigned char>(y);
        sums.push_back(x1 >= x0 ? absoluteSum(row + x0, nullptr, x1 - x0 + 1) : 0);
    }
    return sums;
}

std::vector<long long> MXSampler::findGradStep(const VTMatrix& img, int x0, int x1, int y0, int y1)
{
    std::vector<long long> grad;
    const cv::Mat& m = img.GetMat();
    const int n = std::abs(y1 - y0);
#if KIT_AVX2_TARGET
    if (n > 0 && x1 - x0 + 1 >= 32 && Avx2Usable()) {
        grad.resize(static_cast<std::size_t>(n));
        rowSumsOf32<true>(m.ptr<unsigned char>(y0) + x0, m.step[0], x1 - x0 + 1, n, grad.data());
        return grad;
    }
#endif
    grad.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const unsigned char* a = m.ptr<unsigned char>(y0 + i);
        const unsigned char* b = m.ptr<unsigned char>(y0 + i + 1);
        grad.push_back(x1 >= x0 ? absoluteSum(a + x0, b + x0, x1 - x0 + 1) : 0);
    }
    return grad;
}

}  // namespace kjq
}  // namespace veltrosan
