/*
 * Checks the steps that turn contour lines into barcode hints: typing a line by its neighbours,
 * assembling parallel bar edges into a group, pairing those edges, and measuring line fit and
 * quadrilateral contents. Most tests draw shapes in 255, let LineScene extract the lines and look
 * one up by its end points; others place lines by hand to fix their ids and geometry. Line ids
 * index the scene's line list, and the marks arrays run parallel to that list with one byte per
 * line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "LineScene.h"
#include "localization/KJQLineSegsLocatorBase.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using linescene::Hand;
using linescene::LineScene;

// Works on a local copy of the id, so the caller's value stays as it was whatever the call does
// with its argument. nearby must have room for two entries, one for each end of the line.
unsigned char TypeOf(LineScene& scene, int id, NearbyLinePropety* nearby)
{
    int line = id;
    return GetBarcodeTypeOfLine(scene.get(), line, nearby, false);
}

void FillPolygon(cv::Mat& m, std::vector<cv::Point> points)
{
    // fillPoly also handles concave outlines, which the broken L further down needs.
    cv::fillPoly(m, std::vector<std::vector<cv::Point>>{points}, cv::Scalar(255));
}

// Vertical bars of the given widths and gaps, top at y, height h.
cv::Mat Bars(const std::vector<int>& widths, int gap, int h, int x = 30, int y = 40)
{
    // The width reserves 12 px plus a gap per bar, so bars up to 12 px wide keep the right margin
    // free. Three bars with a gap of 5 get 60 + 51 = 111 columns.
    cv::Mat m(h + 2 * y, x * 2 + static_cast<int>(widths.size()) * (gap + 12), CV_8UC1, cv::Scalar(0));
    for (int w : widths) {
        cv::rectangle(m, cv::Rect(x, y, w, h), cv::Scalar(255), cv::FILLED);
        // x is a by-value parameter used as a running position, so the first bar starts exactly at
        // the x passed in.
        x += w + gap;
    }
    return m;
}

TEST(LineTyping, DrawnShapesGetTheirTypes)
{
    struct Case {
        std::string name;
        cv::Mat binary;
        VTPoint_<int> a, b;  // the line to type
        unsigned char type;
    };
    std::vector<Case> cases;
    {
        // A bar whose ends are cut at 30 degrees: no perpendicular neighbours.
        cv::Mat m(160, 300, CV_8UC1, cv::Scalar(0));
        FillPolygon(m, {{60, 50}, {240, 50}, {200, 110}, {20, 110}});
        cases.push_back({"slanted bar", m, {60, 50}, {240, 50}, LINE_MARK_BAR});
    }
    {
        cv::Mat m(200, 200, CV_8UC1, cv::Scalar(0));
        cv::rectangle(m, cv::Rect(50, 50, 60, 60), cv::Scalar(255), cv::FILLED);
        // The far corner is 50 + 60 - 1 = 109, because a filled rectangle of 60 px ends on its
        // last pixel.
        cases.push_back({"square side", m, {50, 50}, {109, 50}, LINE_MARK_QR_SIDE});
    }
    {
        // The short side of a thin bar meets sides eight times longer.
        cv::Mat m(200, 120, CV_8UC1, cv::Scalar(0));
        cv::rectangle(m, cv::Rect(50, 40, 12, 100), cv::Scalar(255), cv::FILLED);
        cases.push_back({"short side of a thin bar", m, {50, 40}, {61, 40}, LINE_MARK_REJECTED});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineScene scene(c.binary);
        // Ids depend on the order of extraction, so the line is looked up by its ends, in either
        // direction and within 2 px.
        const int id = scene.Find(c.a, c.b);
        ASSERT_GE(id, 0);
        NearbyLinePropety nearby[2];
        EXPECT_EQ(TypeOf(scene, id, nearby), c.type);
        // A square side must report a real neighbour at both ends, and not the same line twice.
        if (c.type == LINE_MARK_QR_SIDE) {
            EXPECT_GE(nearby[0].lineId, 0);
            EXPECT_GE(nearby[1].lineId, 0);
            EXPECT_NE(nearby[0].lineId, nearby[1].lineId);
        }
    }
}

TEST(LineTyping, FourNeighboursAtOneEndRejectTheLine)
{
    // The main line comes first and thus has id 0. The loop adds four uprights at its right end,
    // at x 140 or 141, with lengths 40, 35, 30 and 25.
    std::vector<VT_ContourLine> lines = {Hand(40, 60, 140, 60)};
    for (int k = 0; k < 4; ++k)
        lines.push_back(Hand(140 + (k % 2), 60, 140 + (k % 2), 20 + 5 * k));
    LineScene scene(200, 120, lines);
    NearbyLinePropety nearby[2];
    EXPECT_EQ(TypeOf(scene, 0, nearby), LINE_MARK_REJECTED);

    std::vector<NearbyLinePropety> found;
    int id = 0;
    // The shift by 4 turns pixels into 16 px cells, the size of the scene's spatial index: (140,
    // 60) falls in cell (8, 3).
    const VTPoint_<int> cell(140 >> 4, 60 >> 4);
    // The call returns false but still hands over all four neighbours, so the list alone does not
    // tell whether the end was accepted.
    EXPECT_FALSE(GetOtherPerpendicularLinesInNineNeighborhoodsOfMainLine(scene.get(), cell, id, 1, found, false));
    EXPECT_EQ(found.size(), 4u);
    EXPECT_EQ(id, 0);
}

TEST(LineTyping, NeighboursCarryTheirTouchAndGrade)
{
    // One neighbour touching exactly, upright; one a pixel off and 15 degrees turned.
    std::vector<VT_ContourLine> lines = {Hand(40, 60, 140, 60), Hand(40, 60, 40, 10), Hand(141, 61, 154, 11)};
    LineScene scene(200, 120, lines);
    std::vector<NearbyLinePropety> atStart, atEnd;
    int id = 0;
    // The argument after the id picks the end: 0 goes with the start cell (2, 3), 1 with the end
    // cell (8, 3).
    EXPECT_TRUE(GetOtherPerpendicularLinesInNineNeighborhoodsOfMainLine(scene.get(), {40 >> 4, 60 >> 4}, id, 0,
                                                                        atStart, false));
    EXPECT_TRUE(GetOtherPerpendicularLinesInNineNeighborhoodsOfMainLine(scene.get(), {140 >> 4, 60 >> 4}, id, 1,
                                                                        atEnd, false));
    ASSERT_EQ(atStart.size(), 1u);
    // Hand-placed lines keep their list position as id, so 1 is the upright and 2 the tilted line.
    EXPECT_EQ(atStart[0].lineId, 1);
    EXPECT_TRUE(atStart[0].startTouches);
    EXPECT_TRUE(atStart[0].exactTouch);
    EXPECT_EQ(atStart[0].perpendicularGrade, 0);
    ASSERT_EQ(atEnd.size(), 1u);
    EXPECT_EQ(atEnd[0].lineId, 2);
    EXPECT_FALSE(atEnd[0].exactTouch);
    EXPECT_EQ(atEnd[0].perpendicularGrade, 1);
}

TEST(LineTyping, ABrokenDataMatrixSideIsFoundAcrossTheGap)
{
    // An L whose upright side is cut by a gap; the top's right end is slanted.
    cv::Mat m(200, 200, CV_8UC1, cv::Scalar(0));
    FillPolygon(m, {{20, 20}, {120, 20}, {112, 30}, {30, 30}, {30, 55}, {20, 55}});
    // The upper piece ends at row 55 and this one starts at row 65, which leaves a gap of nine
    // empty rows.
    cv::rectangle(m, cv::Rect(20, 65, 11, 56), cv::Scalar(255), cv::FILLED);
    LineScene scene(m);
    const int top = scene.Find({20, 20}, {120, 20});
    const int lower = scene.Find({20, 65}, {20, 120});
    ASSERT_GE(top, 0);
    ASSERT_GE(lower, 0);
    NearbyLinePropety nearby[2];
    EXPECT_EQ(TypeOf(scene, top, nearby), LINE_MARK_DM_SIDE);
    // A neighbour found across a gap is stored as -2 minus its id, so id 3 becomes -5. Id 0
    // becomes -2, which keeps -1 free, and the same formula turns the number back into the id.
    EXPECT_EQ(nearby[0].lineId, -2 - lower);
    EXPECT_EQ(nearby[1].lineId, scene.Find({20, 20}, {20, 55}));
}

TEST(BarAssembly, ShortSeedIsLeftAlone)
{
    cv::Mat m(100, 100, CV_8UC1, cv::Scalar(0));
    // A bar 8 px high, so even its longest side is a very short seed.
    cv::rectangle(m, cv::Rect(40, 40, 3, 8), cv::Scalar(255), cv::FILLED);
    LineScene scene(m);
    ASSERT_FALSE(scene.lines().empty());
    // One byte per line, sized after extraction because the call gets a bare pointer without a
    // length.
    std::vector<unsigned char> marks(scene.lines().size(), 0);
    const int longest = static_cast<int>(std::max_element(scene.lines().begin(), scene.lines().end(),
                                                          [](const VT_ContourLine& a, const VT_ContourLine& b) {
                                                              return a.GetRealLength() < b.GetRealLength();
                                                          }) -
                                         scene.lines().begin());
    int seed = longest;
    std::vector<IdAndDistanceAndDirection> positions;
    VTPoint_<int> corners[4];
    // The call returns 0 and must leave the seed, the positions and the marks as they were.
    EXPECT_EQ(KJQLineSegsLocatorBase::IteratedAssemble1DOrPostalCodeLine(scene.get(), seed, 0, positions, corners,
                                                                         false, false, marks.data()),
              0);
    EXPECT_EQ(seed, longest);
    EXPECT_TRUE(positions.empty());
    EXPECT_TRUE(std::all_of(marks.begin(), marks.end(), [](unsigned char v) { return v == 0; }));
}

// Whether p lies within margin of the box.
bool Around(const VTPoint_<int>& p, const cv::Rect& box, int margin)
{
    // box.x + box.width is already one past the last column. For ink in columns 30 to 55 and a
    // margin of 3, x may run from 27 to 59.
    return p.x >= box.x - margin && p.x <= box.x + box.width + margin && p.y >= box.y - margin &&
           p.y <= box.y + box.height + margin;
}

TEST(BarAssembly, GroupsGrowAcrossTheBars)
{
    struct Case {
        std::string name;
        std::vector<int> widths;
        // Whether a median line is expected: nine bars return an id of 0 or more, three bars
        // return -1 although the group itself is found.
        bool median;
    };
    const std::vector<Case> cases = {{"three bars", {4, 8, 4}, false}, {"nine bars", {4, 8, 4, 6, 4, 8, 6, 4, 4}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat m = Bars(c.widths, 5, 80);
        LineScene scene(m);
        // The left edge of the first bar, so the group has to grow from its border rather than
        // from the middle.
        const int seed0 = scene.Find({30, 40}, {30, 119});
        ASSERT_GE(seed0, 0);
        std::vector<unsigned char> marks(scene.lines().size(), 0);
        int seed = seed0;
        std::vector<IdAndDistanceAndDirection> positions;
        VTPoint_<int> corners[4];
        const int median = KJQLineSegsLocatorBase::IteratedAssemble1DOrPostalCodeLine(
            scene.get(), seed, 2, positions, corners, false, false, marks.data());
        EXPECT_EQ(seed, seed0);
        // Both long edges of a bar join the group: 6 entries for three bars, 18 for nine.
        EXPECT_EQ(positions.size(), 2 * c.widths.size());
        if (c.median)
            EXPECT_GE(median, 0);
        else
            EXPECT_EQ(median, -1);
        cv::Mat ink;
        cv::findNonZero(m, ink);
        // The corners are compared with the extent of the ink itself, not with the larger canvas.
        const cv::Rect box = cv::boundingRect(ink);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Around(corners[i], box, 3)) << i << ": " << corners[i].x << "," << corners[i].y;
        EXPECT_TRUE(std::all_of(marks.begin(), marks.end(), [](unsigned char v) { return v == 0; }));

        // The two edges of each bar pair up once sorted across the bars.
        std::vector<IdAndDistanceAndDirection> sorted = positions;
        KJQLineSegsLocatorBase::GetPairedRelationForAssembledContourLine(scene.get(), sorted);
        // Groups of five or fewer are not sorted. Three bars give six entries, just enough to take
        // this branch.
        if (sorted.size() > 5) {
            EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), CmpByIdAndDistanceAndDirection));
            for (std::size_t i = 0; i < sorted.size(); ++i)
                EXPECT_TRUE(sorted[i].paired) << i;
        }
    }
}

TEST(BarAssembly, SmallGroupsStayUnsorted)
{
    LineScene scene(Bars({4, 8}, 5, 60));
    std::vector<IdAndDistanceAndDirection> positions(5);
    // Deliberately out of order, so any sorting of these five entries would show below.
    const float distances[5] = {30, -10, 20, 0, 5};
    for (int i = 0; i < 5; ++i) {
        positions[static_cast<std::size_t>(i)].id = 0;
        positions[static_cast<std::size_t>(i)].distance = distances[i];
    }
    EXPECT_EQ(KJQLineSegsLocatorBase::GetPairedRelationForAssembledContourLine(scene.get(), positions), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(positions[static_cast<std::size_t>(i)].distance, distances[i]);
}

TEST(LineMeasures, FitScoreWeighsTheDistanceToTheLine)
{
    const VT_LineSegmentEnhanced line(VTPoint_<int>(0, 0), VTPoint_<int>(100, 0));
    struct Case {
        std::vector<VTPoint_<int>> points;
        float score;
    };
    // Points beyond the tolerance of 10 count 0. In the second case (0, 0) gives 100 and (10, 20)
    // gives 0, so the mean is 50; in the third both points give 50, whichever side of the line
    // they are on.
    const std::vector<Case> cases = {
        {{{0, 0}, {10, 0}, {50, 0}, {99, 0}}, 100.0f},
        {{{0, 0}, {10, 20}}, 50.0f},
        {{{5, 5}, {6, -5}}, 50.0f},  // half the tolerance away
        {{{5, 12}}, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CalFitLineScore(line, c.points, 10.0f), c.score, 0.01f);
}

TEST(LineMeasures, MarksAndLightShareFollowTheQuadrilateral)
{
    cv::Mat m(120, 120, CV_8UC1, cv::Scalar(0));
    cv::rectangle(m, cv::Rect(20, 20, 40, 80), cv::Scalar(255), cv::FILLED);
    LineScene scene(m);
    std::vector<unsigned char> marks(scene.lines().size(), 0);
    // The locator is handed the address of the marks, so values the test writes later are seen by
    // it and its own marks appear here. The vector must not be resized meanwhile.
    KJQLineSegsLocatorBase locator(scene.get(), marks.data(), 0x2);
    const VTPoint_<int> dark[4] = {{20, 20}, {59, 20}, {59, 99}, {20, 99}};
    // Despite its name the ratio is the share of 0 pixels, so a solid area of 255 gives about 0.
    EXPECT_NEAR(locator.CalcBlackRatioInQuad(dark), 0.0f, 0.02f);
    // Columns 40 to 79, of which 40 to 59 are ink: 20 of 40 columns are light.
    const VTPoint_<int> half[4] = {{40, 20}, {79, 20}, {79, 99}, {40, 99}};
    EXPECT_NEAR(locator.CalcBlackRatioInQuad(half), 0.5f, 0.05f);

    const int settled = scene.Find({20, 20}, {59, 20});
    ASSERT_GE(settled, 0);
    // Set before the area is marked, to show that a line already settled as QR keeps its mark.
    marks[static_cast<std::size_t>(settled)] = LINE_MARK_IN_QR;
    EXPECT_TRUE(locator.MarkLinesTypeInCodeArea(dark, LINE_MARK_IN_DM, true));
    // The quadrilateral runs along the rectangle's own sides, so lines on its border count as
    // inside and all but the settled one are marked.
    for (std::size_t i = 0; i < marks.size(); ++i)
        EXPECT_EQ(marks[i], static_cast<int>(i) == settled ? LINE_MARK_IN_QR : (LINE_MARK_IN_DM | LINE_MARK_ALSO));
}

}  // namespace
