/*
 * Runs line extraction on drawn shapes and line merging on hand-made lines, and checks the count,
 * direction and length of what comes out. Extraction goes from a binary image to a contour set,
 * then to a line set bound to those contours, which the finder fills. The merge tests skip the
 * finder: they put their lines straight into the line set and let a region merge them. That gives
 * exact control over gaps, angles and direction bits, while the image pixels still decide whether
 * a gap counts as bridged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include <opencv2/imgproc.hpp>

#include "falvex/VTLineImgRegion.h"
#include "ostrune/ErrorCode.h"

using namespace veltrosan;

namespace {

struct Extracted {
    VTRef<ContourptsAndHierarchySet> contours;
    VTRef<VTImgLineSet> lines;
};

// The order matters: the line set is built on the contour set, and the finder then needs both. The
// result keeps references to the two, so a test can go from lines to contour point information.
Extracted Extract(const cv::Mat& binary, int minLength)
{
    VTRef<VTMatrix> image(new VTMatrix(binary));
    Extracted e;
    e.contours = new ContourptsAndHierarchySet(image.get());
    e.lines = new VTImgLineSet(e.contours);
    VTFindAllContourLines(e.contours, e.lines, 1, 0, minLength);
    return e;
}

int Angle180(const VT_ContourLine& line)
{
    // Opposite sides of a shape run in opposite directions, 180 degrees apart; folding gives them
    // one angle.
    return line.CalcAngle() % 180;
}

// A merge-ready line along one (virtual) contour piece.
VT_ContourLine Piece(int x0, int y0, int x1, int y1, unsigned char dir, int pixLength)
{
    // The contour has exactly pixLength points and the line covers it from first to last, so the
    // contour length is whatever the caller passes, whatever the coordinates say.
    VT_ContourLine line(VTPoint_<int>(x0, y0), VTPoint_<int>(x1, y1), 0, pixLength - 1, pixLength);
    line.SetEdgePtDir(dir);
    line.SetStartEndContourIds(0, 0);
    line.GetContourPieces().assign(1, {0, pixLength - 1, pixLength, 0});
    return line;
}

// Merges hand-made lines over a blank image of the given size.
std::vector<VT_ContourLine> Merge(const std::vector<VT_ContourLine>& input, int minLength)
{
    // The size is fixed at 100 by 120. With no pixel set, nothing bridges a gap, so merges here
    // depend on the lines themselves.
    VTRef<VTMatrix> image(new VTMatrix(100, 120, CV_8UC1, 0, true));
    VTRef<ContourptsAndHierarchySet> contours(new ContourptsAndHierarchySet(image.get()));
    VTRef<VTImgLineSet> set(new VTImgLineSet(contours));
    set->GetLineSet()->values() = input;
    VTLineImgRegion region(contours, set, 1, 0);
    region.MergeLines(minLength);
    return region.GetLineSet();
}

}  // namespace

TEST(LineExtraction, DrawnRectanglesGiveFourMergedLines)
{
    cv::Mat upright(200, 300, CV_8UC1, cv::Scalar(0));
    cv::rectangle(upright, cv::Rect(50, 40, 200, 120), cv::Scalar(255), cv::FILLED);
    Extracted e = Extract(upright, 0);
    const auto& lines = e.lines->GetLineSet()->values();
    ASSERT_EQ(lines.size(), 4u);
    std::set<int> dirs;
    for (const auto& line : lines) {
        dirs.insert(line.GetEdgePtDir());
        const int a = Angle180(line);
        EXPECT_TRUE(a == 0 || a == 90) << a;
        // The shorter sides are 120 pixels; the limit allows a few to be lost at the corners.
        EXPECT_GE(line.GetPixelLength(), 115);
        EXPECT_EQ(line.GetContourPieces().size(), 1u);
    }
    EXPECT_EQ(dirs, (std::set<int>{2, 8, 32, 128}));  // one side per direction

    // Where one side ends the next starts: the point info names both.
    const auto& info = e.lines->GetContourPtInfo()[0];
    // A contour point holds up to two line numbers, negative where there is none. Counting the
    // points with both set must give the four corners.
    int corners = 0;
    for (const auto& p : info)
        corners += p.first >= 0 && p.second >= 0;
    EXPECT_EQ(corners, 4);

    cv::Mat tilted(300, 300, CV_8UC1, cv::Scalar(0));
    cv::Point2f pts[4];
    cv::RotatedRect(cv::Point2f(150, 150), cv::Size2f(180, 110), 20).points(pts);
    std::vector<cv::Point> poly;
    for (const auto& p : pts)
        poly.emplace_back(cvRound(p.x), cvRound(p.y));
    cv::fillConvexPoly(tilted, poly, cv::Scalar(255));
    Extracted t = Extract(tilted, 0);
    const auto& rotated = t.lines->GetLineSet()->values();
    ASSERT_EQ(rotated.size(), 4u);
    // The expected angles come from the corners after rounding to whole pixels, as drawn, not from
    // the nominal 20 degrees. Piece serves here just to reach CalcAngle, so its direction and
    // length are arbitrary.
    const int side0 = Angle180(Piece(poly[0].x, poly[0].y, poly[1].x, poly[1].y, 0, 2));
    const int side1 = Angle180(Piece(poly[1].x, poly[1].y, poly[2].x, poly[2].y, 0, 2));
    for (const auto& line : rotated) {
        const int a = Angle180(line);
        // Both side angles lie well away from 0 and 180, so a plain difference needs no wrap.
        const int off = std::min(std::abs(a - side0), std::abs(a - side1));
        EXPECT_LE(off, 2) << a << " drawn " << side0 << ", " << side1;
        EXPECT_GE(line.GetRealLength(), 95.0f);
    }
}

TEST(LineExtraction, CollinearPiecesMergeAndGapsDoNot)
{
    // The pieces share the point x = 20. Contour lengths are added, 11 + 11 = 22, though the
    // merged line spans 21 pixels, and both pieces stay listed.
    const auto joined = Merge({Piece(10, 5, 20, 5, 2, 11), Piece(20, 5, 30, 5, 2, 11)}, 0);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].startPoint.x, 10);
    EXPECT_EQ(joined[0].endPoint.x, 30);
    EXPECT_EQ(joined[0].GetContourPixLength(), 22);
    EXPECT_EQ(joined[0].GetContourPieces().size(), 2u);

    // One pixel apart: round 0 merges nothing, so the rounds stop before the
    // one-pixel tolerance of later rounds.
    EXPECT_EQ(Merge({Piece(10, 5, 20, 5, 2, 11), Piece(21, 5, 31, 5, 2, 11)}, 0).size(), 2u);

    // Lines that share no direction bit stay apart.
    EXPECT_EQ(Merge({Piece(10, 5, 20, 5, 2, 11), Piece(20, 5, 30, 5, 128, 11)}, 0).size(), 2u);

    // The length filter drops every line not longer than twice the minimum.
    EXPECT_EQ(Merge({Piece(10, 5, 20, 5, 2, 11), Piece(40, 50, 90, 50, 2, 51)}, 5).size(), 1u);
}

TEST(LineExtraction, AngleLimitDependsOnTheLengths)
{
    // About 24 degrees apart, both 10 pixels long: the limit is 20.
    const VT_ContourLine a = Piece(0, 50, 9, 50, 2, 10), b = Piece(9, 50, 18, 46, 2, 10);
    // Adding 180 before the remainder handles folded angles on either side of 0: the second line
    // folds to about 156, and 0 - 156 + 180 gives the true 24 degrees.
    ASSERT_GE(std::abs(Angle180(a) - Angle180(b) + 180) % 180, 20);
    EXPECT_EQ(Merge({a, b}, 0).size(), 2u);

    // 30 and 5 pixels, about 27 degrees: a long and a short line get 28.
    const VT_ContourLine c = Piece(0, 50, 29, 50, 2, 30), d = Piece(29, 50, 33, 48, 34, 5);
    ASSERT_LT(std::abs(Angle180(c) - Angle180(d) + 180) % 180, 28);
    const auto merged = Merge({c, d}, 0);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].endPoint.x, 33);
    EXPECT_EQ(merged[0].GetEdgePtDir(), 2);
}

TEST(LineExtraction, LongLinesGrowAcrossBridgedGaps)
{
    // Both rounds use the same two lines, with a gap from x = 34 to 37. The drawn pixels, x 34 to
    // 38 on the same row, are the sole difference, so the merge must come from reading the image.
    for (const bool bridged : {true, false}) {
        VTRef<VTMatrix> image(new VTMatrix(60, 120, CV_8UC1, 0, true));
        if (bridged)
            cv::line(image->GetMat(), cv::Point(34, 20), cv::Point(38, 20), cv::Scalar(255));
        VTRef<ContourptsAndHierarchySet> contours(new ContourptsAndHierarchySet(image.get()));
        VTRef<VTImgLineSet> set(new VTImgLineSet(contours));
        set->GetLineSet()->values() = {Piece(10, 20, 34, 20, 2, 25), Piece(37, 20, 70, 20, 2, 34)};
        VTLineImgRegion region(contours, set, 1, 0);
        region.MergeLines(0);
        EXPECT_EQ(region.GetLineSet().size(), bridged ? 1u : 2u) << bridged;
    }
}

TEST(LineExtraction, SkipsShortContoursAndHonoursTheTimeBudget)
{
    cv::Mat img(100, 100, CV_8UC1, cv::Scalar(0));
    cv::rectangle(img, cv::Rect(10, 10, 2, 2), cv::Scalar(255), cv::FILLED);  // 4 contour points
    // Even with a minimum length of 0, a contour this short gives no lines.
    Extracted small = Extract(img, 0);
    EXPECT_TRUE(small.lines->GetLineSet()->values().empty());

    // Many contours: the extraction checks the budget every 1024 lines.
    cv::Mat many(1000, 1000, CV_8UC1, cv::Scalar(0));
    // Fifty squares each way, from 5 to 985 in steps of 20, make 2500 separate contours with four
    // sides each.
    for (int y = 5; y < 1000; y += 20)
        for (int x = 5; x < 1000; x += 20)
            cv::rectangle(many, cv::Rect(x, y, 10, 10), cv::Scalar(255), cv::FILLED);
    VTRef<VTMatrix> image(new VTMatrix(many));
    VTRef<ContourptsAndHierarchySet> contours(new ContourptsAndHierarchySet(image.get()));
    VTRef<VTImgLineSet> all(new VTImgLineSet(contours));
    VTLineImgRegion region(contours, all, 0, 0);  // 0 threads still runs on one worker
    region.FindAllContourLines(false);
    EXPECT_EQ(region.GetLineSet().size(), 2500u * 4u);

    // A new line set over the same contours keeps the full run's 10000 lines out of this count.
    VTRef<VTImgLineSet> cut(new VTImgLineSet(contours));
    VTLineImgRegion hurried(contours, cut, 1, 1);
    // A budget of 0 has run out by the first check, but that check comes after 1024 lines. The
    // lines found until then are kept, so the count lies between 1024 and the full 10000, and the
    // error code tells that the result is partial.
    hurried.SetTimeOutVal(0);
    hurried.FindAllContourLines(false);
    EXPECT_EQ(hurried.GetErrorCode(), EC_TIMEOUT);
    EXPECT_GE(hurried.GetLineSet().size(), 1024u);
    EXPECT_LT(hurried.GetLineSet().size(), 2500u * 4u);
}
