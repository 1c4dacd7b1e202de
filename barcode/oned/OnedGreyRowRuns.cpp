// A binary row's runs measured again on the grey image: a local
// binarisation moves the edges beside wide bars by up to two pixels, enough
// to turn an EAN/UPC digit into its neighbour of the other parity.
#include "oned/OnedGreyRowRuns.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "falvex/VTMatrix.h"
#include "falvex/VTTransform.h"
#include "scanlocators/GrayRunEdges.h"

namespace veltrosan {
namespace kjq {

namespace {

using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;

// Row y of the binary image as the grey image shows it, one grey level per
// binary pixel (sampled at the pixel's centre); empty when a pixel centre
// maps outside the grey image.
cv::Mat GreyAlongRow(const cv::Mat& gray, const VTMatrix& toGray, int cols, int y)
{
    std::vector<VTPoint_<float>> centres(static_cast<size_t>(cols));
    for (int x = 0; x < cols; ++x)
        centres[static_cast<size_t>(x)] = VTPoint_<float>(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    VTTransform::CalOperatePts(centres.data(), centres.data(), cols, &toGray);
    cv::Mat mapX(1, cols, CV_32FC1), mapY(1, cols, CV_32FC1);
    float* toX = mapX.ptr<float>(0);
    float* toY = mapY.ptr<float>(0);
    for (int x = 0; x < cols; ++x) {
        const VTPoint_<float>& at = centres[static_cast<size_t>(x)];
        if (at.x < 0.0f || at.y < 0.0f || at.x > static_cast<float>(gray.cols) || at.y > static_cast<float>(gray.rows))
            return cv::Mat();
        // Grey pixel i has its centre at i + 0.5.
        toX[x] = at.x - 0.5f;
        toY[x] = at.y - 0.5f;
    }
    cv::Mat row;
    cv::remap(gray, row, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return row;
}

}  // namespace

bool MeasureRowRunsOnGrey(const VTMatrix& gray, const VTMatrix* toGray, int binaryCols, std::vector<SegmentInfo>& runs)
{
    const int n = static_cast<int>(runs.size());
    const cv::Mat& grey = gray.GetMat();
    if (n < 3 || binaryCols <= 0 || grey.empty() || grey.type() != CV_8UC1)
        return false;
    const int y = runs.front().startPixel.y;
    const bool rightwards = runs.front().startPixel.x <= runs.back().startPixel.x;
    const auto leftToRight = [&](int k) -> SegmentInfo& {
        return runs[static_cast<size_t>(rightwards ? k : n - 1 - k)];
    };
    // bounds[k] is where run k (from the left) starts; the runs must tile
    // one image row.
    std::vector<int> bounds(static_cast<size_t>(n) + 1);
    bounds[0] = std::min(leftToRight(0).startPixel.x, leftToRight(0).endPixel.x);
    int firstBar = -1, lastBar = -1;
    for (int k = 0; k < n; ++k) {
        const SegmentInfo& run = leftToRight(k);
        if (run.length <= 0 || run.startPixel.y != y || run.endPixel.y != y ||
            std::min(run.startPixel.x, run.endPixel.x) != bounds[static_cast<size_t>(k)])
            return false;
        bounds[static_cast<size_t>(k) + 1] = bounds[static_cast<size_t>(k)] + run.length;
        if (run.color == 255) {
            if (firstBar < 0)
                firstBar = k;
            lastBar = k;
        }
    }
    // The spaces outside the outer bars take up their moves.
    if (firstBar < 1 || lastBar > n - 2 || firstBar >= lastBar || bounds[static_cast<size_t>(n)] > binaryCols)
        return false;

    cv::Mat along;
    int row = y;
    if (toGray != nullptr) {
        along = GreyAlongRow(grey, *toGray, binaryCols, y);
        row = 0;
    } else if (grey.cols == binaryCols && y >= 0 && y < grey.rows) {
        along = grey;
    }
    if (along.empty())
        return false;
    std::vector<int> widths;
    for (int k = firstBar; k <= lastBar; ++k)
        widths.push_back(leftToRight(k).length);
    int start = 0;
    if (!RefineRunWidthsOnGray(VTMatrix(along), row, bounds[static_cast<size_t>(firstBar)], true, widths, &start))
        return false;
    std::vector<int> moved(bounds);
    moved[static_cast<size_t>(firstBar)] = start;
    for (int k = firstBar; k <= lastBar; ++k)
        moved[static_cast<size_t>(k) + 1] = moved[static_cast<size_t>(k)] + widths[static_cast<size_t>(k - firstBar)];
    if (moved[static_cast<size_t>(firstBar)] <= moved[static_cast<size_t>(firstBar) - 1] ||
        moved[static_cast<size_t>(lastBar) + 1] >= moved[static_cast<size_t>(lastBar) + 2])
        return false;

    // Positions run from the row's start pixel, its rightmost one for a row
    // read leftwards.
    const int last = bounds[static_cast<size_t>(n)] - 1;
    for (int k = 0; k < n; ++k) {
        SegmentInfo& run = leftToRight(k);
        const int left = moved[static_cast<size_t>(k)];
        const int right = moved[static_cast<size_t>(k) + 1] - 1;
        run.length = right - left + 1;
        run.startPosition = rightwards ? left - bounds[0] : last - right;
        run.endPosition = run.startPosition + run.length - 1;
        run.startPixel = VTPoint_<int>(rightwards ? left : right, y);
        run.endPixel = VTPoint_<int>(rightwards ? right : left, y);
    }
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
