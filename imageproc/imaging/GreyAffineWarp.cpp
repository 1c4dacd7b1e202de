// Repeats OpenCV 4.6's warp operation for operation: the file is built
// without floating-point contraction.
#include "imaging/GreyAffineWarp.h"

#include <algorithm>
#include <climits>
#include <vector>

#include <opencv2/core/version.hpp>
#include <opencv2/imgproc.hpp>

#include "imaging/BilinearRowResampler.h"
#include "imaging/MapCells.h"

namespace veltrosan {

namespace {

constexpr int kPointBits = 10;
constexpr double kPointScale = 1 << kPointBits;
constexpr int kTabSize = 1 << kMapFractionBits;
constexpr bool kKnownWarp = CV_VERSION_MAJOR == 4 && CV_VERSION_MINOR == 6;

short SaturateShort(int v)
{
    return static_cast<short>(std::clamp(v, SHRT_MIN, SHRT_MAX));
}

// The warp's vector sums wrap.
int WrappingSum(int a, int b)
{
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}

// A row of the nearest-pixel warp: the pixel at each whole source point, or
// the border outside the image.
void NearestRow(const cv::Mat& src, unsigned char fill, int X0, int Y0, const int* columnX, const int* columnY,
                int width, unsigned char* out)
{
    const unsigned char* data = src.data;
    const int step = static_cast<int>(src.step[0]);
    int x = 0;
#if defined(__SSE2__)
    const __m128i x0 = _mm_set1_epi32(X0), y0 = _mm_set1_epi32(Y0);
    const __m128i zero = _mm_setzero_si128();
    const __m128i limits = _mm_set1_epi32(src.rows << 16 | src.cols);
    const __m128i toOffset = _mm_set1_epi32(step << 16 | 1);
    alignas(16) int offsets[8];
    for (; x + 8 <= width; x += 8) {
        __m128i points[2];
        for (int half = 0; half < 2; ++half) {
            const int at = x + 4 * half;
            const __m128i xs = _mm_srai_epi32(
                _mm_add_epi32(x0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(columnX + at))), kPointBits);
            const __m128i ys = _mm_srai_epi32(
                _mm_add_epi32(y0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(columnY + at))), kPointBits);
            // x, y pairs, saturated to 16 bits as the map holds them.
            const __m128i pair = _mm_packs_epi32(xs, ys);
            points[half] = _mm_unpacklo_epi16(pair, _mm_unpackhi_epi64(pair, pair));
        }
        const __m128i in0 = _mm_andnot_si128(_mm_cmplt_epi16(points[0], zero), _mm_cmplt_epi16(points[0], limits));
        const __m128i in1 = _mm_andnot_si128(_mm_cmplt_epi16(points[1], zero), _mm_cmplt_epi16(points[1], limits));
        // Both halves of a pair inside: its 32-bit lane all ones.
        const int inside = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(in0, _mm_set1_epi32(-1)))) |
                           _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(in1, _mm_set1_epi32(-1)))) << 4;
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets), _mm_madd_epi16(points[0], toOffset));
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets + 4), _mm_madd_epi16(points[1], toOffset));
        for (int k = 0; k < 8; ++k)
            out[x + k] = inside >> k & 1 ? data[offsets[k]] : fill;
    }
#endif
    for (; x < width; ++x) {
        const int sx = SaturateShort(WrappingSum(X0, columnX[x]) >> kPointBits);
        const int sy = SaturateShort(WrappingSum(Y0, columnY[x]) >> kPointBits);
        out[x] = static_cast<unsigned>(sx) < static_cast<unsigned>(src.cols) &&
                         static_cast<unsigned>(sy) < static_cast<unsigned>(src.rows)
                     ? data[static_cast<ptrdiff_t>(sy) * step + sx]
                     : fill;
    }
}

}  // namespace

bool GreyAffineWarp::Warp(const cv::Mat& src, const cv::Mat& forward, cv::Size size, int interpolation, int border,
                          cv::Mat& out)
{
    const bool nearest = interpolation == cv::INTER_NEAREST;
    if (!kKnownWarp || !BilinearRowResampler::Serves(src) || (!nearest && interpolation != cv::INTER_LINEAR) ||
        forward.rows != 2 || forward.cols != 3 || forward.channels() != 1 || size.width <= 0 || size.height <= 0)
        return false;
    // The warp's own inverse of forward.
    double M[6];
    cv::Mat matrix(2, 3, CV_64F, M);
    forward.convertTo(matrix, matrix.type());
    double D = M[0] * M[4] - M[1] * M[3];
    D = D != 0 ? 1. / D : 0;
    const double A11 = M[4] * D, A22 = M[0] * D;
    M[0] = A11;
    M[1] *= -D;
    M[3] *= -D;
    M[4] = A22;
    const double b1 = -M[0] * M[2] - M[1] * M[5];
    const double b2 = -M[3] * M[2] - M[4] * M[5];
    M[2] = b1;
    M[5] = b2;

    const int width = size.width;
    std::vector<int> columnX(static_cast<size_t>(width));
    std::vector<int> columnY(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        columnX[static_cast<size_t>(x)] = cvRound(M[0] * x * kPointScale);
        columnY[static_cast<size_t>(x)] = cvRound(M[3] * x * kPointScale);
    }
    const int roundDelta = nearest ? (1 << kPointBits) / 2 : (1 << kPointBits) / kTabSize / 2;
    const unsigned char fill = cv::saturate_cast<unsigned char>(border);
    const BilinearRowResampler resampler(src, fill);
    std::vector<short> xy(2 * static_cast<size_t>(width));
    std::vector<unsigned short> alpha(static_cast<size_t>(width));
    cv::Mat warped(size, CV_8UC1);
    for (int y = 0; y < size.height; ++y) {
        const int X0 = cvRound((M[1] * y + M[2]) * kPointScale) + roundDelta;
        const int Y0 = cvRound((M[4] * y + M[5]) * kPointScale) + roundDelta;
        unsigned char* row = warped.ptr<unsigned char>(y);
        if (nearest) {
            NearestRow(src, fill, X0, Y0, columnX.data(), columnY.data(), width, row);
            continue;
        }
        int x = 0;
#if defined(__SSE2__)
        const __m128i x0 = _mm_set1_epi32(X0), y0 = _mm_set1_epi32(Y0);
        for (; x + 4 <= width; x += 4) {
            const __m128i xs = _mm_add_epi32(x0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&columnX[x])));
            const __m128i ys = _mm_add_epi32(y0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&columnY[x])));
            StoreFourMapCells(_mm_srai_epi32(xs, kPointBits - kMapFractionBits),
                              _mm_srai_epi32(ys, kPointBits - kMapFractionBits), &xy[2 * x], &alpha[x]);
        }
#endif
        for (; x < width; ++x) {
            const int X = WrappingSum(X0, columnX[static_cast<size_t>(x)]) >> (kPointBits - kMapFractionBits);
            const int Y = WrappingSum(Y0, columnY[static_cast<size_t>(x)]) >> (kPointBits - kMapFractionBits);
            xy[2 * static_cast<size_t>(x)] = SaturateShort(X >> kMapFractionBits);
            xy[2 * static_cast<size_t>(x) + 1] = SaturateShort(Y >> kMapFractionBits);
            alpha[static_cast<size_t>(x)] = static_cast<unsigned short>(
                (Y & (kTabSize - 1)) * kTabSize + (X & (kTabSize - 1)));
        }
        resampler.Row(xy.data(), alpha.data(), width, row);
    }
    out = warped;
    return true;
}

}  // namespace veltrosan
