// The hybrid binarizer's row-wise form against a plain per-block one on real
// symbol crops: every pixel must agree, in both output forms, with and
// without colour inversion, for crops whose sides are not block multiples.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "testsupport/SymbolPage.h"
#include "twod/common/BitMatrix.h"
#include "twod/common/HybridBinarizer.h"

namespace {

using veltrosan::VTMatrix;
using veltrosan::VTRef;

// One block at a time, one pixel at a time: the black point of each block,
// the mean over a 5 x 5 block window held inside the grid, and a threshold
// per block, later blocks adding to what overlapping earlier ones marked.
cv::Mat referenceBinary(const cv::Mat& grey, int power, bool invert, zxing::FlatBlocks flat = {})
{
    const int w = grey.cols, h = grey.rows, block = 1 << power;
    const int subW = (w + block - 1) / block, subH = (h + block - 1) / block;
    cv::Mat points(subH, subW, CV_32SC1, cv::Scalar(0));
    for (int by = 0; by < subH; ++by)
        for (int bx = 0; bx < subW; ++bx) {
            const int y0 = std::min(by * block, std::max(0, h - block));
            const int x0 = std::min(bx * block, std::max(0, w - block));
            long long sum = 0;
            int count = 0, lo = 255, hi = 0;
            for (int y = y0; y < std::min(y0 + block, h); ++y)
                for (int x = x0; x < std::min(x0 + block, w); ++x) {
                    const int p = grey.at<unsigned char>(y, x);
                    sum += p;
                    ++count;
                    lo = std::min(lo, p);
                    hi = std::max(hi, p);
                }
            int average = static_cast<int>(sum / count);
            if (hi - lo <= flat.range) {
                average = flat.drop < 0 ? lo / 2 : std::max(0, lo - flat.drop);
                if (bx > 0 && by > 0) {
                    const int around = (points.at<int>(by - 1, bx) + 2 * points.at<int>(by, bx - 1) +
                                        points.at<int>(by - 1, bx - 1)) /
                                       4;
                    if (lo < around)
                        average = around;
                }
            }
            points.at<int>(by, bx) = average;
        }
    cv::Mat out(h, w, CV_8UC1, cv::Scalar(0));
    for (int by = 0; by < subH; ++by)
        for (int bx = 0; bx < subW; ++bx) {
            const int cy = subH > 4 ? std::min(std::max(by, 2), subH - 3) : -1;
            const int cx = subW > 4 ? std::min(std::max(bx, 2), subW - 3) : -1;
            int sum = 0, cells = 0;
            for (int y = 0; y < subH; ++y)
                for (int x = 0; x < subW; ++x)
                    if ((cy < 0 || std::abs(y - cy) <= 2) && (cx < 0 || std::abs(x - cx) <= 2)) {
                        sum += points.at<int>(y, x);
                        ++cells;
                    }
            const int threshold = sum / cells;
            int y0 = by * block, x0 = bx * block;
            if (y0 + block >= h)
                y0 = std::max(0, h - block);
            if (x0 + block >= w)
                x0 = std::max(0, w - block);
            for (int y = y0; y < std::min(y0 + block, h); ++y)
                for (int x = x0; x < std::min(x0 + block, w); ++x) {
                    const int p = grey.at<unsigned char>(y, x);
                    if (invert ? p > threshold : p <= threshold)
                        out.at<unsigned char>(y, x) = 255;
                }
        }
    return out;
}

struct Crop {
    std::string name;
    cv::Mat grey;
};

std::vector<Crop> makeCrops()
{
    std::vector<Crop> crops;
    auto add = [&](const std::string& name, symboltools::SymbolPageRequest request, const cv::Rect& box) {
        const symboltools::SymbolPage made = symboltools::makeSymbolPage(request);
        if (!made.page.empty())
            crops.push_back({name, made.page(box & cv::Rect(0, 0, made.page.cols, made.page.rows)).clone()});
    };
    symboltools::SymbolPageRequest qr;
    qr.tool = "qrencode";
    qr.options = "-l M -v 6";
    qr.data = "HYBRID BINARIZER CROP";
    qr.pageWidth = qr.pageHeight = 240;
    qr.left = qr.top = 20;
    qr.blurSigma = 1.2;
    qr.noise = 0.6;
    add("blurred noisy QR", qr, cv::Rect(5, 7, 221, 203));
    symboltools::SymbolPageRequest matrix;
    matrix.data = "binarizer 0123456789";
    matrix.pageWidth = 200;
    matrix.pageHeight = 150;
    matrix.left = 40;
    matrix.top = 30;
    matrix.distort = true;
    matrix.targets[0] = {50, 20};
    matrix.targets[1] = {150, 35};
    matrix.targets[2] = {140, 130};
    matrix.targets[3] = {45, 120};
    matrix.blurSigma = 0.8;
    add("warped DataMatrix", matrix, cv::Rect(0, 0, 200, 150));
    // A strip narrower than five blocks across and one only a block tall.
    add("narrow strip", qr, cv::Rect(30, 10, 30, 190));
    add("short strip", qr, cv::Rect(3, 60, 230, 9));
    return crops;
}

// Both output forms of the binarizer against the plain form, pixel by pixel.
void expectPlainForm(const cv::Mat& grey, int power, bool invert, zxing::FlatBlocks flat = {})
{
    const cv::Mat expected = referenceBinary(grey.clone(), power, invert, flat);
    VTRef<VTMatrix> source(new VTMatrix(grey));
    zxing::HybridBinarizer image(source, power, invert, true, flat);
    ASSERT_TRUE(image.GetBinVTMatrix());
    const cv::Mat& got = image.GetBinVTMatrix()->GetMat();
    ASSERT_EQ(cv::countNonZero(got != expected), 0);
    zxing::HybridBinarizer grid(source, power, invert, false, flat);
    VTRef<zxing::BitMatrix> bits = grid.getBlackMatrix();
    ASSERT_TRUE(bits);
    int mismatches = 0;
    for (int y = 0; y < grey.rows; ++y)
        for (int x = 0; x < grey.cols; ++x)
            mismatches += bits->get(x, y) != (expected.at<unsigned char>(y, x) != 0);
    EXPECT_EQ(mismatches, 0);
}

TEST(HybridBinarizerReferenceTest, MatchesThePlainFormOnRealCrops)
{
    const std::vector<Crop> crops = makeCrops();
    ASSERT_EQ(crops.size(), 4u) << "a symbol generator failed";
    for (const Crop& crop : crops)
        for (int power : {2, 3, 4, 5})
            for (bool invert : {false, true}) {
                SCOPED_TRACE(crop.name + ", block power " + std::to_string(power) + (invert ? ", inverted" : ""));
                expectPlainForm(crop.grey, power, invert);
            }
}

// Random greys in patches of three kinds: nearly flat light, nearly flat
// dark and full range, so that blocks take both the flat and the ordinary
// rule and flat ones meet dark neighbours, also with a wider flat range and
// a fixed drop. Widths fall on either side of the 16 and 32 columns the
// binarizer takes at a time; views start off word bounds.
TEST(HybridBinarizerReferenceTest, MatchesThePlainFormOnRandomImages)
{
    cv::RNG rng(20270102);
    cv::Mat page(300, 300, CV_8UC1);
    for (int y = 0; y < page.rows; ++y)
        for (int x = 0; x < page.cols; ++x) {
            const int kind = (x / 11 + y / 7) % 3;
            const int noise = rng.uniform(0, 256);
            page.at<unsigned char>(y, x) =
                static_cast<unsigned char>(kind == 0 ? 200 + noise % 16 : kind == 1 ? 30 + noise % 16 : noise);
        }
    const struct {
        int left, top, cols, rows;
    } views[] = {{0, 0, 300, 300}, {0, 0, 97, 83}, {3, 5, 95, 41}, {1, 2, 41, 161}, {7, 1, 129, 33},
                 {5, 9, 33, 97},   {2, 3, 16, 250}, {0, 4, 250, 8}, {11, 13, 81, 81}, {4, 6, 20, 130},
                 {9, 2, 12, 200}};
    zxing::FlatBlocks dropped;
    dropped.range = 40;
    dropped.drop = 6;
    for (const auto& v : views)
        for (int power : {1, 2, 3, 4})
            for (bool invert : {false, true})
                for (const zxing::FlatBlocks& flat : {zxing::FlatBlocks(), dropped}) {
                    const cv::Mat view = page(cv::Rect(v.left, v.top, v.cols, v.rows));
                    if (std::max(view.cols, view.rows) < 5 << power)
                        continue;  // the global histogram's case
                    SCOPED_TRACE(std::to_string(v.cols) + " x " + std::to_string(v.rows) + " at " +
                                 std::to_string(v.left) + ", " + std::to_string(v.top) + ", block power " +
                                 std::to_string(power) + (invert ? ", inverted" : "") +
                                 (flat.drop < 0 ? "" : ", fixed drop"));
                    expectPlainForm(view, power, invert, flat);
                }
}

TEST(HybridBinarizerReferenceTest, ReadsAViewThroughItsStride)
{
    const std::vector<Crop> crops = makeCrops();
    ASSERT_FALSE(crops.empty());
    const cv::Mat& page = crops.front().grey;
    // Odd offsets inside a bigger image: rows do not start on word bounds.
    const cv::Mat view = page(cv::Rect(3, 5, page.cols - 10, page.rows - 9));
    VTRef<VTMatrix> source(new VTMatrix(view));
    zxing::HybridBinarizer image(source, 3, false, true);
    ASSERT_TRUE(image.GetBinVTMatrix());
    EXPECT_EQ(cv::countNonZero(image.GetBinVTMatrix()->GetMat() != referenceBinary(view.clone(), 3, false)), 0);
}

}  // namespace
