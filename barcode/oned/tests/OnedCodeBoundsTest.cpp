// Bounds of a decoded code on small drawn images: rows beyond the decoded
// ones, widening over printed text, and the vertices a non-standard symbol keeps.
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoder.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// A binary image (bars 255) with 20 bars of 4 pixels on each given row.
VTRef<VTMatrix> StripedRows(int width, int height, const std::vector<int>& rows)
{
    cv::Mat m(height, width, CV_8UC1, cv::Scalar(0));
    for (int y : rows)
        for (int x = 20; x < 180; ++x)
            if ((x - 20) / 4 % 2 == 0)
                m.at<unsigned char>(y, x) = 255;
    return MakeRef<VTMatrix>(m);
}

// 20 bars, 19 spaces and the white on either side.
constexpr int kStripedSegments = 41;

}  // namespace

TEST(OnedCodeBounds, RowsBeyondTheDecodedOnesAreSearchedInSteps)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    const struct {
        int from, to, direction;
        int barRow;
        int found;
    } cases[] = {
        // 400 rows: steps of 6 (400 / 16 = 25, then 400 / 32 = 12, then 400 / 64).
        {0, 400, 1, 6, 6},
        {0, 400, 1, 3, 0},
        {0, 400, -1, 394, 394},
        // 40 rows: 40 / 16 = 2, raised to 3.
        {0, 40, 1, 3, 3},
        {0, 40, -1, 37, 37},
        {0, 40, 1, 2, 0},
        // Another direction finds nothing.
        {0, 40, 0, 3, 0},
    };
    for (const auto& c : cases) {
        decoder.mBinImage = StripedRows(200, 420, {c.barRow});
        EXPECT_EQ(decoder.ExtendBoundOutside(c.from, c.to, c.direction, kStripedSegments, false), c.found)
            << c.from << ".." << c.to << " by " << c.direction << ", bars on " << c.barRow;
    }
    // The count must lie strictly within 10 % of the expected one.
    decoder.mBinImage = StripedRows(200, 420, {6});
    EXPECT_EQ(decoder.ExtendBoundOutside(0, 400, 1, 37, false), 0);
    EXPECT_EQ(decoder.ExtendBoundOutside(0, 400, 1, 38, false), 6);
}

TEST(OnedCodeBounds, TextWideningStopsAtTheImageBorder)
{
    std::vector<int> all;
    for (int y = 0; y < 100; ++y)
        all.push_back(y);
    const VTRef<VTMatrix> image = StripedRows(200, 100, all);
    KJQ_CodeArea area(200, 100);
    const VTPoint_<int> corners[4] = {{20, 20}, {180, 20}, {180, 60}, {20, 60}};
    area.SetVertices(corners);
    area.moduleSize = 10.0f;
    KJQOnedDecoderBase::ExpandCodeAreaForText(area, image.get());
    // Steps of 16 pixels: up to y 4 and down to y 92 keep every vertex inside;
    // the sides move out once.
    const VTPoint_<int> expected[4] = {{4, 4}, {196, 4}, {196, 92}, {4, 92}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(area.GetVertex(k).x, expected[k].x) << k;
        EXPECT_EQ(area.GetVertex(k).y, expected[k].y) << k;
    }
}

TEST(OnedCodeBounds, TextWideningStopsWhereTheStripesEnd)
{
    std::vector<int> band;
    for (int y = 30; y < 50; ++y)
        band.push_back(y);
    const VTRef<VTMatrix> image = StripedRows(200, 200, band);
    KJQ_CodeArea area(200, 200);
    const VTPoint_<int> corners[4] = {{20, 100}, {180, 100}, {180, 140}, {20, 140}};
    area.SetVertices(corners);
    area.moduleSize = 10.0f;
    KJQOnedDecoderBase::ExpandCodeAreaForText(area, image.get());
    // Nothing striped above or below: one step each way, then it stops.
    EXPECT_EQ(area.GetVertex(0).y, 84);
    EXPECT_EQ(area.GetVertex(2).y, 156);
}

TEST(OnedCodeBounds, NonStandardSymbolsKeepTheAreaVertices)
{
    KJQ_CodeArea area(300, 200);
    const VTPoint_<int> corners[4] = {{30, 40}, {250, 35}, {255, 150}, {28, 160}};
    area.SetVertices(corners);
    KJQOnedDecoder decoder(nullptr, &area, nullptr);
    decoder.mBinImage = StripedRows(300, 200, {50, 100});
    decoder.mBarcodeFormat = BF_CODE_128;
    decoder.mHasNonStandardInfo = true;
    VTPoint_<int> found[4];
    decoder.FindBarcodeBound(found, 10, false, false);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(found[k].x, corners[k].x) << k;
        EXPECT_EQ(found[k].y, corners[k].y) << k;
    }
}
