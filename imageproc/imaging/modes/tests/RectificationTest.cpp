/*
 * Checks how VT_ImageProcess straightens a quadrilateral into an upright picture, and how it
 * overwrites pixels inside polygons and contours. The first test makes a real QR code with
 * command-line tools, warps it, rectifies it and decodes the result, so it is skipped where a tool
 * is missing; the others build their pictures in memory. Corners run top left, top right, bottom
 * right, bottom left and are inclusive pixel positions. The clearing tests also compare the list
 * of index blocks touched.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ModesTestSupport.h"
#include "falvex/VTSpatialIndexOfContours.h"
#include "falvex/VT_ImageProcess.h"

using namespace veltrosan;
using namespace modes_test;

TEST(BarcodeImgNormalized, PerspectiveWarpedQrDecodesAfterRectification)
{
    if (!HasTool("zbarimg") || !HasTool("qrencode") || !HasTool("convert"))
        GTEST_SKIP() << "tools missing";
    TempDir dir;
    const std::string raw = dir.File("qr.png");
    const std::string warped = dir.File("warped.png");
    bool ok = false;
    // 25 modules x 8 = 200 pixels without margin; placed at (100, 100) on a 400 x 400 page.
    RunCommand("qrencode -s 8 -m 0 -l M -o '" + raw + "' 'rectify me 12345'", &ok);
    ASSERT_TRUE(ok);
    const cv::Mat code = cv::imread(raw, cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(code.empty());
    const int side = code.cols;
    // The white border of 100 puts the code at 100 to 100 + side - 1, which is 299 for a side of
    // 200. The distortion takes pairs of source and target points, and its four targets must stay
    // equal to the corners array below.
    RunCommand("convert '" + raw + "' -colorspace gray -bordercolor white -border 100 -virtual-pixel white "
               "-distort Perspective '100,100 130,90  " + std::to_string(100 + side - 1) + ",100 " +
               std::to_string(260 + side - 200) + ",140  " + std::to_string(100 + side - 1) + "," +
               std::to_string(100 + side - 1) + " 300,330  100," + std::to_string(100 + side - 1) + " 90,280' '" +
               warped + "'", &ok);
    ASSERT_TRUE(ok);
    VTRef<VTMatrix> image = LoadGray(warped);
    ASSERT_TRUE(image);
    const VTPoint_<int> corners[4] = {{130, 90}, {260 + side - 200, 140}, {300, 330}, {90, 280}};
    VTMatrix rectified;
    VTMatrix transform;
    VTPoint_<int> landed[4];
    // Margins of -1 ask for automatic ones, here 10 on each side: 200 + 2 * 10 = 220. The first
    // corner therefore lands at 10 and the opposite one at 10 + 199 = 209.
    VT_ImageProcess::BarcodeImgNormalized(image.get(), corners, &rectified, 200, 200, &transform, landed, -1, -1);
    ASSERT_EQ(rectified.cols(), 220);
    ASSERT_EQ(rectified.rows(), 220);
    EXPECT_EQ(landed[0].x, 10);
    EXPECT_EQ(landed[2].x, 209);
    EXPECT_EQ(transform.rows(), 3);
    // Without an output image the same transform and corners are made.
    VTMatrix transformOnly;
    VTPoint_<int> landedOnly[4];
    VT_ImageProcess::BarcodeImgNormalized(image.get(), corners, nullptr, 200, 200, &transformOnly, landedOnly, -1, -1);
    ASSERT_EQ(transformOnly.rows(), 3);
    // A zero maximum norm demands identical matrices, not merely close ones.
    EXPECT_EQ(cv::norm(transformOnly.GetMat(), transform.GetMat(), cv::NORM_INF), 0.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(landedOnly[i], landed[i]) << i;
    // The warped page itself is rectified back into a square code.
    const std::string decoded = DecodeWithZbar(rectified.GetMat(), dir, "rectified");
    EXPECT_NE(decoded.find("QR-Code:rectify me 12345"), std::string::npos) << decoded;
}

TEST(BarcodeImgNormalized, AutomaticMargins)
{
    struct Case {
        int rows;
        int cols;
        int width;
        int height;
        int outCols;
        int outRows;
    };
    const Case cases[] = {
        {200, 300, 100, 60, 120, 80},  // both margins 10
        {70, 110, 100, 60, 108, 68},   // 9 / 2 = 4
        {70, 100, 100, 60, 100, 68},   // mx = -1 becomes 0
    };
    // The output is the requested size plus two margins: in the second case 100 + 2 * 4 = 108
    // columns and 60 + 2 * 4 = 68 rows. The two axes are independent, as the third case shows with
    // no margin across and 4 down.
    for (const Case& c : cases) {
        VTMatrix image(cv::Mat(c.rows, c.cols, CV_8UC1, cv::Scalar(128)));
        const VTPoint_<int> corners[4] = {{0, 0}, {c.width - 1, 0}, {c.width - 1, c.height - 1}, {0, c.height - 1}};
        VTMatrix out;
        VT_ImageProcess::BarcodeImgNormalized(&image, corners, &out, c.width, c.height, nullptr, nullptr, -1, -1);
        EXPECT_EQ(out.cols(), c.outCols) << c.cols;
        EXPECT_EQ(out.rows(), c.outRows) << c.rows;
    }
}

TEST(BarcodeImgNormalized, BinaryImageStaysBinary)
{
    cv::Mat m(100, 100, CV_8UC1, cv::Scalar(0));
    // The square covers 20 to 49 on both axes and lies wholly inside the slanted quadrilateral
    // below, so some of it has to reach the output.
    m(cv::Rect(20, 20, 30, 30)).setTo(255);
    VTMatrix image(m);
    image.SetBinaryImage(true);
    image.UpdateMatInfo();
    const VTPoint_<int> corners[4] = {{10, 12}, {80, 8}, {85, 90}, {12, 80}};
    VTMatrix out;
    VT_ImageProcess::BarcodeImgNormalized(&image, corners, &out, 57, 43, nullptr, nullptr, 3, 3);
    ASSERT_FALSE(out.empty());
    const int ink = cv::countNonZero(out.GetMat());
    const int paper = cv::countNonZero(out.GetMat() == 0);
    EXPECT_EQ(ink + paper, out.cols() * out.rows());  // no blended values
    EXPECT_GT(ink, 0);
}

TEST(ClearPolygonRange, FillsAndListsBlocks)
{
    VTRef<VTSpatialIndexOfContours> index = MakeRef<VTSpatialIndexOfContours>(200, 200, SIBS_64);
    VTMatrix image(cv::Mat(200, 200, CV_8UC1, cv::Scalar(0)));
    // The square straddles pixel 64 on both axes: 60 / 64 = 0 and 69 / 64 = 1, hence four blocks,
    // expected row by row. Both ends are included, so 10 x 10 = 100 pixels are filled.
    const VTPoint_<int> square[4] = {{60, 60}, {69, 60}, {69, 69}, {60, 69}};
    std::vector<VTPoint_<int>> blocks;
    VT_ImageProcess::ClearPolygonRange(&image, square, index.get(), &blocks, 77);
    EXPECT_EQ(cv::countNonZero(image.GetMat() == 77), 100);
    const std::vector<VTPoint_<int>> expected = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    EXPECT_EQ(blocks, expected);
}

TEST(ClearPolygonRange, RowsLeavingTheImageAreSkippedWhole)
{
    VTMatrix image(cv::Mat(50, 50, CV_8UC1, cv::Scalar(0)));
    const VTPoint_<int> above[4] = {{10, -5}, {20, -5}, {20, 9}, {10, 9}};
    VT_ImageProcess::ClearPolygonRange(&image, above, nullptr, nullptr, 255);
    EXPECT_EQ(cv::countNonZero(image.GetMat()), 11 * 10);  // rows 0..9 only

    VTMatrix right(cv::Mat(50, 50, CV_8UC1, cv::Scalar(0)));
    // The first corner is given twice because four points are expected. The right edge is at x =
    // 30 + (y - 10): row 29 ends at 49 and gets its 20 pixels, while row 30 would end at 50 and
    // stays empty instead of being cut at the border.
    const VTPoint_<int> triangle[4] = {{30, 10}, {30, 10}, {60, 40}, {30, 40}};
    VT_ImageProcess::ClearPolygonRange(&right, triangle, nullptr, nullptr, 255);
    for (int y = 10; y <= 40; ++y) {
        const int filled = cv::countNonZero(right.GetMat().row(y));
        const int span = y - 10 + 1;
        EXPECT_EQ(filled, 30 + span - 1 <= 49 ? span : 0) << y;
    }
}

TEST(ClearContourRange, CopyModeNeedsASource)
{
    VTMatrix image(cv::Mat(30, 30, CV_8UC1, cv::Scalar(0)));
    VTMatrix source(cv::Mat(30, 30, CV_8UC1, cv::Scalar(9)));
    VTRef<VTSpatialIndexOfContours> index = MakeRef<VTSpatialIndexOfContours>(30, 30, SIBS_16);
    // The points are deliberately out of row order. Row 5 runs from 5 to 10, 6 pixels, and row 20
    // from 5 to 20, 16 pixels; rows between them have no points and stay untouched. In 16-pixel
    // blocks that touches (0, 0), then (0, 1) and (1, 1).
    std::vector<VTPoint_<int>> outline = {{5, 20}, {5, 5}, {20, 20}, {10, 5}};
    std::vector<VTPoint_<int>> blocks;
    VT_ImageProcess::ClearContourRange(&image, outline, 0, nullptr, 1, index.get(), &blocks);
    EXPECT_EQ(cv::countNonZero(image.GetMat()), 0);
    EXPECT_TRUE(blocks.empty());
    VT_ImageProcess::ClearContourRange(&image, outline, 0, &source, 1, index.get(), &blocks);
    EXPECT_EQ(cv::countNonZero(image.GetMat() == 9), 6 + 16);
    const std::vector<VTPoint_<int>> expected = {{0, 0}, {0, 1}, {1, 1}};
    EXPECT_EQ(blocks, expected);
}

