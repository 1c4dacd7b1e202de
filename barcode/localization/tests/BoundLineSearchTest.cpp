#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "localization/KJQBoundDetectorBase.h"
#include "localization/PixBoundDetector.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// A 200 x 200 page, quiet (0) but for what the test draws in 255.
struct Page {
    cv::Mat mat = cv::Mat::zeros(200, 200, CV_8UC1);
    VTMatrix image() const { return VTMatrix(mat); }
    // A solid frame exactly inside box, thickness pixels wide.
    void frame(const cv::Rect& box, int thickness)
    {
        cv::rectangle(mat, box, 255, cv::FILLED);
        cv::rectangle(mat, cv::Rect(box.x + thickness, box.y + thickness, box.width - 2 * thickness,
                                    box.height - 2 * thickness),
                      0, cv::FILLED);
    }
};

struct Search {
    VT_LineSegmentEnhanced result;
    float score = -1.0f;
    bool isGood = false;
};

Search RunSearch(PixBoundDetector& d, VTPoint_<int> a, VTPoint_<int> b, SearchDirection dir, int step,
                 int farDistance = 0)
{
    Search s;
    d.SearchForBarcodeBoundLine(VT_LineSegmentEnhanced(a, b), dir, false, step, s.result, s.score, s.isGood,
                                nullptr, false, farDistance, false, -1, nullptr, nullptr, false, true);
    return s;
}

TEST(BoundLineSearch, ALineOnTheOuterRowOfASolidBorderEndsAtOnce)
{
    for (int thickness = 2; thickness <= 6; ++thickness) {
        Page page;
        page.frame(cv::Rect(50, 50, 100, 100), thickness);
        const VTMatrix image = page.image();
        PixBoundDetector d(&image);
        struct Side {
            VTPoint_<int> a, b;
            SearchDirection dir;
        } sides[] = {{{60, 50}, {140, 50}, SD_UP},
                     {{60, 149}, {140, 149}, SD_DOWN},
                     {{50, 60}, {50, 140}, SD_LEFT},
                     {{149, 60}, {149, 140}, SD_RIGHT}};
        for (const Side& side : sides) {
            const Search s = RunSearch(d, side.a, side.b, side.dir, 2);
            SCOPED_TRACE(testing::Message() << "thickness " << thickness << " direction " << side.dir);
            EXPECT_EQ(d.GetFirstStatus(), LPS_ON_BOUNDARY);
            EXPECT_TRUE(d.GetStepHistory().empty());  // no move at all
            EXPECT_EQ(s.result.startPoint, side.a);
            EXPECT_EQ(s.result.endPoint, side.b);
            EXPECT_FLOAT_EQ(s.score, 1.0f);
            EXPECT_TRUE(s.isGood);
        }
    }
}

TEST(BoundLineSearch, ALineOutsideTurnsBackWithTheLongerFineLimit)
{
    Page page;
    page.frame(cv::Rect(50, 50, 100, 100), 4);
    const VTMatrix image = page.image();
    PixBoundDetector d(&image);
    const Search s = RunSearch(d, {60, 40}, {140, 40}, SD_UP, 3);
    EXPECT_EQ(d.GetFirstStatus(), LPS_OUTSIDE_CODE);
    EXPECT_EQ(d.GetMaxFineIterations(), 30);
    ASSERT_FALSE(d.GetStepHistory().empty());
    EXPECT_LT(d.GetStepHistory().front(), 0);  // inward, toward the code
    EXPECT_NEAR(s.result.startPoint.y, 50, 1);
    EXPECT_NEAR(s.result.endPoint.y, 50, 1);
    EXPECT_TRUE(s.isGood);
}

TEST(BoundLineSearch, ALineInsideStepsOutShrinksAtTheTravelLimitAndHalvesAfterTheEdge)
{
    struct Case {
        int step;
        int startY;
        std::vector<int> moves;  // the moves the search makes
    } cases[] = {
        // Crosses the edge before the travel limit: turns back at half the step.
        {4, 56, {4, 4, -2}},
        // Reaches the travel limit (3 x step) and lands on the edge at step 2.
        {4, 73, {4, 4, 4, 2, 2, 2, 2, 2, 2}},
        // A step above 9 shrinks to step / 5, then crosses and halves.
        {20, 123, {20, 20, 20, 4, 4, 4, 4, -2}},
    };
    for (const Case& c : cases) {
        Page page;
        cv::rectangle(page.mat, cv::Rect(20, 50, 160, 140), 255, cv::FILLED);
        const VTMatrix image = page.image();
        PixBoundDetector d(&image);
        const Search s = RunSearch(d, {25, c.startY}, {175, c.startY}, SD_UP, c.step);
        SCOPED_TRACE(testing::Message() << "step " << c.step << " from y " << c.startY);
        EXPECT_EQ(d.GetFirstStatus(), LPS_INSIDE_CODE);
        EXPECT_EQ(d.GetStepHistory(), c.moves);
        EXPECT_NEAR(s.result.startPoint.y, 49.5, 0.5);  // on the edge or the row just outside
        EXPECT_EQ(s.result.startPoint.y, s.result.endPoint.y);
        EXPECT_TRUE(s.isGood);
    }
}

