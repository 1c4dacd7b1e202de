// Some rows of a bilinear or nearest-pixel perspective warp, and the maps of
// a whole one, each pixel the very one the whole warp has there. OpenCV's
// warp maps its output in blocks: the source point of a pixel is summed from
// the start of its block, two pixels at a time in the block's first multiple
// of 16 and one at a time after, and the block map is resampled as a whole.
// The same sums over the same blocks, resampled block row by block row or
// all at once, give the same pixels. This file is built without
// floating-point contraction for that reason.
#include "falvex/VTTransform.h"

#include <algorithm>
#include <climits>
#include <vector>

#include <opencv2/core/version.hpp>
#include <opencv2/imgproc.hpp>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "imaging/BilinearRowResampler.h"
#include "imaging/MapCells.h"
#include "imaging/NearestRowSampler.h"
#include "imaging/VTOpenCvGuard.h"

namespace veltrosan {

namespace {

// OpenCV's warp block: up to 32 x 32 pixels, at most 16 rows high.
constexpr int kBlockArea = 32 * 32;
constexpr int kBlockRows = 16;
constexpr int kPairedRun = 16;
// The wide sums' pixels a turn.
constexpr int kWideRun = 8;
constexpr int kTabSize = 1 << kMapFractionBits;
constexpr double kIntMax = INT_MAX;
constexpr double kIntMin = INT_MIN;
#if defined(__SSE2__)
constexpr bool kPairsBuilt = true;
#else
constexpr bool kPairsBuilt = false;
#endif
// How the warp's two-at-a-time path is taken: not at all, or two or four
// lanes at a time.
enum class Pairs { kNone, kNarrow, kWide };
// The sums and blocks repeated here are those of OpenCV 4.6's warp.
constexpr bool kKnownWarp = CV_VERSION_MAJOR == 4 && CV_VERSION_MINOR == 6;

// The nearest-pixel warp's point scale, or the bilinear one's with its
// fractions.
template <bool kNearest>
constexpr double kScale = kNearest ? 1.0 : kTabSize;

// The matrix's steps M[6] * k, M[0] * k and M[3] * k for the columns k of
// a block, four columns a group, past the block's width to a multiple of 8:
// the wide sums read the products here, where every block row multiplied
// them again.
class BlockSteps {
public:
    // A group's doubles: the four columns' steps of w, then of x, then of y.
    static constexpr int kW = 0;
    static constexpr int kX = 4;
    static constexpr int kY = 8;
    static constexpr int kGroup = 12;
    // The doubles of the eight columns the wide sums take a turn.
    static constexpr int kEight = 2 * kGroup;

    BlockSteps(const double* M, int width)
        : mSteps(static_cast<size_t>((width + kWideRun - 1) / kWideRun * kEight))
    {
        int k = 0;
        for (double* group = mSteps.data(); group != mSteps.data() + mSteps.size(); group += kGroup)
            for (int lane = 0; lane < 4; ++lane, ++k) {
                const double column = static_cast<double>(k);
                group[kW + lane] = M[6] * column;
                group[kX + lane] = M[0] * column;
                group[kY + lane] = M[3] * column;
            }
    }

