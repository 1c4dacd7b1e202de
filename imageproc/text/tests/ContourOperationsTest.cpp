/*
 * Tests the contour operations on small drawn images: tracing, component labelling, area, flood
 * fill and minimum rectangle. The first tests compare with values worked out by hand, while the
 * later ones trace noise, shapes and symbols and compare the result with cv::findContours through
 * ExpectTracedAsOpenCv. Output lists are often filled with marker values first, which shows
 * whether a call replaced them or left them alone. The random images come from fixed seeds, so
 * each run sees the same pixels.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "falvex/VTContour.h"
#include "falvex/VTMatrix.h"
#include "text/tests/ContoursAsOpenCv.h"

using namespace veltrosan;

namespace {

using Contours = std::vector<std::vector<VTPoint_<int>>>;

VTMatrix Blank(int rows, int cols)
{
    // The fourth argument is the fill value, so the image starts all background.
    return VTMatrix(rows, cols, CV_8UC1, 0, true);
}

}  // namespace

TEST(VTContour, RejectsImagesOutsideTheSideLimits)
{
    Contours contours{{VTPoint_<int>(7, 7)}};
    std::vector<cv::Vec4i> hierarchy;
    // 3 and 1 are the values of cv::RETR_TREE and cv::CHAIN_APPROX_NONE, which the OpenCV
    // comparison further down passes by name.
    EXPECT_FALSE(VTContour::FindContours(nullptr, 3, 1, contours, hierarchy));
    // The limit concerns the side, not the pixel count: this row has 100000 pixels, while the
    // 480x640 image traced further down has 307200 and is accepted.
    VTMatrix wide = Blank(1, 100000);
    EXPECT_FALSE(VTContour::FindContours(&wide, 3, 1, contours, hierarchy));
    ASSERT_EQ(contours.size(), 1u);  // untouched on rejection
    EXPECT_EQ(contours[0][0].x, 7);

    // An accepted image without foreground is a success and must clear the lists, so the marker
    // point disappears here.
    VTMatrix one = Blank(1, 1);
    EXPECT_TRUE(VTContour::FindContours(&one, 3, 1, contours, hierarchy));
    EXPECT_TRUE(contours.empty());
    EXPECT_TRUE(hierarchy.empty());
}

TEST(VTContour, TracesSquaresAndRingsWithoutChangingTheImage)
{
    VTMatrix image = Blank(40, 40);
    cv::rectangle(image.GetMat(), cv::Rect(5, 5, 10, 10), cv::Scalar(255), cv::FILLED);
    // A deep copy is needed, since a plain cv::Mat assignment would share the pixels and the
    // comparison could never differ.
    const cv::Mat before = image.GetMat().clone();
    Contours contours;
    std::vector<cv::Vec4i> hierarchy;
    ASSERT_TRUE(VTContour::FindContours(&image, 3, 1, contours, hierarchy));
    ASSERT_EQ(contours.size(), 1u);
    // Four sides of 10 pixels share four corners: 4 x 10 - 4 = 36.
    EXPECT_EQ(contours[0].size(), 36u);  // every boundary pixel of a 10 x 10 square once
    EXPECT_EQ(hierarchy[0], cv::Vec4i(-1, -1, -1, -1));
    EXPECT_EQ(cv::countNonZero(before != image.GetMat()), 0);

    // A ring: the same output lists hold only the second result.
    cv::rectangle(image.GetMat(), cv::Rect(8, 8, 4, 4), cv::Scalar(0), cv::FILLED);
    ASSERT_TRUE(VTContour::FindContours(&image, 3, 1, contours, hierarchy));
    ASSERT_EQ(contours.size(), 2u);
    // A hierarchy entry holds next, previous, first child and parent. The hole, contour 1, has the
    // outer outline as parent, and the outline has the hole as first child.
    EXPECT_EQ(hierarchy[1][3], 0);
    EXPECT_EQ(hierarchy[0][2], 1);
}

TEST(VTContour, ConnectedComponentsFitSixteenBitsOrFail)
{
    VTMatrix image = Blank(20, 20);
    cv::rectangle(image.GetMat(), cv::Rect(1, 1, 3, 3), cv::Scalar(255), cv::FILLED);
    cv::rectangle(image.GetMat(), cv::Rect(10, 10, 3, 3), cv::Scalar(255), cv::FILLED);
    VTMatrix labels;
    EXPECT_EQ(VTContour::FindConnectedComponents(nullptr, &labels, 8), 0);
    // The count includes the background label 0, so two squares give 3 and the lower square
    // carries label 2.
    EXPECT_EQ(VTContour::FindConnectedComponents(&image, &labels, 8), 3);
    EXPECT_EQ(labels.type(), CV_16U);
    EXPECT_EQ(labels.GetMat().at<uint16_t>(11, 11), 2);

    // 300 x 300 isolated pixels: more labels than 16 bits hold.
    VTMatrix dots = Blank(600, 600);
    // Every second pixel in both directions is set, so no two touch even diagonally. That makes
    // 90000 components, above the 65535 a 16-bit label can reach.
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 600; x += 2)
            dots.GetMat().at<uint8_t>(y, x) = 255;
    // Size and value differ from any label image of the dots, so a partly written result would
    // show.
    VTMatrix untouched(3, 3, CV_8UC1, 9, true);
    EXPECT_EQ(VTContour::FindConnectedComponents(&dots, &untouched, 8), 0);
    EXPECT_EQ(untouched.rows(), 3);
    EXPECT_EQ(untouched.GetMat().at<uint8_t>(1, 1), 9);
}

TEST(VTContour, AreaFloodFillAndMinRect)
{
    // The area is that of the polygon through these points, 10 x 10 = 100, not the 11 x 11 pixels
    // it would cover when drawn.
    const std::vector<VTPoint_<int>> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_DOUBLE_EQ(VTContour::CalcContourArea(square, false), 100.0);
    const std::vector<VTPoint_<int>> reversed(square.rbegin(), square.rend());
    // With true the area is signed by the direction of travel, so reversing the points flips the
    // sign.
    EXPECT_DOUBLE_EQ(VTContour::CalcContourArea(square, true), -VTContour::CalcContourArea(reversed, true));
    EXPECT_DOUBLE_EQ(VTContour::CalcContourArea({}, false), 0.0);

    const VTRotatedRect r = VTContour::MinRect(square);
    EXPECT_FLOAT_EQ(r.centerX, 5.0f);
    // Only the product is compared, so the check does not depend on which side is called the
    // width.
    EXPECT_FLOAT_EQ(r.width * r.height, 100.0f);

    VTMatrix image = Blank(10, 10);
    // The line spans all ten rows; a gap would let the fill reach the right half.
    cv::line(image.GetMat(), cv::Point(5, 0), cv::Point(5, 9), cv::Scalar(255));
    VTPoint_<int> seed(0, 0);
    VTContour::FloodFill(&image, seed, 77, 4);
    EXPECT_EQ(image.GetMat().at<uint8_t>(9, 4), 77);
    EXPECT_EQ(image.GetMat().at<uint8_t>(0, 6), 0);  // the line stops the fill
}

namespace {

// The kit's contours beside cv::findContours' on the same image, nothing
// left of what the output lists held before.
void ExpectTracedAsOpenCv(const cv::Mat& image, const std::string& name)
{
    // The tracer gets its own copy of the pixels, so the image handed to the comparison stays as
    // the caller drew it.
    const VTMatrix matrix(image.clone());
    Contours contours{{VTPoint_<int>(7, 7)}};
    std::vector<cv::Vec4i> hierarchy{cv::Vec4i(9, 9, 9, 9)};
    // A fatal assertion in a helper leaves only the helper, so the calling test goes on with its
    // next image.
    ASSERT_TRUE(VTContour::FindContours(&matrix, cv::RETR_TREE, cv::CHAIN_APPROX_NONE, contours, hierarchy)) << name;
    ExpectContoursAsOpenCv(image, contours, hierarchy, name);
}

}  // namespace

TEST(VTContour, TracesAsOpenCvDoes)
{
    // Noise of every density: single pixels, rings within rings, thousands of
    // contours spread over many point blocks.
    cv::RNG rng(37);
    // One generator serves the noise, shapes and page in turn, so adding or changing a case here
    // also changes the images after it.
    const struct {
        int rows;
        int cols;
        int percent;
    } noise[] = {{1, 1, 100}, {1, 40, 50}, {40, 1, 50}, {3, 3, 100}, {17, 33, 10},
                 {64, 64, 30}, {100, 37, 50}, {120, 200, 60}, {300, 310, 45}, {257, 129, 80}};
    for (const auto& n : noise)
        ExpectTracedAsOpenCv(ContourNoise(rng, n.rows, n.cols, n.percent),
                             "noise " + std::to_string(n.rows) + "x" + std::to_string(n.cols));
    // Nested shapes and blobs, many of them touching the image edge.
    cv::Mat shapes(480, 640, CV_8UC1, cv::Scalar(0));
    // Each round draws a disc, a hole of half its radius and a patch inside the hole, up to three
    // nested levels: r = 20 gives a hole of radius 10 and a 6x6 patch. Centres may lie up to 10
    // pixels outside, and the patch value 128 tests that any nonzero pixel is foreground.
    for (int i = 0; i < 400; ++i) {
        const cv::Point c(rng.uniform(-10, 650), rng.uniform(-10, 490));
        const int r = rng.uniform(1, 40);
        cv::circle(shapes, c, r, cv::Scalar(255), cv::FILLED);
        cv::circle(shapes, c, r / 2, cv::Scalar(0), cv::FILLED);
        cv::rectangle(shapes, cv::Rect(c.x, c.y, r / 4 + 1, r / 4 + 1), cv::Scalar(128), cv::FILLED);
    }
    ExpectTracedAsOpenCv(shapes, "shapes");
    // Real symbols, thresholded as the kit's pages are.
    cv::Mat page(400, 700, CV_8UC1, cv::Scalar(230));
    // Bars 3 pixels wide repeat every 12 pixels on the left, and a checkerboard of 7-pixel squares
    // starts at x = 400.
    for (int y = 0; y < page.rows; ++y)
        for (int x = 0; x < page.cols; ++x)
            if (((x / 3) % 4 == 0 && x < 300) || (((x / 7) ^ (y / 7)) & 1 && x >= 400))
                page.at<uint8_t>(y, x) = static_cast<uint8_t>(20 + rng.uniform(0, 40));
    cv::Mat binary;
    // A pixel turns white unless it is brighter than its 31x31 mean minus 12. On plain paper 230
    // is above 230 - 12 = 218, so it becomes background.
    cv::adaptiveThreshold(page, binary, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 31, 12);
    ExpectTracedAsOpenCv(binary, "bars and checks");
    ExpectTracedAsOpenCv(cv::Mat(50, 60, CV_8UC1, cv::Scalar(255)), "full");
    ExpectTracedAsOpenCv(cv::Mat(50, 60, CV_8UC1, cv::Scalar(0)), "empty");
}

TEST(VTContour, TracesAnImageTracedJustBeforeAsOpenCvDoes)
{
    // A thread's last small image gives its contours again: only while it is
    // the same, pixel for pixel and in shape.
    cv::RNG rng(41);
    cv::Mat crop(68, 300, CV_8UC1, cv::Scalar(0));
    for (int x = 4; x < 290; x += rng.uniform(3, 9))
        cv::rectangle(crop, cv::Rect(x, rng.uniform(0, 6), rng.uniform(1, 4), rng.uniform(50, 66)), cv::Scalar(255),
                      cv::FILLED);
    for (int i = 0; i < 300; ++i)
        crop.at<uint8_t>(rng.uniform(0, 68), rng.uniform(0, 300)) ^= 255;
    ExpectTracedAsOpenCv(crop, "crop");
    ExpectTracedAsOpenCv(crop, "crop again");
    // The last pixel is the hardest to notice: a comparison ending one byte early would return the
    // old contours.
    crop.at<uint8_t>(67, 299) ^= 255;
    ExpectTracedAsOpenCv(crop, "crop with its last pixel changed");
    // 68 x 300 = 150 x 136 = 20400, so the bytes are identical and only the shape tells the two
    // images apart.
    ExpectTracedAsOpenCv(crop.reshape(1, 150), "the same pixels in other rows");
    ExpectTracedAsOpenCv(crop.reshape(1, 150), "those again");
    ExpectTracedAsOpenCv(cv::Mat(68, 300, CV_8UC1, cv::Scalar(0)), "empty");
    // A repeated result without contours must still clear the marker values in the output lists.
    ExpectTracedAsOpenCv(cv::Mat(68, 300, CV_8UC1, cv::Scalar(0)), "empty again");
}
