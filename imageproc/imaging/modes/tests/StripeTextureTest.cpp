#include <gtest/gtest.h>

#include "ModesTestSupport.h"
#include "falvex/VT_ImageProcess.h"

using namespace veltrosan;
using namespace modes_test;

namespace {

// Stripes of black (0) and white (255) runs; vertical stripes vary along x.
VTMatrix Stripes(int rows, int cols, int black, int white, bool vertical)
{
    cv::Mat m(rows, cols, CV_8UC1);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            const int t = (vertical ? x : y) % (black + white);
            m.at<unsigned char>(y, x) = t < black ? 0 : 255;
        }
    VTMatrix out(m);
    out.SetBinaryImage(true);
    return out;
}

// Vertical stripes of 3 and 3 on the rows [top, bottom) of a 1000 x 1000
// white image; turned, the same on columns.
VTMatrix StripePatch(int top, int bottom, bool turned)
{
    cv::Mat m(1000, 1000, CV_8UC1, cv::Scalar(255));
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < 1000; ++x)
            if (x % 6 < 3)
                (turned ? m.at<unsigned char>(x, y) : m.at<unsigned char>(y, x)) = 0;
    VTMatrix out(m);
    out.SetBinaryImage(true);
    return out;
}

}  // namespace

TEST(isStripePhoto, StripesOfThreeAndThree)
{
    struct Case {
        bool vertical;
        int sensitivity;
        bool expected;
        int width;
    };
    const Case cases[] = {
        {true, 5, true, 6},
        {false, 5, true, 6},  // rows fail, columns pass
        {true, 9, true, 0},   // every line passes, no width
        {true, 0, false, 6},  // nothing can pass
    };
    for (const Case& c : cases) {
        VTMatrix image = Stripes(1000, 1000, 3, 3, c.vertical);
        int width = -1;
        EXPECT_EQ(VT_ImageProcess::isStripePhoto(&image, width, c.sensitivity), c.expected)
            << c.vertical << " " << c.sensitivity;
        if (c.expected) {
            EXPECT_EQ(width, c.width) << c.vertical << " " << c.sensitivity;
        }
    }
}

TEST(isStripePhoto, FewRunsAndSmallImages)
{
    VTMatrix sparse = Stripes(400, 400, 4, 4, true);
    int width = -1;
    EXPECT_FALSE(VT_ImageProcess::isStripePhoto(&sparse, width, 5));

    VTMatrix narrow = Stripes(14, 100, 1, 1, true);
    width = -1;
    EXPECT_FALSE(VT_ImageProcess::isStripePhoto(&narrow, width, 9));
    EXPECT_EQ(width, 0);
    VTMatrix smallest = Stripes(15, 16, 1, 1, true);
    EXPECT_TRUE(VT_ImageProcess::isStripePhoto(&smallest, width, 9));  // tested at all
    VTMatrix square = Stripes(15, 15, 1, 1, true);
    EXPECT_FALSE(VT_ImageProcess::isStripePhoto(&square, width, 9));  // no histogram bin
}

// Stripes with plain ground on both outer sampled lines end inside the image,
// as a linear symbol's bars do between its margins: no background texture.
// Stripes reaching one side of the image still are.
TEST(isStripePhoto, StripesEndingInsideTheImageOnBothSides)
{
    const struct {
        int top;
        int bottom;
        bool turned;
        bool expected;
    } cases[] = {
        {200, 800, false, false}, {200, 800, true, false},  // plain ground all round
        {0, 800, false, true},    {200, 1000, true, true},  // texture reaching an edge
    };
    for (const auto& c : cases) {
        VTMatrix image = StripePatch(c.top, c.bottom, c.turned);
        int width = -1;
        EXPECT_EQ(VT_ImageProcess::isStripePhoto(&image, width, 5), c.expected)
            << c.top << ".." << c.bottom << (c.turned ? " turned" : "");
        EXPECT_EQ(width, c.expected ? 6 : 0) << c.top << ".." << c.bottom << (c.turned ? " turned" : "");
    }
}

TEST(calSignOfDiff, PeakTotalAndConcentration)
{
    int h1[] = {0, 5, 5, 1};
    int peak = 0;
    int total = 0;
    float concentration = 0;
    VT_ImageProcess::calSignOfDiff(h1, peak, total, concentration, 4);
    EXPECT_EQ(peak, 3);
    EXPECT_EQ(total, 11);
    EXPECT_FLOAT_EQ(concentration, 1.0f);

    int h2[] = {4, 0, 0, 0, 0, 0, 6, 0};
    VT_ImageProcess::calSignOfDiff(h2, peak, total, concentration, 8);
    EXPECT_EQ(peak, 7);
    EXPECT_EQ(total, 10);
    EXPECT_FLOAT_EQ(concentration, 0.6f);

    int empty[] = {0, 0, 0};
    VT_ImageProcess::calSignOfDiff(empty, peak, total, concentration, 3);
    EXPECT_EQ(total, 0);
    EXPECT_FLOAT_EQ(concentration, 0.0f);
}
