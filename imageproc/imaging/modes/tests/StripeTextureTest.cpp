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
