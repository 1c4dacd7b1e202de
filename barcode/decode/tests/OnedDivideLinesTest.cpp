/*
 * Checks how lines that split a run in the binary image of a linear code are found and how the
 * strip between them is painted again, on small drawn images with known columns.
 * CalcDivideScanWindows picks the rows and column windows, GenerateDividiLinesByPts turns columns
 * recorded per row into lines, and CalcDivideLinesVecThroughThresholdImg goes from the images to
 * such lines in one call. DealWithLocalBlockBinImgByDivideLines paints between the lines, so it
 * has to run after they exist, with the same strip, and it also takes the widths that the search
 * hands back.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "decode/CodeAreaDecodeUnit.h"
#include "decode/OnedDivideLines.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// Lines are expected to run from the inner top to the inner bottom, while painting begins at the
// outer top, so tests that check both give the two ranges different values.
ThresholdBinarizationInfo strip(int innerTop, int innerBottom, int outerTop, int outerBottom)
{
    ThresholdBinarizationInfo info;
    info.innerTop = innerTop;
    info.innerBottom = innerBottom;
    info.outerTop = outerTop;
    info.outerBottom = outerBottom;
    return info;
}

// cv::Mat takes rows before columns, so width and height change places here.
VTMatrix white(int w, int h)
{
    return VTMatrix(cv::Mat(h, w, CV_8UC1, cv::Scalar(kDivideWhite)));
}

// Both ranges are half open: x1 and y1 are the first column and row left alone, so 50 to 56 paints
// columns 50..55.
void paint(VTMatrix& image, int x0, int x1, int y0, int y1, int value)
{
    image.GetMat()(cv::Range(y0, y1), cv::Range(x0, x1)).setTo(value);
}

VT_LineSegmentEnhanced vertical(int x, int y0, int y1)
{
    return VT_LineSegmentEnhanced(VTPoint_<int>(x, y0), VTPoint_<int>(x, y1));
}

TEST(DivideScanWindows, FollowTheBarAngle)
{
    const ThresholdBinarizationInfo info = strip(0, 120, 0, 120);  // span 120: every 10th row
    // The run 50..60 is widened by one module of 4 on either side, which gives x = 50 - 4 = 46 and
    // a width of 10 + 2 * 4 = 18. Rows 10 to 110 in steps of 10 make the 11 windows.
    const std::vector<DivideScanWindow> upright = CalcDivideScanWindows(info, 50, 60, 60, 4, 90, 400);
    ASSERT_EQ(11u, upright.size());
    for (const DivideScanWindow& w : upright) {
        EXPECT_EQ(46, w.x);
        EXPECT_EQ(18, w.width);
    }
    EXPECT_EQ(10, upright.front().row);
    const std::vector<DivideScanWindow> slanted = CalcDivideScanWindows(info, 50, 60, 60, 80, 80, 400);
    ASSERT_EQ(upright.size(), slanted.size());
    // At 80 degrees a bar moves 10 / tan(80), about 1.76 columns, between two scanned rows.
    // Windows sit on whole columns, so a single step may be off by up to 1; the total over ten
    // steps has the same tolerance, so rounding must not add up.
    const double dx = 10 / std::tan(80 * M_PI / 180);
    for (size_t k = 1; k < slanted.size(); ++k)
        EXPECT_NEAR(dx, slanted[k].x - slanted[k - 1].x, 1.0) << k;
    EXPECT_NEAR(dx * 10, slanted.back().x - slanted.front().x, 1.0);
    // A negative angle gives no windows at all.
    EXPECT_TRUE(CalcDivideScanWindows(info, 50, 60, 60, 4, -1, 400).empty());
}

TEST(DivideLineHelpers, ColoursEndsAndDivides)
{
    VTMatrix row = white(40, 3);
    paint(row, 12, 14, 0, 3, kDivideBlack);  // front 10..13: two of four white
    paint(row, 20, 22, 0, 3, kDivideBlack);  // behind 20..23: two of four white
    int front = -1, behind = -1;
    // An even split is settled differently on the two sides: two white pixels out of four read as
    // white in front but as black behind.
    CalcFrontAndBehindColor(row, 1, 10, 23, 4, front, behind);
    EXPECT_EQ(kDivideWhite, front);
    EXPECT_EQ(kDivideBlack, behind);

    // The end outside is moved along the line, not straight sideways: this line has slope 1 and
    // meets column 0 at y = 10. The other end stays.
    VT_LineSegmentEnhanced off(VTPoint_<int>(-10, 0), VTPoint_<int>(10, 20));
    MakeLineInTheBoundary(off, 100);
    EXPECT_EQ(VTPoint_<int>(0, 10), off.startPoint);
    EXPECT_EQ(VTPoint_<int>(10, 20), off.endPoint);
    // With a width of 100 the last valid column is 99, which this line reaches at y = 9.
    VT_LineSegmentEnhanced beyond(VTPoint_<int>(90, 0), VTPoint_<int>(110, 20));
    MakeLineInTheBoundary(beyond, 100);
    EXPECT_EQ(VTPoint_<int>(99, 9), beyond.endPoint);

    // Three pixel values and the expected answer, which has three outcomes and is no plain yes or
    // no.
    const int divided[][4] = {{255, 255, 255, 2}, {255, 0, 255, 1}, {0, 255, 255, 0}};
    for (const auto& c : divided)
        EXPECT_EQ(c[3], IsBlackWhiteDividedPoint(c[0], c[1], c[2]));
}

// Row records of bars at fixed columns: three edge columns give three
// lines, which cannot pair up.
TEST(DivideLinesFromPoints, OddLineCountEmptiesTheList)
{
    const ThresholdBinarizationInfo info = strip(5, 95, 0, 99);
    const VTMatrix bin = white(100, 100);
    for (const std::vector<int>& numbers : {std::vector<int>{10, 20}, std::vector<int>{10, 20, 30}}) {
        std::vector<DivideRowRecord> records;
        for (int y = 10; y <= 60; y += 10)
            records.emplace_back(y, numbers);
        std::vector<VT_LineSegmentEnhanced> lines;
        CodeAreaDecodeUnit::GenerateDividiLinesByPts(bin, lines, records, info, static_cast<int>(records.size()), 90,
                                                     50, false, 4, 0, 0, true);
        if (numbers.size() == 3) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(2u, lines.size());
        // The records cover rows 10..60 only, yet at 90 degrees the lines are extended to the
        // inner rows 5 and 95.
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(VTPoint_<int>(numbers[k], 5), lines[k].startPoint);
            EXPECT_EQ(VTPoint_<int>(numbers[k], 95), lines[k].endPoint);
        }
    }
    // Mostly empty rows: two lines 0.43 module inside the run, none in
    // start-line mode.
    for (bool startLine : {false, true}) {
        std::vector<DivideRowRecord> records(8);
        for (int k = 0; k < 8; ++k)
            records[k].first = 10 + 10 * k;
        // One record out of eight holds columns, so the lines are placed from the run 40..60 and
        // the module of 10 instead: 40 + 4.3 gives 44 and 60 - 4.3 gives 56.
        records[0].second = {40, 50};
        std::vector<VT_LineSegmentEnhanced> lines;
        CodeAreaDecodeUnit::GenerateDividiLinesByPts(bin, lines, records, info, 8, 90, 50, false, 10, 40, 60,
                                                     startLine);
        if (startLine) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(2u, lines.size());
            EXPECT_EQ(44, lines[0].startPoint.x);
            EXPECT_EQ(56, lines[1].startPoint.x);
        }
    }
}

// A strip between two lines: the bar count follows the colours beside it.
TEST(DivideLineRepaint, BarCountFollowsTheNeighbours)
{
    struct Case {
        int behind;
        const char* pattern;  // columns 40..51 after painting, B black
    } const cases[] = {{kDivideBlack, "BBBBBB......"},   // 2.4 modules, white to black: 2 bars
                       {kDivideWhite, "BBBB....BBBB"}};  // equal sides: an odd count
    // The lines stand 12 columns apart with a module of 5. Two elements get 6 columns each;
    // between equal neighbours the strip must begin and end black, and three elements get 4 each.
    const ThresholdBinarizationInfo info = strip(5, 55, 0, 59);
    for (const Case& c : cases) {
        VTMatrix bin = white(120, 60);
        paint(bin, 52, 57, 0, 60, c.behind);
        std::vector<VT_LineSegmentEnhanced> lines = {vertical(40, 5, 55), vertical(52, 5, 55)};
        CodeAreaDecodeUnit::DealWithLocalBlockBinImgByDivideLines(bin, lines, info, 30, 5, 0, 0);
        std::string got;
        for (int x = 40; x < 52; ++x)
            got += bin.GetMat().at<unsigned char>(30, x) == kDivideBlack ? 'B' : '.';
        EXPECT_EQ(c.pattern, got);
        EXPECT_EQ(kDivideBlack, bin.GetMat().at<unsigned char>(0, 40));  // painted from outerTop
    }
}

class DivideLinesOfOneBar : public ::testing::Test {
protected:
    // A 6 px bar at columns 50..55 in the light-level image; the local-block
    // image shows a 2 px sliver of it in the given share of scanned rows.
    void SetUp() override
    {
        light = white(120, 60);
        paint(light, 50, 56, 0, 60, kDivideBlack);
        info = strip(5, 55, 0, 59);
    }
    // The windows are computed with the values that the tests pass to the search, so the sliver
    // lands exactly on scanned rows. With everyOf5 at 5 it shows in all of them, with 3 in the
    // first three of every five.
    VTMatrix localShowing(int everyOf5)
    {
        VTMatrix local = white(120, 60);
        const std::vector<DivideScanWindow> windows = CalcDivideScanWindows(info, 50, 56, 30, 6, 90, 120);
        for (size_t k = 0; k < windows.size(); ++k)
            if (static_cast<int>(k % 5) < everyOf5)
                paint(local, 52, 54, windows[k].row, windows[k].row + 1, kDivideBlack);
        return local;
    }
    VTMatrix light;
    ThresholdBinarizationInfo info;
};

TEST_F(DivideLinesOfOneBar, BarAlreadyPresentGivesNoLines)
{
    const VTMatrix local = localShowing(5);
    std::vector<VT_LineSegmentEnhanced> lines;
    int single = 0, thin = 0;
    CodeAreaDecodeUnit::CalcDivideLinesVecThroughThresholdImg(light, light, light, local, info, 50, 56, 30, 6, 90,
                                                              lines, false, single, thin);
    EXPECT_TRUE(lines.empty());
}

TEST_F(DivideLinesOfOneBar, LostBarIsPaintedBackCentred)
{
    VTMatrix local = localShowing(3);
    std::vector<VT_LineSegmentEnhanced> lines;
    int single = 0, thin = 0;
    CodeAreaDecodeUnit::CalcDivideLinesVecThroughThresholdImg(light, light, light, local, info, 50, 56, 30, 6, 90,
                                                              lines, false, single, thin);
    // The lines stand on the first column of the bar and on the first column past it.
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(50, lines[0].startPoint.x);
    EXPECT_EQ(56, lines[1].startPoint.x);
    EXPECT_EQ(4, single);  // the sliver's 2 px, raised to 0.7 module
    // The widths found by the search have to be handed on. A bar 4 wide centred in the 6 columns
    // 50..55 covers 51..54 and leaves one white column on either side.
    CodeAreaDecodeUnit::DealWithLocalBlockBinImgByDivideLines(local, lines, info, 30, 6, single, thin);
    // Rows 0 and 59 lie outside the inner strip 5..55, so they show that the repaint covers the
    // outer rows too.
    for (int y : {0, 31, 59}) {
        std::string got;
        for (int x = 48; x < 58; ++x)
            got += local.GetMat().at<unsigned char>(y, x) == kDivideBlack ? 'B' : '.';
        EXPECT_EQ("...BBBB...", got) << y;
    }
}

TEST(DivideLinesOfAWideRun, GenuineWideBarGivesNoLines)
{
    VTMatrix dark = white(120, 60);
    // The run is 30 columns wide, six modules of 5, and all four images show it alike, so nothing
    // suggests that bars have merged.
    paint(dark, 40, 70, 0, 60, kDivideBlack);
    const ThresholdBinarizationInfo info = strip(5, 55, 0, 59);
    std::vector<VT_LineSegmentEnhanced> lines;
    int single = 0, thin = 0;
    CodeAreaDecodeUnit::CalcDivideLinesVecThroughThresholdImg(dark, dark, dark, dark, info, 40, 70, 30, 5, 90, lines,
                                                              true, single, thin);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(0, single);
}

}  // namespace
