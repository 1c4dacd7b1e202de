/*
 * Checks contour tracing on label images, where pixel values below a limit are traced by value and
 * the rest is background. One pass yields contours, blocks that group contours of one value, and
 * links between touching blocks of different values. Contours and blocks merged during the pass
 * stay in their lists, so the helpers count only entries still marked 255. Results must be read
 * after tracing and before freeMemorys; one fixture handles that order for most tests.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "falvex/ContourCalculation.h"

using namespace veltrosan;

namespace {

using Calc = ContourCalculation;

// The list size would be too high here, since a contour merged into another keeps its entry and
// 255 marks the ones that were not.
int LiveContours(const Calc& calc, unsigned char value)
{
    int live = 0;
    for (const Calc::OneContourInf& c : calc.GetContours(value))
        live += c.mergedInto == 255 ? 1 : 0;
    return live;
}

// The pointers lead into the block lists of calc, so they must not be used after its memory is
// freed.
std::vector<const Calc::OneBlockInf*> LiveBlocks(const Calc& calc, unsigned char value)
{
    std::vector<const Calc::OneBlockInf*> live;
    for (const Calc::OneBlockInf& b : calc.GetBlocks(value))
        if (b.merged == 255)
            live.push_back(&b);
    return live;
}

size_t LivePoints(const Calc& calc, unsigned char value)
{
    size_t points = 0;
    for (const Calc::OneContourInf& c : calc.GetContours(value))
        if (c.mergedInto == 255)
            points += c.points.size();
    return points;
}

// The image is declared before calc because members are built in that order and calc receives the
// image's address.
struct Traced {
    explicit Traced(const cv::Mat& labels, unsigned char limit) : image(labels), calc(&image, limit)
    {
        calc.FindContoursInSampleWay();
    }
    // The destructor body runs before the members are destroyed, so the image still exists while
    // the results are freed.
    ~Traced() { calc.freeMemorys(); }
    VTMatrix image;
    Calc calc;
};

}  // namespace

TEST(ContourCalculation, SolidImageIsOneBlockWithItsBorder)
{
    for (cv::Size size : {cv::Size(7, 5), cv::Size(2, 2), cv::Size(30, 3)}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Traced t(cv::Mat(size, CV_8UC1, cv::Scalar(0)), 1);
        ASSERT_EQ(LiveContours(t.calc, 0), 1);
        const auto blocks = LiveBlocks(t.calc, 0);
        ASSERT_EQ(blocks.size(), 1u);
        // Corners belong to two sides and count once: 7 x 5 gives 14 + 10 - 4 = 20 points. The
        // area below covers the inside too, 35 pixels.
        EXPECT_EQ(LivePoints(t.calc, 0), static_cast<size_t>(2 * size.width + 2 * size.height - 4));
        EXPECT_EQ(blocks[0]->area, size.width * size.height);
        EXPECT_EQ(blocks[0]->minX, 0);
        EXPECT_EQ(blocks[0]->minY, 0);
        EXPECT_EQ(blocks[0]->maxX, size.width - 1);
        EXPECT_EQ(blocks[0]->maxY, size.height - 1);
        EXPECT_EQ(blocks[0]->sharedBoundary, 0);
    }
}

TEST(ContourCalculation, ValuesAtOrAboveTheLimitAreBackground)
{
    Traced t(cv::Mat(6, 6, CV_8UC1, cv::Scalar(3)), 3);
    for (unsigned char v = 0; v < 3; ++v) {
        EXPECT_TRUE(t.calc.GetContours(v).empty());
        EXPECT_TRUE(t.calc.GetBlocks(v).empty());
    }
}

// A ring three pixels thick has an outer and an inner boundary in one block;
// two pixels thick, the two boundaries touch and are one contour.
TEST(ContourCalculation, RingBoundaries)
{
    // The hole is 5 pixels wide for thickness 3 and 7 for thickness 2, so the areas are 121 - 25 =
    // 96 and 121 - 49 = 72.
    for (int thickness : {3, 2}) {
        SCOPED_TRACE(thickness);
        cv::Mat img(16, 16, CV_8UC1, cv::Scalar(200));
        cv::rectangle(img, cv::Rect(2, 2, 11, 11), cv::Scalar(0), cv::FILLED);
        cv::rectangle(img, cv::Rect(2 + thickness, 2 + thickness, 11 - 2 * thickness, 11 - 2 * thickness),
                      cv::Scalar(200), cv::FILLED);
        Traced t(img, 1);
        EXPECT_EQ(LiveContours(t.calc, 0), thickness == 3 ? 2 : 1);
        const auto blocks = LiveBlocks(t.calc, 0);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0]->area, 121 - (11 - 2 * thickness) * (11 - 2 * thickness));
        EXPECT_EQ(blocks[0]->minX, 2);
        EXPECT_EQ(blocks[0]->maxX, 12);
        // The hole's corners touch the ring diagonally only.
        EXPECT_EQ(LivePoints(t.calc, 0), static_cast<size_t>(40 + 4 * (11 - 2 * thickness)));
    }
}

TEST(ContourCalculation, CornerTouchingPixelsShareAContour)
{
    cv::Mat img(4, 4, CV_8UC1, cv::Scalar(9));
    img.at<unsigned char>(1, 1) = 0;
    img.at<unsigned char>(2, 2) = 0;
    Traced t(img, 1);
    EXPECT_EQ(LiveContours(t.calc, 0), 1);
    EXPECT_EQ(LiveBlocks(t.calc, 0).size(), 1u);
    // Pixels that meet only at a corner are joined, so both carry the same label.
    EXPECT_EQ(t.calc.GetLabel(1, 1), t.calc.GetLabel(2, 2));
}

// Left column 0, right column 1: one link, counted once (at the last
// column the search ends at the first candidate of the pixel's value).
TEST(ContourCalculation, TwoValueLink)
{
    cv::Mat img = (cv::Mat_<unsigned char>(2, 2) << 0, 1, 0, 1);
    Traced t(img, 2);
    EXPECT_EQ(LiveContours(t.calc, 0), 1);
    EXPECT_EQ(LiveContours(t.calc, 1), 1);
    EXPECT_EQ(LiveBlocks(t.calc, 0).size(), 1u);
    EXPECT_EQ(LiveBlocks(t.calc, 1).size(), 1u);
    ASSERT_EQ(t.calc.GetLinks().size(), 1u);
    EXPECT_EQ(t.calc.GetLinks()[0].count, 1);
    EXPECT_EQ(LiveBlocks(t.calc, 0)[0]->sharedBoundary, 1);
}

// A single row is traced by the first-row rules alone.
TEST(ContourCalculation, SingleRow)
{
    // The 5 is at or above the limit and acts as background. It cuts the last 0 off from the rest,
    // so 0 has two contours, and the only link is between columns 1 and 2.
    cv::Mat img = (cv::Mat_<unsigned char>(1, 6) << 0, 0, 1, 1, 5, 0);
    Traced t(img, 2);
    EXPECT_EQ(LiveContours(t.calc, 0), 2);
    EXPECT_EQ(LiveContours(t.calc, 1), 1);
    EXPECT_EQ(LivePoints(t.calc, 0) + LivePoints(t.calc, 1), 5u);
    ASSERT_EQ(t.calc.GetLinks().size(), 1u);
}

TEST(ContourCalculation, EmptyImageThrowsTwo)
{
    VTMatrix empty;
    // The block below would pass without a word if nothing were thrown; this line makes sure that
    // something is.
    EXPECT_THROW(Calc(&empty, 1), int);
    try {
        Calc calc(&empty, 1);
    } catch (int code) {
        EXPECT_EQ(code, 2);
    }
}

// A view into a larger image (row stride above the width) traces exactly
// as a continuous copy of the same pixels.
TEST(ContourCalculation, PaddedViewMatchesContinuousCopy)
{
    // Rows are 130 bytes apart but the view is only 97 wide, so code that steps by the width would
    // read the wrong pixels. The fill value 7 is background for the limit of 3.
    cv::Mat big(90, 130, CV_8UC1, cv::Scalar(7));
    cv::Mat view = big(cv::Rect(11, 9, 97, 61));
    cv::rectangle(view, cv::Rect(0, 0, 30, 20), cv::Scalar(0), cv::FILLED);
    cv::rectangle(view, cv::Rect(5, 5, 10, 8), cv::Scalar(1), cv::FILLED);
    cv::circle(view, cv::Point(60, 30), 18, cv::Scalar(2), 4);
    cv::circle(view, cv::Point(60, 30), 8, cv::Scalar(0), cv::FILLED);
    cv::line(view, cv::Point(0, 60), cv::Point(96, 40), cv::Scalar(1), 2);
    cv::rectangle(view, cv::Rect(80, 0, 17, 61), cv::Scalar(2), 3);
    ASSERT_FALSE(view.isContinuous());

    // The padded view is cut from this matrix, which therefore has to be declared first and stay
    // alive.
    VTRef<VTMatrix> whole(new VTMatrix(big));
    VTMatrix padded(*whole, VTRect_<int>(11, 9, 97, 61), false);
    ASSERT_FALSE(padded.GetMat().isContinuous());
    VTMatrix copy(view.clone());
    Calc a(&padded, 3), b(&copy, 3);
    a.FindContoursInSampleWay();
    b.FindContoursInSampleWay();
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 97; ++x)
            ASSERT_EQ(a.GetLabel(x, y), b.GetLabel(x, y)) << x << "," << y;
    for (unsigned char v = 0; v < 3; ++v) {
        // An assert, because the loop indexes both lists with one counter.
        ASSERT_EQ(a.GetBlocks(v).size(), b.GetBlocks(v).size());
        for (size_t k = 0; k < a.GetBlocks(v).size(); ++k) {
            EXPECT_EQ(a.GetBlocks(v)[k].area, b.GetBlocks(v)[k].area);
            EXPECT_EQ(a.GetBlocks(v)[k].outerContour, b.GetBlocks(v)[k].outerContour);
        }
        EXPECT_EQ(LivePoints(a, v), LivePoints(b, v));
    }
    EXPECT_EQ(a.GetLinks().size(), b.GetLinks().size());
    // Every pixel of value 1 or 2 is counted in some block of its value.
    for (unsigned char v = 0; v < 3; ++v) {
        // Live blocks must cover each pixel of a value exactly once. A merged block counted again,
        // or a lost one, would shift the sum away from the plain pixel count.
        int area = 0;
        for (const auto* block : LiveBlocks(b, v))
            area += block->area;
        EXPECT_EQ(area, cv::countNonZero(view == v)) << int(v);
    }
    // Freed by hand, after the last read, because the fixture is not used here.
    a.freeMemorys();
    b.freeMemorys();
}