    // The group of column x, a multiple of 4.
    const double* At(int x) const { return mSteps.data() + x / 4 * kGroup; }

private:
    std::vector<double> mSteps;
};

#if defined(__SSE2__)
// The warp's two-at-a-time sums over the first end pixels, end a multiple
// of 16, four pixels a turn.
template <bool kNearest>
void MapPairs(const double* M, double X0, double Y0, double W0, int end, short* xy, unsigned short* alpha)
{
    const __m128d m0 = _mm_set1_pd(M[0]), m3 = _mm_set1_pd(M[3]), m6 = _mm_set1_pd(M[6]);
    const __m128d x0 = _mm_set1_pd(X0), y0 = _mm_set1_pd(Y0), w0 = _mm_set1_pd(W0);
    const __m128d intMax = _mm_set1_pd(kIntMax);
    const __m128d intMin = _mm_set1_pd(kIntMin);
    const __m128d tab = _mm_set1_pd(kScale<kNearest>);
    const __m128d zero = _mm_setzero_pd();
    const __m128d two = _mm_set1_pd(2.0);
    __m128d ats = _mm_set_pd(1.0, 0.0);
    for (int x1 = 0; x1 < end; x1 += 4) {
        __m128i X[2];
        __m128i Y[2];
        for (int half = 0; half < 2; ++half, ats = _mm_add_pd(ats, two)) {
            __m128d w = _mm_add_pd(_mm_mul_pd(m6, ats), w0);
            w = _mm_andnot_pd(_mm_cmpeq_pd(w, zero), _mm_div_pd(tab, w));
            const __m128d sx = _mm_mul_pd(_mm_add_pd(x0, _mm_mul_pd(m0, ats)), w);
            const __m128d sy = _mm_mul_pd(_mm_add_pd(y0, _mm_mul_pd(m3, ats)), w);
            X[half] = _mm_cvtpd_epi32(_mm_max_pd(intMin, _mm_min_pd(intMax, sx)));
            Y[half] = _mm_cvtpd_epi32(_mm_max_pd(intMin, _mm_min_pd(intMax, sy)));
        }
        StoreFourCells<kNearest>(_mm_unpacklo_epi64(X[0], X[1]), _mm_unpacklo_epi64(Y[0], Y[1]), xy + 2 * x1,
                                 alpha + x1);
    }
}
#endif

#if KIT_AVX2_TARGET
// The warp's sums for eight pixels of a block from their columns' steps,
// two groups of BlockSteps, four lanes wide, into xs and ys. Each lane's sums
// are the same operations on the same values as a pixel's own, so the same
// bits. kPaired clamps as the two-at-a-time path does, else as the
// one-at-a-time path: they part only where a point is not a number, which
// is INT_MIN paired and INT_MAX alone. The clamp to INT_MIN is left to the
// conversion, which gives INT_MIN for every point below it and for one that
// is not a number.
template <bool kNearest, bool kPaired>
__attribute__((target("avx2"))) inline void SumEight(const double* steps, __m256d x0, __m256d y0, __m256d w0,
                                                     __m256i& xs, __m256i& ys)
{
    const __m256d intMax = _mm256_set1_pd(kIntMax);
    const __m256d tab = _mm256_set1_pd(kScale<kNearest>);
    const __m256d zero = _mm256_setzero_pd();
    __m128i X[2];
    __m128i Y[2];
    for (int half = 0; half < 2; ++half, steps += BlockSteps::kGroup) {
        __m256d w = _mm256_add_pd(_mm256_loadu_pd(steps + BlockSteps::kW), w0);
        w = _mm256_andnot_pd(_mm256_cmp_pd(w, zero, _CMP_EQ_OQ), _mm256_div_pd(tab, w));
        const __m256d sx = _mm256_mul_pd(_mm256_add_pd(x0, _mm256_loadu_pd(steps + BlockSteps::kX)), w);
        const __m256d sy = _mm256_mul_pd(_mm256_add_pd(y0, _mm256_loadu_pd(steps + BlockSteps::kY)), w);
        X[half] = _mm256_cvtpd_epi32(kPaired ? _mm256_min_pd(intMax, sx) : _mm256_min_pd(sx, intMax));
        Y[half] = _mm256_cvtpd_epi32(kPaired ? _mm256_min_pd(intMax, sy) : _mm256_min_pd(sy, intMax));
    }
    xs = _mm256_inserti128_si256(_mm256_castsi128_si256(X[0]), X[1], 1);
    ys = _mm256_inserti128_si256(_mm256_castsi128_si256(Y[0]), Y[1], 1);
}

// The warp's two-at-a-time sums over the first end pixels, end a multiple
// of 16, sixteen pixels a turn.
template <bool kNearest>
__attribute__((target("avx2"))) void MapPairsWide(const BlockSteps& steps, double X0, double Y0, double W0, int end,
                                                   short* xy, unsigned short* alpha)
{
    const __m256d x0 = _mm256_set1_pd(X0), y0 = _mm256_set1_pd(Y0), w0 = _mm256_set1_pd(W0);
    __m256i xs[2], ys[2];
    const double* at = steps.At(0);
    for (int x1 = 0; x1 < end; x1 += 2 * kWideRun, at += 2 * BlockSteps::kEight) {
        SumEight<kNearest, true>(at, x0, y0, w0, xs[0], ys[0]);
        SumEight<kNearest, true>(at + BlockSteps::kEight, x0, y0, w0, xs[1], ys[1]);
        StoreSixteenCells<kNearest>(xs, ys, xy + 2 * x1, alpha + x1);
    }
}

// The warp's one-at-a-time sums over pixels from to end, from a multiple of
// 8, eight pixels a turn, nothing stored past end.
template <bool kNearest>
__attribute__((target("avx2"))) void MapSinglesWide(const BlockSteps& steps, double X0, double Y0, double W0,
                                                     int from, int end, short* xy, unsigned short* alpha)
{
    const __m256d x0 = _mm256_set1_pd(X0), y0 = _mm256_set1_pd(Y0), w0 = _mm256_set1_pd(W0);
    __m256i xs, ys;
    const double* at = steps.At(from);
    int x1 = from;
    for (; x1 + kWideRun <= end; x1 += kWideRun, at += BlockSteps::kEight) {
        SumEight<kNearest, false>(at, x0, y0, w0, xs, ys);
        StoreEightCells<kNearest>(xs, ys, xy + 2 * x1, alpha + x1);
    }
    const int left = end - x1;
    if (left == 0)
        return;
    SumEight<kNearest, false>(at, x0, y0, w0, xs, ys);
    short cells[16];
    unsigned short fractions[8];
    StoreEightCells<kNearest>(xs, ys, cells, fractions);
    // A cell's point is 32 bits, x then y.
    const __m256i first = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i stored = _mm256_cmpgt_epi32(_mm256_set1_epi32(left), first);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(xy + 2 * x1), stored,
                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells)));
    if (!kNearest)
        for (int k = 0; k < left; ++k)
            alpha[x1 + k] = fractions[k];
}
#endif

