// Two rows across a symbol's bars grow into the corners of the bars: up
// and down while the rows cross as many runs, turned with the symbol, not
// over the blank to a symbol stacked close below.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "ZintLinearSymbols.h"
#include "oned/RowsAcrossBarsCorners.h"
#include "testsupport/ScratchDirTest.h"

namespace veltrosan {
namespace kjq {
namespace {

using Rows = std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>>;

class OnedRowsAcrossBars : public symboltools::ScratchDirTest {};

// The corners of the smallest rectangle around the bars (255) in the image
// rows first..last.
std::vector<cv::Point2f> BarCorners(const VTMatrix& binary, int first, int last)
{
    std::vector<cv::Point> bars;
    cv::findNonZero(binary.GetMat().rowRange(first, last + 1), bars);
    for (cv::Point& p : bars)
        p.y += first;
    cv::Point2f corners[4];
    cv::minAreaRect(bars).points(corners);
    return std::vector<cv::Point2f>(corners, corners + 4);
}

// Two rows a pixel either side of the middle of the rectangle, square to
// its long sides, from one short side to the other.
Rows MiddleRows(const std::vector<cv::Point2f>& rect)
{
    // Start at the corner opposite the longer of its two sides.
    const double side01 = cv::norm(rect[1] - rect[0]), side12 = cv::norm(rect[2] - rect[1]);
    const cv::Point2f a = side01 > side12 ? (rect[0] + rect[3]) * 0.5f : (rect[0] + rect[1]) * 0.5f;
    const cv::Point2f b = side01 > side12 ? (rect[1] + rect[2]) * 0.5f : (rect[2] + rect[3]) * 0.5f;
    const cv::Point2f d = b - a;
    const cv::Point2f across = cv::Point2f(-d.y, d.x) * static_cast<float>(1.0 / cv::norm(d));
    const auto at = [](const cv::Point2f& p) {
        return VTPoint_<int>(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    };
    return {{at(a - across), at(b - across)}, {at(a + across), at(b + across)}};
}

// Each corner of expected has one of corners within tolerance pixels.
void ExpectCorners(const std::vector<cv::Point2f>& expected, const VTPoint_<int> corners[4], double tolerance)
{
    for (const cv::Point2f& e : expected) {
        double nearest = 1e9;
        for (int k = 0; k < 4; ++k)
            nearest = std::min(nearest, std::hypot(static_cast<double>(corners[k].x - e.x), static_cast<double>(corners[k].y - e.y)));
        EXPECT_LT(nearest, tolerance) << e;
    }
}

TEST_F(OnedRowsAcrossBars, GrowToTheBarsOfUprightAndTurnedSymbols)
{
    const struct {
        int type;
        const char* data;
        const char* turn;
    } cases[] = {
        {18, "A123456B", "0"},
        {20, "KIT-CORNER-77", "12"},
        {8, "CORNER39", "-25"},
        {3, "12345678901231", "30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " turned " + c.turn);
        const onedtest::LinearSymbol symbol = onedtest::RenderLinear(
            m_dir, c.type, c.data, 2.0, std::string("-background white -rotate ") + c.turn + " +repage");
        ASSERT_TRUE(symbol.binary) << "a symbol generator failed";
        const std::vector<cv::Point2f> bars = BarCorners(*symbol.binary, 0, symbol.binary->rows() - 1);
        VTPoint_<int> corners[4];
        ASSERT_TRUE(RowsAcrossBarsCorners(*symbol.binary, MiddleRows(bars), 6, corners));
        ExpectCorners(bars, corners, 4.0);
    }
}

// Two copies of a symbol stacked four pixels (two modules) apart: the rows
// across the upper one stop at its bars' ends.
TEST_F(OnedRowsAcrossBars, StopAtTheBlankBeforeASymbolBelow)
{
    const onedtest::LinearSymbol symbol = onedtest::RenderLinear(
        m_dir, 20, "KIT-CORNER-77", 2.0, "\\( +clone \\) -append -bordercolor white -border 20", 2);
    ASSERT_TRUE(symbol.binary) << "a symbol generator failed";
    const int middle = symbol.binary->rows() / 2;
    const std::vector<cv::Point2f> upper = BarCorners(*symbol.binary, 0, middle - 1);
    const std::vector<cv::Point2f> lower = BarCorners(*symbol.binary, middle, symbol.binary->rows() - 1);
    VTPoint_<int> corners[4];
    ASSERT_TRUE(RowsAcrossBarsCorners(*symbol.binary, MiddleRows(upper), 6, corners));
    ExpectCorners(upper, corners, 4.0);
    ASSERT_TRUE(RowsAcrossBarsCorners(*symbol.binary, MiddleRows(lower), 6, corners));
    ExpectCorners(lower, corners, 4.0);
}

// Rows in the blank above the bars cross none: they stay, and rows that
// leave the image give no corners.
TEST_F(OnedRowsAcrossBars, RowsOffTheBarsStay)
{
    const onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, 13, "590123412345", 2.0);
    ASSERT_TRUE(symbol.binary) << "a symbol generator failed";
    const int right = symbol.binary->cols() - 1 - symbol.border;
    const Rows blank = {{{symbol.border, 5}, {right, 5}}, {{symbol.border, 7}, {right, 7}}};
    VTPoint_<int> corners[4];
    ASSERT_TRUE(RowsAcrossBarsCorners(*symbol.binary, blank, 6, corners));
    EXPECT_EQ(5, corners[0].y);
    EXPECT_EQ(5, corners[1].y);
    EXPECT_EQ(7, corners[2].y);
    EXPECT_EQ(7, corners[3].y);
    const int middle = symbol.binary->rows() / 2;
    const Rows wide = {{{-30, middle - 1}, {right + 30, middle - 1}}, {{-30, middle + 1}, {right + 30, middle + 1}}};
    EXPECT_FALSE(RowsAcrossBarsCorners(*symbol.binary, wide, 6, corners));
}

}  // namespace
}  // namespace kjq
}  // namespace veltrosan
