// Straightening the short sides of a linear zone before it is cut upright for
// deblurring: zint Code 128 pages whose zone sides are given askew, and the
// profile measures the search rests on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LinearPage.h"
#include "decode/OnedDeblurStdVertices.h"
#include "falvex/BarcodeFormats.h"
#include "testsupport/ScratchDirTest.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// Direction of a segment in degrees.
double Direction(const VTPoint_<int>& from, const VTPoint_<int>& to)
{
    // The sign follows the order of the two points, so swapping them turns the result by 180
    // degrees. Image rows grow downwards, so a side that runs straight down the page gives 90.
    return std::atan2(static_cast<double>(to.y - from.y), static_cast<double>(to.x - from.x)) * 180.0 / M_PI;
}

// Unsigned angle between two line directions, 0 to 90.
double LineAngle(double a, double b)
{
    // The remainder drops the sense in which a line runs, and the fold at 90 picks the smaller
    // angle. Directions 179 and -179 differ by 358, leave 178 and fold to 2; without the fold two
    // nearly parallel sides would look 178 degrees apart.
    double d = std::fmod(std::fabs(a - b), 180.0);
    return d > 90.0 ? 180.0 - d : d;
}

// Side n runs from vertex n to the next one, and the modulo closes side 3 back to vertex 0. Sides
// 1 and 3 are the short ones that get turned, 0 and 2 the long ones.
double SideDirection(const KJQ_CodeArea& zone, int side)
{
    return Direction(zone.GetVertex(side), zone.GetVertex((side + 1) % 4));
}

// Each side turns about its own middle, so it stays in place and just its slope goes wrong. An
// angle of 0 leaves that edge untouched.
void TurnSides(KJQ_CodeArea& zone, int right, int left)
{
    if (right != 0)
        zone.GetEdges()[1].Rotate(LSPA_MIDDLE_POINT, right);
    if (left != 0)
        zone.GetEdges()[3].Rotate(LSPA_MIDDLE_POINT, left);
    // The rotations act on the edges while SideDirection reads the vertices, so the quad has to be
    // rebuilt after both turns for the vertices to carry them.
    zone.InitQuad();
}

class OnedDeblurStdVertices : public symboltools::ScratchDirTest {
protected:
    // The page is built in the scratch directory of the fixture. Callers have to check grey and
    // zone before using them, since either can be empty when a tool fails.
    lineartest::Page Page(double degrees, bool blurred = false, bool noisy = false)
    {
        lineartest::Condition condition{"page", degrees, false, blurred, noisy};
        return lineartest::MakePage(m_dir, {20, "Straight 71", BF_CODE_128}, condition);
    }
};

