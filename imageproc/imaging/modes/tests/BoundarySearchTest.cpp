#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "ModesTestSupport.h"
#include "falvex/VT_ImageProcess.h"

using namespace veltrosan;
using namespace modes_test;

namespace {

// Light (200) left of the slanted edge x = x0 + slope * y, dark (40) right of it.
cv::Mat EdgeImage(int rows, int cols, double x0, double slope)
{
    cv::Mat m(rows, cols, CV_8UC1);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            m.at<unsigned char>(y, x) = x < x0 + slope * y ? 200 : 40;
    return m;
}

// Horizontal distance of the found line from the true edge at row y.
double XAt(const VT_LineSegmentEnhanced& line, int y)
{
    const VTPoint_<int>& a = line.startPoint;
    const VTPoint_<int>& b = line.endPoint;
    if (a.y == b.y)
        return a.x;
    return a.x + static_cast<double>(b.x - a.x) * (y - a.y) / (b.y - a.y);
}

}  // namespace

TEST(FindBoundaryByProjection, FindsSlantedEdgeAlongRows)
{
    for (double slope : {0.0, 0.2, -0.15}) {
        VTMatrix image(EdgeImage(240, 240, 120, slope));
        VT_LineSegmentEnhanced line(VTPoint_<int>(-1, -1), VTPoint_<int>(-1, -1));
        VT_ImageProcess::FindBoundaryByProjection(&image, VTRect_<int>(20, 20, 200, 200), line, true, false, -1);
        ASSERT_NE(line.startPoint, VTPoint_<int>(-1, -1)) << slope;
        for (int y : {40, 120, 200})
            EXPECT_NEAR(XAt(line, y), 120 + slope * y, 2.0) << slope << " row " << y;
    }
}

TEST(FindBoundaryByProjection, DirectionChannelAndFlatImages)
{
    VT_LineSegmentEnhanced untouched(VTPoint_<int>(-1, -1), VTPoint_<int>(-1, -1));
    // Light to dark is not a boundary when the search looks for dark to light.
    VTMatrix image(EdgeImage(240, 240, 120, 0.1));
    VT_LineSegmentEnhanced reversedLine = untouched;
    VT_ImageProcess::FindBoundaryByProjection(&image, VTRect_<int>(20, 20, 200, 200), reversedLine, true, true, -1);
    EXPECT_EQ(reversedLine.startPoint, VTPoint_<int>(-1, -1));

    VTMatrix flat(cv::Mat(240, 240, CV_8UC1, cv::Scalar(90)));
    VT_LineSegmentEnhanced flatLine = untouched;
    VT_ImageProcess::FindBoundaryByProjection(&flat, VTRect_<int>(20, 20, 200, 200), flatLine, true, false, -1);
    EXPECT_EQ(flatLine.startPoint, VTPoint_<int>(-1, -1));

    // The edge only in the red channel of a colour image, found in image coordinates.
    cv::Mat colour(240, 240, CV_8UC3, cv::Scalar(128, 128, 128));
    const cv::Mat edge = EdgeImage(240, 240, 130, 0.0);
    cv::Mat planes[3];
    cv::split(colour, planes);
    planes[2] = edge;
    cv::merge(planes, 3, colour);
    VTMatrix colourImage(colour);
    VT_LineSegmentEnhanced red = untouched;
    VT_ImageProcess::FindBoundaryByProjection(&colourImage, VTRect_<int>(30, 10, 200, 200), red, true, false, 2);
    ASSERT_NE(red.startPoint, VTPoint_<int>(-1, -1));
    EXPECT_NEAR(XAt(red, 100), 130, 2.0);
    VT_LineSegmentEnhanced blue = untouched;
    VT_ImageProcess::FindBoundaryByProjection(&colourImage, VTRect_<int>(30, 10, 200, 200), blue, true, false, 0);
    EXPECT_EQ(blue.startPoint, VTPoint_<int>(-1, -1));
}

TEST(FindBoundaryByProjection, HorizontalBoundaryAlongColumns)
{
    cv::Mat m = EdgeImage(240, 240, 100, 0.0).t();  // light above row 100, dark below
    VTMatrix image(m);
    VT_LineSegmentEnhanced line(VTPoint_<int>(-1, -1), VTPoint_<int>(-1, -1));
    VT_ImageProcess::FindBoundaryByProjection(&image, VTRect_<int>(20, 20, 200, 200), line, false, false, -1);
    ASSERT_NE(line.startPoint, VTPoint_<int>(-1, -1));
    EXPECT_NEAR(line.startPoint.y, 100, 2);
    EXPECT_NEAR(line.endPoint.y, 100, 2);
}