// The products of row y the sums of each of its blocks start from.
struct RowProducts {
    RowProducts(const double* M, int y) : toX(M[1] * y), toY(M[4] * y), toW(M[7] * y) {}

    double toX;
    double toY;
    double toW;
};

// The sums of the pixel at column x, a block's start, of the row of row.
struct BlockStart {
    BlockStart(const double* M, const RowProducts& row, int x)
        : X0(M[0] * x + row.toX + M[2]), Y0(M[3] * x + row.toY + M[5]), W0(M[6] * x + row.toW + M[8])
    {
    }

    double X0;
    double Y0;
    double W0;
};

#if KIT_AVX2_TARGET
// The map of row y, width pixels in blocks of blockWidth, by the wide sums.
template <bool kNearest>
__attribute__((target("avx2"))) void MapRowWide(const double* M, const BlockSteps& steps, int y, int width,
                                                 int blockWidth, short* xy, unsigned short* alpha)
{
    const RowProducts row(M, y);
    for (int x = 0; x < width; x += blockWidth) {
        const int bw = std::min(blockWidth, width - x);
        const BlockStart start(M, row, x);
        const int paired = bw / kPairedRun * kPairedRun;
        MapPairsWide<kNearest>(steps, start.X0, start.Y0, start.W0, paired, xy + 2 * x, alpha + x);
        if (paired < bw)
            MapSinglesWide<kNearest>(steps, start.X0, start.Y0, start.W0, paired, bw, xy + 2 * x, alpha + x);
    }
}
#endif

