#include <string>
#include <vector>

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

// Dark ellipses on paper, some with light holes, on a noisy ground.
cv::Mat Blobs(int rows, int cols)
{
    cv::Mat m(rows, cols, CV_8UC1, cv::Scalar(190));
    cv::RNG rng(88);
    for (int i = 0; i < 40; ++i) {
        const cv::Point c(rng.uniform(0, cols), rng.uniform(0, rows));
        const cv::Size axes(rng.uniform(8, 90), rng.uniform(8, 90));
        const double angle = rng.uniform(0.0, 180.0);
        cv::ellipse(m, c, axes, angle, 0, 360, cv::Scalar(rng.uniform(20, 90)), cv::FILLED);
        if (i % 3 == 0)
            cv::ellipse(m, c, axes / 3, angle, 0, 360, cv::Scalar(rng.uniform(150, 230)), cv::FILLED);
    }
    cv::Mat noise(rows, cols, CV_8UC1);
    rng.fill(noise, cv::RNG::NORMAL, 0, 6);
    return m + noise;
}

struct FillCase {
    const char* name;
    const char* command;  // writes %s; empty: generated blobs
};

const FillCase kFillCases[] = {
    {"text",
     "convert -size 640x720 xc:'gray(205)' -font DejaVu-Sans-Bold -pointsize 110 -fill 'gray(35)' "
     "-annotate +20+160 'Hollow' -annotate +20+330 'BAND 8' -annotate +20+500 'Ooo@#' -annotate +20+670 'Wide' "
     "-blur 0x1 '%s'"},
    {"qrcode", "zint -b 58 -d 'fill88 hollow strokes' --scale 14 -o '%s' && mogrify -colorspace gray -blur 0x2 '%s'"},
    {"code128", "zint -b 20 -d 'FILL-88' --height 80 --scale 8 -o '%s' && mogrify -colorspace gray -rotate 20 '%s'"},
    {"blobs", ""},
};

cv::Mat MakeFillImage(const FillCase& c, const TempDir& dir)
{
    if (!*c.command)
        return Blobs(700, 640);
    const std::string file = dir.File(std::string(c.name) + ".png");
    char command[512];
    std::snprintf(command, sizeof command, c.command, file.c_str(), file.c_str());
    bool ok = false;
    RunCommand(command, &ok);
    return ok ? cv::imread(file, cv::IMREAD_GRAYSCALE) : cv::Mat();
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

// Bars wider than the window in a strip a few rows high cut from a symbol:
// the bars run out of the image at its top and bottom, and every cell of
// the strip is cut by its bottom edge. The hollow middle is as dark as the
// ink beside it and is filled; the paper between the bars stays paper.
TEST(BinImgWithFillInnerSpace, HollowBarsCutByTheImageEdgeAreFilled)
{
    struct Case {
        int rows;
        int cols;
        int barX;  // first columns of the bars, 0 for none
        int barX2;
        int width;
    };
    const Case cases[] = {
        {8, 300, 40, 150, 36},  // a strip: the ink is too little for a full cell
        {10, 300, 40, 150, 28},
        {14, 200, 30, 120, 40},  // enough ink: only the cut ends were held against it
        {8, 100, 70, 0, 30},     // the bar in the cut last column of cells
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols) + " bar " + std::to_string(c.width));
        cv::Mat m(c.rows, c.cols, CV_8UC1, cv::Scalar(200));
        std::vector<cv::Rect> bars;
        for (int x : {c.barX, c.barX2})
            if (x > 0)
                bars.emplace_back(x, 0, c.width, c.rows);
        for (const cv::Rect& bar : bars)
            m(bar).setTo(30);
        VTMatrix gray(m);
        VTMatrix hollow;
        VT_ImageProcess::BinImgWithFillInnerSpace(&gray, &hollow, 21, 21, 10, 1, false, 0, -1, -1);
        ASSERT_FALSE(hollow.empty());
        EXPECT_GT(HoleCount(hollow.GetMat(), bars.front()), 0) << "window 21 should leave the bar hollow";
        VTMatrix filled;
        VT_ImageProcess::BinImgWithFillInnerSpace(&gray, &filled, 21, 21, 10, 1, true, 0, -1, -1);
        for (const cv::Rect& bar : bars)
            EXPECT_EQ(HoleCount(filled.GetMat(), bar), 0) << "bar at " << bar.x;
        EXPECT_EQ(cv::countNonZero(filled.GetMat()(cv::Rect(0, 0, 20, c.rows))), 0) << "paper";
    }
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

TEST(BinImgWithFillInnerSpace, BandsAgreeOnTextSymbolsAndBlobs)
{
    // Components that cross band borders are decided by the lowest band, the
    // others by the band they lie in: any band count must give one image.
    if (!HasTool("zint") || !HasTool("convert") || !HasTool("mogrify"))
        GTEST_SKIP() << "zint or ImageMagick missing";
    TempDir dir;
    for (const FillCase& c : kFillCases) {
        const cv::Mat source = MakeFillImage(c, dir);
        ASSERT_FALSE(source.empty()) << c.name;
        VTMatrix gray(source);
        for (int window : {9, 17}) {
            VTMatrix one;
            VT_ImageProcess::BinImgWithFillInnerSpace(&gray, &one, window, window, 10, 1, true, 0, -1, -1);
            for (int threads : {2, 3, 4}) {
                VTMatrix many;
                VT_ImageProcess::BinImgWithFillInnerSpace(&gray, &many, window, window, 10, threads, true, 0, -1, -1);
                EXPECT_EQ(cv::countNonZero(many.GetMat() != one.GetMat()), 0) << c.name << " " << window << " "
                                                                                << threads;
            }
        }
    }
}