TEST(BoundLineSearch, ATiltedEdgeIsFollowedAtBothEnds)
{
    // Gentler tilts (6 px over 160) stop 2 px off at one end: the turn ends as
    // soon as both outward halves are clean.
    for (int rise : {-16, -12, -8, 8, 12}) {
        Page page;
        const cv::Point poly[4] = {{20, 60}, {180, 60 + rise}, {180, 190}, {20, 190}};
        cv::fillConvexPoly(page.mat, poly, 4, 255);
        const VTMatrix image = page.image();
        PixBoundDetector d(&image);
        const Search s = RunSearch(d, {30, 80}, {170, 80}, SD_UP, 3);
        // The outermost code row at column x.
        auto edgeY = [&](int x) {
            int y = 0;
            while (page.mat.at<unsigned char>(y, x) == 0)
                ++y;
            return y;
        };
        SCOPED_TRACE(testing::Message() << "rise " << rise);
        EXPECT_NEAR(s.result.startPoint.y, edgeY(s.result.startPoint.x), 1.0);
        EXPECT_NEAR(s.result.endPoint.y, edgeY(s.result.endPoint.x), 1.0);
        EXPECT_TRUE(s.isGood);
    }
}

TEST(BoundLineSearch, AWideDarkAreaEndsOnTheFirstLineOfTheRun)
{
    Page page;
    page.mat(cv::Rect(0, 0, 200, 180)).setTo(255);
    const VTMatrix image = page.image();
    PixBoundDetector d(&image);
    const Search s = RunSearch(d, {20, 170}, {180, 170}, SD_UP, 4);
    EXPECT_EQ(s.result.startPoint, VTPoint_<int>(20, 170));
    EXPECT_EQ(s.result.endPoint, VTPoint_<int>(180, 170));
    // 4 + 4 + 4 + 2 x 15 = 42 px over more than 11 lines.
    int travel = 0;
    for (int m : d.GetStepHistory())
        travel += m;
    EXPECT_GE(travel, 41);
    EXPECT_GE(d.GetStepHistory().size(), 11u);
}

TEST(BoundLineSearch, HelpersCountClipAndJudgeTheLineDirection)
{
    Page page;
    page.mat(cv::Rect(0, 0, 10, 1)).setTo(255);
    page.mat.at<unsigned char>(0, 4) = 0;
    const VTMatrix image = page.image();
    PixBoundDetector d(&image);
    std::vector<VTPoint_<int>> pixels;
    for (int x = -2; x < 12; ++x)
        pixels.emplace_back(x, 0);
    int count = 0;
    int runs = 0;
    d.CountWhitePixelAndSegmentNumberOnLine(pixels, 0, 14, count, &runs, VBC_WHITE);
    EXPECT_EQ(count, 9);  // ten minus the gap; outside pixels skipped
    EXPECT_EQ(runs, 3);   // 255 -> 0 -> 255 -> 0 at x = 10
    std::vector<VTPoint_<int>> shifted;
    PixBoundDetector::GetOuterProbeLinePixels(pixels, SD_UP, 3, shifted);
    EXPECT_EQ(shifted[0], VTPoint_<int>(-2, -3));
    PixBoundDetector::GetOuterProbeLinePixels(pixels, SD_RIGHT, 3, shifted);
    EXPECT_EQ(shifted[0], VTPoint_<int>(1, 0));

    const VTPoint_<int> flat[2] = {{0, 0}, {20, 10}};
    EXPECT_TRUE(PixBoundDetector::IsLineMatchSearchDir(flat, SD_UP, 3));
    EXPECT_FALSE(PixBoundDetector::IsLineMatchSearchDir(flat, SD_LEFT, 3));
    EXPECT_TRUE(PixBoundDetector::IsLineMatchSearchDir(flat, SD_LEFT, 11));
}

TEST(BoundLineSearch, TextureNeedsOutwardChangesAndAFloatQuotient)
{
    // Stripes every other column above y = 100: outward changes on a line
    // searched upward from a quiet inside.
    Page page;
    for (int x = 0; x < 200; x += 2)
        page.mat(cv::Rect(x, 0, 1, 100)).setTo(255);
    const VTMatrix image = page.image();
    PixBoundDetector d(&image);
    std::vector<VTPoint_<int>> pixels;
    for (int x = 20; x < 180; ++x)
        pixels.emplace_back(x, 110);
    EXPECT_FALSE(d.IsBoundaryLineOnTexture(pixels, SD_DOWN));  // 0 against 0
    for (VTPoint_<int>& p : pixels)
        p.y = 104;
    EXPECT_TRUE(d.IsBoundaryLineOnTexture(pixels, SD_UP));  // changes over an inward mean of 0
    EXPECT_FALSE(d.IsBoundaryLineOnTexture(pixels, SD_DOWN));
}

}  // namespace