// The map of bw pixels of row y from column x, a block's start; pairs tells
// how the CPU takes the warp's two-at-a-time path, if it does, not four
// lanes wide.
template <bool kNearest>
void MapBlockRow(const double* M, int x, int y, int bw, Pairs pairs, short* xy, unsigned short* alpha)
{
    const BlockStart start(M, RowProducts(M, y), x);
    const double X0 = start.X0, Y0 = start.Y0, W0 = start.W0;
    int x1 = 0;
#if defined(__SSE2__)
    if (pairs != Pairs::kNone) {
        x1 = bw / kPairedRun * kPairedRun;
        MapPairs<kNearest>(M, X0, Y0, W0, x1, xy, alpha);
    }
#else
    (void)pairs;
#endif
    for (; x1 < bw; ++x1) {
        double W = W0 + M[6] * x1;
        W = W != 0.0 ? kScale<kNearest> / W : 0.0;
        const double fx = std::max(kIntMin, std::min(kIntMax, (X0 + M[0] * x1) * W));
        const double fy = std::max(kIntMin, std::min(kIntMax, (Y0 + M[3] * x1) * W));
        StoreCell<kNearest>(cvRound(fx), cvRound(fy), xy + 2 * x1, alpha + x1);
    }
}

// The map of row y, width pixels in blocks of blockWidth, as the warp maps
// it on this CPU.
template <bool kNearest>
void MapRow(const double* M, const BlockSteps& steps, int y, int width, int blockWidth, Pairs pairs, short* xy,
            unsigned short* alpha)
{
#if KIT_AVX2_TARGET
    if (pairs == Pairs::kWide) {
        MapRowWide<kNearest>(M, steps, y, width, blockWidth, xy, alpha);
        return;
    }
#else
    (void)steps;
#endif
    for (int x = 0; x < width; x += blockWidth)
        MapBlockRow<kNearest>(M, x, y, std::min(blockWidth, width - x), pairs, xy + 2 * x, alpha + x);
}

// How this CPU takes the warp's two-at-a-time path, into pairs; false where
// the warp is not the one repeated here.
bool WarpPairs(Pairs& pairs)
{
    // The two-at-a-time path is the warp's where the CPU has SSE4.1.
    const bool paired = cv::checkHardwareSupport(CV_CPU_SSE4_1);
    if (!kKnownWarp || (paired && !kPairsBuilt))
        return false;
    pairs = !paired                                                  ? Pairs::kNone
            : KIT_AVX2_TARGET && cv::checkHardwareSupport(CV_CPU_AVX2) ? Pairs::kWide
                                                                       : Pairs::kNarrow;
    return true;
}

// The warp's own inverse of m, into M.
void WarpInverse(const VTMatrix* m, double* M)
{
    cv::Mat inverse(3, 3, CV_64F, M);
    m->GetMat().convertTo(inverse, inverse.type());
    cv::invert(inverse, inverse);
}

// The width of the warp's blocks for an output of width x height.
int BlockWidth(int width, int height)
{
    return std::min(kBlockArea / std::min(kBlockRows, height), width);
}

}  // namespace

