#include <gtest/gtest.h>

#include "ModesTestSupport.h"
#include "falvex/VT_ImageProcess.h"

using namespace veltrosan;
using namespace modes_test;

namespace {

// Paper at 200 with solid dark bars at 30, each `width` wide.
cv::Mat ThickBars(int rows, int cols, int width, int count)
{
    cv::Mat m(rows, cols, CV_8UC1, cv::Scalar(200));
    for (int i = 0; i < count; ++i)
        m(cv::Rect(30 + i * (width + 30), 20, width, rows - 40)).setTo(30);
    return m;
}

int HoleCount(const cv::Mat& binary, const cv::Rect& inside)
{
    return inside.area() - cv::countNonZero(binary(inside));
}

}  // namespace

TEST(BinImgWithFillInnerSpace, HollowThickBarsAreFilled)
{
    const cv::Mat source = ThickBars(200, 260, 40, 3);
    VTMatrix gray(source);
    const cv::Rect interior(30 + 5, 40, 30, 120);  // inside the first bar

    VTMatrix hollow;
    VT_ImageProcess::BinImgWithFillInnerSpace(&gray, &hollow, 21, 21, 10, 1, false, 0, -1, -1);
    ASSERT_FALSE(hollow.empty());
    EXPECT_GT(HoleCount(hollow.GetMat(), interior), interior.area() / 2) << "window 21 should leave the bar hollow";

    VTMatrix filled;
    const int used = VT_ImageProcess::BinImgWithFillInnerSpace(&gray, &filled, 21, 21, 10, 1, true, 0, -1, -1);
    EXPECT_EQ(used, 21);
    for (int bar = 0; bar < 3; ++bar) {
        const cv::Rect whole(30 + bar * 70, 20, 40, 160);
        EXPECT_EQ(HoleCount(filled.GetMat(), whole), 0) << "bar " << bar;
    }
    // Paper stays paper.
    EXPECT_EQ(cv::countNonZero(filled.GetMat()(cv::Rect(0, 0, 25, 200))), 0);
}

TEST(BinImgWithFillInnerSpace, LightHoleInsideARingStaysBackground)
{
    cv::Mat m(200, 200, CV_8UC1, cv::Scalar(210));
    cv::rectangle(m, cv::Rect(40, 40, 120, 120), cv::Scalar(30), 16);
    VTMatrix gray(m);
    VTMatrix binary;
    VT_ImageProcess::BinImgWithFillInnerSpace(&gray, &binary, 21, 21, 10, 1, true, 0, -1, -1);
    EXPECT_EQ(cv::countNonZero(binary.GetMat()(cv::Rect(70, 70, 60, 60))), 0);
    // Every pixel of the thick ring itself is ink.
    const cv::Mat ring = m == 30;
    EXPECT_EQ(cv::countNonZero(ring & (binary.GetMat() == 0)), 0);
}

TEST(BinImgWithFillInnerSpace, BandsAndThreadCountsGiveTheSameResult)
{
    // 600 rows: three bands for 3 or more threads; bars cross band borders.
    const cv::Mat source = ThickBars(600, 260, 40, 3);
    VTMatrix gray(source);
    VTMatrix one;
    VT_ImageProcess::BinImgWithFillInnerSpace(&gray, &one, 21, 21, 10, 1, true, 0, -1, -1);
    for (int threads : {0, -3, 2, 4}) {  // below 1 is taken as 1
        VTMatrix many;
        VT_ImageProcess::BinImgWithFillInnerSpace(&gray, &many, 21, 21, 10, threads, true, 0, -1, -1);
        EXPECT_EQ(cv::countNonZero(many.GetMat() != one.GetMat()), 0) << threads;
    }
    EXPECT_EQ(HoleCount(one.GetMat(), cv::Rect(30, 20, 40, 560)), 0);
}

TEST(BinImgWithFillInnerSpace, WithoutFillingEqualsBinarizeImage)
{
    const cv::Mat source = ThickBars(200, 260, 40, 3);
    VTMatrix gray(source);
    VTMatrix a;
    VTMatrix b;
    VT_ImageProcess::BinImgWithFillInnerSpace(&gray, &a, 15, 25, 5, 2, false, 0, -1, -1);
    VT_ImageProcess::BinarizeImage(&gray, &b, 15, 25, 5, 0, -1, -1, nullptr, nullptr);
    EXPECT_EQ(cv::countNonZero(a.GetMat() != b.GetMat()), 0);
}

TEST(BinImgWithFillInnerSpace, BinarySourceIsInverted)
{
    cv::Mat m(50, 50, CV_8UC1, cv::Scalar(0));
    m(cv::Rect(10, 10, 10, 10)).setTo(255);
    VTMatrix gray(m);
    gray.SetBinaryImage(true);
    gray.UpdateMatInfo();
    VTMatrix out;
    EXPECT_EQ(VT_ImageProcess::BinImgWithFillInnerSpace(&gray, &out, 0, 0, 10, 1, true, 0, -1, -1), 0);
    EXPECT_EQ(cv::countNonZero(out.GetMat()), 50 * 50 - 100);
}
