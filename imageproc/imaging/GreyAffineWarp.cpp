// Repeats OpenCV 4.6's warp operation for operation: the file is built
// without floating-point contraction.
#include "imaging/GreyAffineWarp.h"

#include <vector>

#include <opencv2/core/version.hpp>
#include <opencv2/imgproc.hpp>

#include "imaging/BilinearRowResampler.h"
#include "imaging/MapCells.h"
#include "imaging/NearestRowSampler.h"

namespace veltrosan {

namespace {

// Inverts the forward matrix, turns each output pixel into a fixed-point source point, and samples
// the image at those points row by row. The column parts are computed once per warp and the row
// parts once per row; MapRow adds them and writes cells to xy and alpha, which the chosen sampler
// then reads. Both buffers are reused, so a row must be sampled before the next one is mapped.
constexpr int kPointBits = 10;
constexpr double kPointScale = 1 << kPointBits;
constexpr int kTabSize = 1 << kMapFractionBits;
constexpr bool kKnownWarp = CV_VERSION_MAJOR == 4 && CV_VERSION_MINOR == 6;

// The warp's vector sums wrap.
int WrappingSum(int a, int b)
{
    // Overflow of signed ints is undefined in C++, so the sum is made unsigned and wraps as
    // _mm_add_epi32 does; a row's last pixels then follow the same rule as its vector ones.
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}

// A row's point bits kept: all fractions dropped for the nearest pixel,
// the map's for the bilinear one.
template <bool kNearest>
constexpr int kRowShift = kNearest ? kPointBits : kPointBits - kMapFractionBits;

#if KIT_AVX2_TARGET
// MapRow eight cells at a time: where fewer are left.
template <bool kNearest>
__attribute__((target("avx2"))) int MapEights(int X0, int Y0, const int* columnX, const int* columnY, int width,
                                              short* xy, unsigned short* alpha)
{
    constexpr int kShift = kRowShift<kNearest>;
    const __m256i x0 = _mm256_set1_epi32(X0), y0 = _mm256_set1_epi32(Y0);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i xs = _mm256_add_epi32(x0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columnX + x)));
        const __m256i ys = _mm256_add_epi32(y0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columnY + x)));
        // xy holds two shorts per pixel and alpha one entry, hence the different offsets.
        StoreEightCells<kNearest>(_mm256_srai_epi32(xs, kShift), _mm256_srai_epi32(ys, kShift), xy + 2 * x,
                                  alpha + x);
    }
    return x;
}
#endif

// The map cells of a row, from its part X0, Y0 and the columns' (whole
// points for the nearest pixel); wide when the CPU has AVX2.
template <bool kNearest>
void MapRow(int X0, int Y0, const int* columnX, const int* columnY, int width, bool wide, short* xy,
            unsigned short* alpha)
{
    constexpr int kShift = kRowShift<kNearest>;
    // x carries over from stage to stage: with AVX2 a width of 15 is mapped as 8, then 4, then 3
    // single cells.
    int x = 0;
#if KIT_AVX2_TARGET
    if (wide)
        x = MapEights<kNearest>(X0, Y0, columnX, columnY, width, xy, alpha);
#else
    (void)wide;
#endif
#if defined(__SSE2__)
    const __m128i x0 = _mm_set1_epi32(X0), y0 = _mm_set1_epi32(Y0);
    for (; x + 4 <= width; x += 4) {
        const __m128i xs = _mm_add_epi32(x0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(columnX + x)));
        const __m128i ys = _mm_add_epi32(y0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(columnY + x)));
        StoreFourCells<kNearest>(_mm_srai_epi32(xs, kShift), _mm_srai_epi32(ys, kShift), xy + 2 * x, alpha + x);
    }
#endif
    // The shift rounds down, as the vector shifts do: -5 >> 10 is -1, so a point just left of the
    // image does not land in column 0.
    for (; x < width; ++x)
        StoreCell<kNearest>(WrappingSum(X0, columnX[x]) >> kShift, WrappingSum(Y0, columnY[x]) >> kShift, xy + 2 * x,
                            alpha + x);
}

}  // namespace

bool GreyAffineWarp::Warp(const cv::Mat& src, const cv::Mat& forward, cv::Size size, int interpolation, int border,
                          cv::Mat& out)
{
    return Warp(src, forward, size, cv::Rect(cv::Point(0, 0), size), interpolation, border, out);
}

