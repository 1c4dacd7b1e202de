/*
 * Provides three independent helpers for judging and preparing an image before barcodes are
 * searched. One sums brightness differences between neighbouring pixels as a sharpness measure.
 * One samples five small squares of a region and adds up histogram-based scores. The last halves
 * an image until its short side fits a limit and reports the factor.
 */
#include "falvex/VT_ImageProcess.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "falvex/VTStatisticalIndicator.h"
#include "falvex/VTTransform.h"

namespace veltrosan {

namespace {

// Gray smoothing of the three channel histograms at 0, 512 and 1024 into
// the bins 256 above each.
void SmoothChannelHistograms(int* histograms, int radius)
{
    // Each channel owns 512 bins, the raw counts first and the smoothed ones after them, so
    // reading and writing never overlap.
    for (int k = 0; k < 3; ++k)
        VTStatisticalIndicator::EnhanceArray<int>(histograms + 512 * k, histograms + 512 * k + 256, 256, radius,
                                                  false);
}

}  // namespace

// Adds the absolute differences between each row and the next: rows (10, 20) and (13, 15) give 3 +
// 5 = 8. The sum is not divided by the pixel count, so it grows with image size and compares
// fairly only between images of equal size.
int VT_ImageProcess::CalImgClarity(VTMatrix* image, bool bothDirections)
{
    if (!image || image->empty() || image->GetMat().depth() != CV_8U)
        return 0;
    const cv::Mat& m = image->GetMat();
    uint32_t sum = 0;
    for (int y = 0; y + 1 < m.rows; ++y) {
        const unsigned char* a = m.ptr<unsigned char>(y);
        const unsigned char* b = m.ptr<unsigned char>(y + 1);
        for (int x = 0; x < m.cols; ++x)
            sum += static_cast<uint32_t>(std::abs(a[x] - b[x]));
    }
    // Turning the image by 90 degrees makes horizontal neighbours vertical, so the same loop
    // measures them. Passing false ends the recursion after one level.
    if (bothDirections) {
        VTMatrix turned;
        VTTransform::Rotate(image, &turned, 90, image->IsBinaryImage() ? 0 : 1, nullptr, 0, 0, nullptr);
        sum += static_cast<uint32_t>(CalImgClarity(&turned, false));
    }
    return static_cast<int>(sum);
}

int VT_ImageProcess::CalcRegionCouldBeBarcodeScore(const VTMatrix* image, const VTRect_<int>& rect)
{
    if (!image || image->empty() || image->GetMat().depth() != CV_8U)
        return 0;
    const int channels = image->channels();
    if (channels != 1 && channels != 3)
        return 0;
    const int m = std::min(rect.width, rect.height);
    if (m < 16)
        return 0;
    // The square side is a quarter of the shorter side, but at least 16. A 200 x 100 region at (0,
    // 0) gives q 25, g 12 and r 1.
    const int q = std::max(16, m >> 2);
    const int g = q >> 1;
    const int r = std::max(q >> 4, 1);
    const int x = rect.x;
    const int y = rect.y;
    const int w = rect.width;
    const int h = rect.height;
    const int farX = static_cast<int>(0.75 * w + x - g);
    const int farY = static_cast<int>(0.75 * h + y - g);
    // The squares are centred on the region's middle and its four quarter points. In the 200 x 100
    // case their corners are (88, 38), (38, 13), (138, 13), (138, 63) and (38, 63).
    const VTPoint_<int> squares[5] = {{x + (w >> 1) - g, y + (h >> 1) - g},
                                      {x + (w >> 2) - g, y + (h >> 2) - g},
                                      {farX, y + (h >> 2) - g},
                                      {farX, farY},
                                      {x + (w >> 2) - g, farY}};
    std::vector<int> histograms(3 * 512, 0);
    const cv::Mat& mat = image->GetMat();
    int total = 0;
    for (const VTPoint_<int>& corner : squares) {
        // The region may reach beyond the image; a square that does not fit completely adds
        // nothing to the total.
        if (corner.x < 0 || corner.y < 0 || corner.y + q > mat.rows || corner.x + q > mat.cols)
            continue;
        // The buffer is shared by all squares, so counts of the previous one must go first.
        std::fill(histograms.begin(), histograms.end(), 0);
        // Larger squares skip rows to save time: with q 100, every sixth row is read, but still at
        // full width.
        for (int row = corner.y; row < corner.y + q; row += r) {
            const unsigned char* p = mat.ptr<unsigned char>(row) + corner.x * channels;
            for (int i = 0; i < q; ++i) {
                if (channels == 1) {
                    ++histograms[p[i]];
                } else {
                    ++histograms[p[3 * i]];
                    ++histograms[512 + p[3 * i + 1]];
                    ++histograms[1024 + p[3 * i + 2]];
                }
            }
        }
        SmoothChannelHistograms(histograms.data(), 5);
        int score;
        // The colour score receives the whole buffer with raw and smoothed bins, the gray score
        // just the smoothed bins of the first channel.
        if (channels == 3) {
            char scratch = 0;
            score = VTStatisticalIndicator::CalcGatheringScoreByRGBPixelValueDistribution(histograms.data(), scratch, 6,
                                                                                         nullptr);
        } else {
            score = VTStatisticalIndicator::CalcGatheringScoreByGrayPixelValueDistribution(histograms.data() + 256,
                                                                                          nullptr, 2, 6, nullptr);
        }
        // Just the low byte counts, read as signed, so 255 adds -1. The total therefore stays
        // between -640 and 635.
        total += static_cast<signed char>(score & 0xFF);
    }
    return total;
}

int VT_ImageProcess::ScaleImageForLocation(VTRef<VTMatrix>& image, VTRef<VTMatrix>& scaled, int maxShortSide)
{
    if (!image)
        return 0;
    int side = std::min(image->rows(), image->cols());
    int steps = 0;
    // A short side of 2000 with a limit of 500 goes to 1000 and then 500, so the factor is 4. A
    // limit of zero or less turns scaling off.
    while (maxShortSide > 0 && side > maxShortSide) {
        side >>= 1;
        ++steps;
    }
    const int factor = 1 << steps;
    if (factor > 1) {
        VTRef<VTMatrix> out = MakeRef<VTMatrix>();
        const float f = 1.0f / static_cast<float>(factor);
        VTTransform::Scale(image.get(), out.get(), f, f, image->IsBinaryImage() ? 0 : 1);
        scaled = out;
    } else {
        // Nothing is copied here: both references name the same matrix, so a later write through
        // one shows in the other.
        scaled = image;
    }
    return factor;
}

}  // namespace veltrosan