TEST_F(OnedDeblurStdVertices, AskewSidesComeBackOntoTheBars)
{
    struct Case {
        const char* name;
        double pageDegrees;
        bool blurred;
        bool noisy;
        int right;  // degrees the zone's sides are given off
        int left;
    };
    // Turns of equal and of opposite sign tell a correction made for each side apart from one
    // common angle applied to both. The last row has nothing to correct.
    const Case cases[] = {
        {"both turned one way", 0, false, false, 3, 3},
        {"turned apart", 0, false, false, 3, -3},
        {"turned the other way", 0, false, false, -3, -3},
        {"page turned 30, sides apart", 30, false, false, -3, 3},
        {"page turned 90", 90, false, false, 3, -3},
        {"blurred", 0, true, false, 3, -3},
        {"noisy", 0, false, true, -3, 3},
        {"sides already on the bars", 0, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const lineartest::Page page = Page(c.pageDegrees, c.blurred, c.noisy);
        ASSERT_TRUE(page.grey && page.zone) << "zint or convert failed";
        // Taken before any turn, these directions are the reference for the result. Slots 0 and 2
        // are fillers, so that the array can be indexed by side number.
        const double bars[4] = {0, SideDirection(*page.zone, 1), 0, SideDirection(*page.zone, 3)};
        KJQ_CodeArea zone(*page.zone);
        TurnSides(zone, c.right, c.left);
        // Checks the set-up, not the function: vertices are whole pixels, so a turn of 3 degrees
        // need not measure exactly 3 and anything above 2 will do. An unturned side gets the bound
        // -1, which an angle of 0 passes.
        ASSERT_GT(LineAngle(SideDirection(zone, 1), bars[1]), c.right != 0 ? 2.0 : -1.0);
        ASSERT_GT(LineAngle(SideDirection(zone, 3), bars[3]), c.left != 0 ? 2.0 : -1.0);

        const bool turned = AdjustOnedLocVerticesForDeblurStd(page.grey.get(), zone, 1, 1.0f);
        // With both sides already on the bars the return value is left open, and the angles below
        // decide alone.
        if (c.right != 0 || c.left != 0) {
            EXPECT_TRUE(turned);
        }
        for (int side : {1, 3})
            EXPECT_LE(LineAngle(SideDirection(zone, side), bars[side]), 1.0) << "side " << side;
        // The long sides stay where they were: only the short ones turn.
        EXPECT_LE(LineAngle(SideDirection(zone, 0), SideDirection(*page.zone, 0)), 1.0);
        EXPECT_LE(LineAngle(SideDirection(zone, 2), SideDirection(*page.zone, 2)), 1.0);
    }
}

TEST_F(OnedDeblurStdVertices, ZoneOfAHalvedImageComesBackScaled)
{
    const lineartest::Page page = Page(0);
    ASSERT_TRUE(page.grey && page.zone) << "zint or convert failed";
    KJQ_CodeArea zone(*page.zone);
    VTPoint_<int> halved[4];
    // Integer division can lose half a pixel, which is one pixel at full size: 301 becomes 150 and
    // comes back as 300.
    for (int i = 0; i < 4; ++i)
        halved[i] = VTPoint_<int>(page.zone->GetVertex(i).x / 2, page.zone->GetVertex(i).y / 2);
    zone.SetVertices(halved);
    // Image size and module size have to describe the same halved frame as the vertices. The page
    // itself stays at full size, and the factor 2 in the call links the two.
    zone.imageWidth = page.grey->cols() / 2;
    zone.imageHeight = page.grey->rows() / 2;
    zone.moduleSize = 1.5f;
    TurnSides(zone, 3, -3);

    AdjustOnedLocVerticesForDeblurStd(page.grey.get(), zone, 2, 1.0f);
    EXPECT_EQ(zone.imageWidth, page.grey->cols());
    EXPECT_EQ(zone.imageHeight, page.grey->rows());
    for (int side : {1, 3})
        EXPECT_LE(LineAngle(SideDirection(zone, side), SideDirection(*page.zone, side)), 1.0) << "side " << side;
    const VTPoint_<int>& a = zone.GetCentralPoint();
    const VTPoint_<int>& b = page.zone->GetCentralPoint();
    EXPECT_LE(std::abs(a.x - b.x) + std::abs(a.y - b.y), 6);
}

TEST_F(OnedDeblurStdVertices, SideWhoseStripLeavesTheImageStays)
{
    const lineartest::Page page = Page(0);
    ASSERT_TRUE(page.grey && page.zone) << "zint or convert failed";
    // Crop the page so the symbol's left side lies on the image's first column.
    const int left = page.zone->GetVertex(0).x;
    // colRange is just a view into the page; the clone gives the crop its own pixels. Rows are not
    // cut, so below only x and the image width are shifted.
    const cv::Mat cropped = page.grey->GetMat().colRange(left, page.grey->cols()).clone();
    VTMatrix image(cropped);
    KJQ_CodeArea zone(*page.zone);
    VTPoint_<int> v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = VTPoint_<int>(page.zone->GetVertex(i).x - left, page.zone->GetVertex(i).y);
    zone.SetVertices(v);
    zone.imageWidth = image.cols();
    // The right side should return to the bars, so its reference is taken before the turn. The
    // left side should stay askew, so its reference is taken after it.
    const double bar = SideDirection(zone, 1);
    TurnSides(zone, 3, -3);
    const double leftBefore = SideDirection(zone, 3);

    // One corrected side is enough for true. The left side lies on column 0, so turning it about
    // its middle carries one end to a negative x.
    EXPECT_TRUE(AdjustOnedLocVerticesForDeblurStd(&image, zone, 1, 1.0f));
    EXPECT_LE(LineAngle(SideDirection(zone, 1), bar), 1.0);
    EXPECT_LE(LineAngle(SideDirection(zone, 3), leftBefore), 0.5);
}

TEST(SeekPeakPosNeighbourValleyPos, LastValleyBeforeAndFirstAfter)
{
    struct Case {
        int position;
        std::vector<int> valleys;
        int before;
        int after;
    };
    const Case cases[] = {
        {10, {4, 8, 12, 20}, 8, 12},
        {2, {4, 8}, -1, 4},
        {30, {4, 8}, 8, -1},
        {8, {4, 8, 12}, 4, 12},  // a valley on the position is neither
        {5, {}, -1, -1},
    };
    for (const Case& c : cases) {
        // No case expects 99, so a slot that the call leaves unwritten fails the comparison.
        int out[2] = {99, 99};
        SeekPeakPosNeighbourValleyPos(c.position, c.valleys, out);
        EXPECT_EQ(out[0], c.before) << "position " << c.position;
        EXPECT_EQ(out[1], c.after) << "position " << c.position;
    }
}

TEST(CalcImgProjVal, MeanFlankSteepnessBesideTheSampledPeaks)
{
    // A steep bar (peak 3: rises 30 over 3, falls 30 over 2) and a shallow one
    // (peak 9: rises 10 over 4, no valley after it).
    const double profile[] = {0, 10, 20, 30, 15, 0, 2.5, 5, 7.5, 10, 8};
    const int length = static_cast<int>(sizeof profile / sizeof profile[0]);
    const std::vector<int> peaks = {3, 9};
    const std::vector<int> valleys = {0, 5};
    struct Case {
        const char* name;
        std::vector<int> samples;
        double expected;
    };
    // Each flank counts as height over distance, and the mean is taken over the flanks that exist.
    // For both bars that is 30/3, 30/2 and 10/4, so 27.5 / 3; the missing right flank of peak 9 is
    // not counted as zero. Samples of 0 or below are skipped.
    const Case cases[] = {
        {"steep bar", {3, 0, 0}, (10.0 + 15.0) / 2},
        {"sample beside it finds the nearest peak", {4, -1, 0}, (10.0 + 15.0) / 2},
        {"both bars", {3, 8, 0}, (10.0 + 15.0 + 2.5) / 3},
        {"no positive sample", {0, 0, -3}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CalcImgProjVal(3, c.samples.data(), peaks, valleys, profile, length), c.expected) << c.name;
    const int some[3] = {3, 9, 0};
    EXPECT_EQ(CalcImgProjVal(3, some, {}, valleys, profile, length), 0.0);
}

TEST(SeekMaxProjectPos, NoTurnWithoutAUsableStrip)
{
    VTMatrix image(cv::Mat(100, 100, CV_8UC1, cv::Scalar(255)));
    const VT_LineSegmentEnhanced side({90, 10}, {90, 90});
    // The strip reaches x = 120 while the image ends at column 99, so it cannot be cut out whole
    // and the answer is 0, no turn.
    const VTPoint_<int> outside[4] = {{70, 10}, {120, 10}, {120, 90}, {70, 90}};
    EXPECT_EQ(SeekMaxProjectPos(&image, 1, VT_LineSegmentEnhanced({110, 10}, {110, 90}), outside, 2.0f, 1.0f), 0);
    const VTPoint_<int> blank[4] = {{70, 10}, {90, 10}, {90, 90}, {70, 90}};
    EXPECT_EQ(SeekMaxProjectPos(&image, 1, side, blank, 2.0f, 1.0f), 0);  // nothing to profile
    EXPECT_EQ(SeekMaxProjectPos(&image, 0, side, blank, 2.0f, 1.0f), 0);  // not a short side
    EXPECT_EQ(SeekMaxProjectPos(nullptr, 1, side, blank, 2.0f, 1.0f), 0);
}

}  // namespace