bool GreyAffineWarp::Warp(const cv::Mat& src, const cv::Mat& forward, cv::Size size, cv::Rect part,
                          int interpolation, int border, cv::Mat& out)
{
    const bool nearest = interpolation == cv::INTER_NEAREST;
    // The intersection equals part only when part lies wholly inside size.
    if (!kKnownWarp || !BilinearRowResampler::Serves(src) || (!nearest && interpolation != cv::INTER_LINEAR) ||
        forward.rows != 2 || forward.cols != 3 || forward.channels() != 1 || size.width <= 0 || size.height <= 0 ||
        part.width <= 0 || part.height <= 0 || (part & cv::Rect(cv::Point(0, 0), size)) != part)
        return false;
    // The warp's own inverse of forward.
    double M[6];
    // The header wraps M, and as size and type already match, convertTo writes into M instead of
    // allocating.
    cv::Mat matrix(2, 3, CV_64F, M);
    forward.convertTo(matrix, matrix.type());
    // A singular matrix gets D = 0, which zeroes the finite terms below and sends every pixel to
    // source point (0, 0).
    double D = M[0] * M[4] - M[1] * M[3];
    D = D != 0 ? 1. / D : 0;
    const double A11 = M[4] * D, A22 = M[0] * D;
    M[0] = A11;
    M[1] *= -D;
    M[3] *= -D;
    M[4] = A22;
    // Both offsets need the old M[2] and M[5], so they are computed before either is replaced.
    // Scale 2 with shift 10 gives 0.5 and -5: output x = 10 reads source x = 0.
    const double b1 = -M[0] * M[2] - M[1] * M[5];
    const double b2 = -M[3] * M[2] - M[4] * M[5];
    M[2] = b1;
    M[5] = b2;

    // A pixel's point depends on its column and row alone.
    const int width = part.width;
    std::vector<int> columnX(static_cast<size_t>(width));
    std::vector<int> columnY(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i) {
        // Counting from the full warp's origin gives a part the same pixels as the whole warp.
        const int x = part.x + i;
        columnX[static_cast<size_t>(i)] = cvRound(M[0] * x * kPointScale);
        columnY[static_cast<size_t>(i)] = cvRound(M[3] * x * kPointScale);
    }
    // Half of the last unit kept, so the later shift rounds to nearest: 512 or 16. Source x = 2.5
    // is 2560; nearest gives 3072 >> 10 = 3, bilinear 2576 >> 5 = 80, which is pixel 2 and
    // fraction 16/32.
    const int roundDelta = nearest ? (1 << kPointBits) / 2 : (1 << kPointBits) / kTabSize / 2;
    const unsigned char fill = cv::saturate_cast<unsigned char>(border);
    const BilinearRowResampler resampler(src, fill);
    const NearestRowSampler sampler(src, fill);
    std::vector<short> xy(2 * static_cast<size_t>(width));
    std::vector<unsigned short> alpha(static_cast<size_t>(width));
    // MapEights holds AVX2 instructions, so both the build and the running CPU must allow them.
    const bool wide = KIT_AVX2_TARGET && cv::checkHardwareSupport(CV_CPU_AVX2);
    // Rows go to a fresh image, so src stays readable even if out shares its pixels.
    cv::Mat warped(part.size(), CV_8UC1);
    for (int k = 0; k < part.height; ++k) {
        const int y = part.y + k;
        // The rounding term is added to the row part only, so each sum contains it once.
        const int X0 = cvRound((M[1] * y + M[2]) * kPointScale) + roundDelta;
        const int Y0 = cvRound((M[4] * y + M[5]) * kPointScale) + roundDelta;
        unsigned char* row = warped.ptr<unsigned char>(k);
        if (nearest) {
            // Nearest cells leave alpha unwritten, and the sampler is given only xy.
            MapRow<true>(X0, Y0, columnX.data(), columnY.data(), width, wide, xy.data(), alpha.data());
            sampler.Row(xy.data(), width, row);
        } else {
            MapRow<false>(X0, Y0, columnX.data(), columnY.data(), width, wide, xy.data(), alpha.data());
            resampler.Row(xy.data(), alpha.data(), width, row);
        }
    }
    out = warped;
    return true;
}

}  // namespace veltrosan