bool VTTransform::VTWarpPerspectiveRows(const VTMatrix* src, VTMatrix* dst, const VTMatrix* m,
                                        const std::vector<int>& rows, int borderValue, bool nearest)
{
    if (!src || !dst || !m || src->empty() || dst->empty() || src->type() != CV_8UC1 || dst->type() != CV_8UC1 ||
        m->rows() != 3 || m->cols() != 3 || src->GetMat().data == dst->GetMat().data ||
        !BilinearRowResampler::Serves(src->GetMat()))
        return false;
    cv::Mat& out = dst->GetMat();
    const int width = out.cols;
    const int height = out.rows;
    Pairs pairs = Pairs::kNone;
    if (!WarpPairs(pairs))
        return false;
    for (const int y : rows)
        if (y < 0 || y >= height)
            return false;
    return RunOpenCvGuarded("VTWarpPerspectiveRows", [&] {
        double M[9];
        WarpInverse(m, M);
        const int blockWidth = BlockWidth(width, height);
        const BlockSteps steps(M, blockWidth);
        const unsigned char border = cv::saturate_cast<unsigned char>(borderValue);
        const BilinearRowResampler resampler(src->GetMat(), border);
        const NearestRowSampler sampler(src->GetMat(), border);
        std::vector<short> xy(2 * static_cast<size_t>(width));
        std::vector<unsigned short> alpha(static_cast<size_t>(width));
        // Each block row mapped on its own, as the warp maps it; a pixel
        // depends on its cell alone, so the row is resampled at once.
        for (const int y : rows) {
            if (nearest)
                MapRow<true>(M, steps, y, width, blockWidth, pairs, xy.data(), alpha.data());
            else
                MapRow<false>(M, steps, y, width, blockWidth, pairs, xy.data(), alpha.data());
            unsigned char* row = out.ptr<unsigned char>(y);
            if (nearest)
                sampler.Row(xy.data(), width, row);
            else
                resampler.Row(xy.data(), alpha.data(), width, row);
        }
    });
}

bool VTTransform::VTWarpPerspectiveMaps(const VTMatrix* m, int width, int height, bool nearest, cv::Mat& xy,
                                        cv::Mat& alpha)
{
    if (!m || m->rows() != 3 || m->cols() != 3 || width <= 0 || height <= 0)
        return false;
    Pairs pairs = Pairs::kNone;
    if (!WarpPairs(pairs))
        return false;
    return RunOpenCvGuarded("VTWarpPerspectiveMaps", [&] {
        double M[9];
        WarpInverse(m, M);
        const int blockWidth = BlockWidth(width, height);
        const BlockSteps steps(M, blockWidth);
        xy.create(height, width, CV_16SC2);
        // The nearest pixel's cells have no fractions.
        std::vector<unsigned short> none;
        if (nearest) {
            alpha.release();
            none.resize(static_cast<size_t>(width));
        } else {
            alpha.create(height, width, CV_16UC1);
        }
        for (int y = 0; y < height; ++y) {
            unsigned short* fractions = nearest ? none.data() : alpha.ptr<unsigned short>(y);
            if (nearest)
                MapRow<true>(M, steps, y, width, blockWidth, pairs, xy.ptr<short>(y), fractions);
            else
                MapRow<false>(M, steps, y, width, blockWidth, pairs, xy.ptr<short>(y), fractions);
        }
    });
}

bool VTTransform::VTRemapByWarpMaps(const VTMatrix* src, VTMatrix* dst, const cv::Mat& xy, const cv::Mat& alpha,
                                    int borderValue)
{
    const bool nearest = alpha.empty();
    if (!src || !dst || src == dst || src->empty() || !BilinearRowResampler::Serves(src->GetMat()) ||
        xy.empty() || xy.type() != CV_16SC2 ||
        (!nearest && (alpha.type() != CV_16UC1 || alpha.size() != xy.size())))
        return false;
    return RunOpenCvGuarded("VTRemapByWarpMaps", [&] {
        const unsigned char border = cv::saturate_cast<unsigned char>(borderValue);
        const BilinearRowResampler resampler(src->GetMat(), border);
        const NearestRowSampler sampler(src->GetMat(), border);
        cv::Mat out(xy.rows, xy.cols, CV_8UC1);
        for (int y = 0; y < xy.rows; ++y) {
            unsigned char* row = out.ptr<unsigned char>(y);
            if (nearest)
                sampler.Row(xy.ptr<short>(y), xy.cols, row);
            else
                resampler.Row(xy.ptr<short>(y), alpha.ptr<unsigned short>(y), xy.cols, row);
        }
        dst->GetMat().release();
        if (nearest)
            dst->SetBinaryImage(src->IsBinaryImage());
        dst->SetMat(out);
    });
}

}  // namespace veltrosan
