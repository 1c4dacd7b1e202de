#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTTransform.h"
#include "scanlocators/KJQMarkMatrixBoundDetector.h"
#include "scanlocators/MarkMatrixRectification.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

constexpr int kModule = 10;
constexpr int kMark = 8;
constexpr float kContrast = 80.0f;

// Dark round marks of kMark pixels every spacing pixels along y = row from
// x = 20 on, on a white page, lightly blurred.
cv::Mat MarkRow(int width, int height, int row, float spacing)
{
    cv::Mat page(height, width, CV_8UC1, cv::Scalar(240));
    for (float x = 20; x < static_cast<float>(width - 20); x += spacing)
        cv::circle(page, cv::Point(static_cast<int>(x), row), kMark / 2, cv::Scalar(30), cv::FILLED);
    cv::GaussianBlur(page, page, cv::Size(), 1.0);
    return page;
}

struct Bench {
    VTRef<VTMatrix> image;
    VTRef<KJQ_CodeArea> zone;
};

// A detector over page with the module and mark size of the fixtures.
struct Detector : Bench {
    explicit Detector(const cv::Mat& page)
        : Bench{MakeRef<VTMatrix>(page), MakeRef<KJQ_CodeArea>(page.cols, page.rows)},
          detector(image, image, nullptr, zone, nullptr)
    {
        detector.markSize = kMark;
        std::fill(detector.moduleSize, detector.moduleSize + 4, kModule);
        detector.meanMarkLevel = 230;
    }
    KJQMarkMatrixBoundDetector detector;
};

}  // namespace

// A clock row: marks at every second module with background beyond (above
// a line running to the right). Gaps of four modules are two clock marks
// with one missing, unless there are no mark centres to tell.
TEST(MarkMatrixConfirmation, VirtualBoundaryNeedsMarksAtTwoModules)
{
    struct Case {
        float modules;  // mark spacing in modules
        bool noMarkCentres;
        bool rowBeyond;  // more marks one module further out
        bool isVirtual;
    } cases[] = {
        {2.0f, false, false, true}, {1.5f, false, false, false}, {4.0f, false, false, true},
        {4.0f, true, false, false}, {2.0f, true, false, true},   {2.0f, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modules << " modules, noMarkCentres " << c.noMarkCentres
                                        << ", row beyond " << c.rowBeyond);
        cv::Mat page = MarkRow(320, 120, 60, c.modules * kModule);
        if (c.rowBeyond)
            cv::min(page, MarkRow(320, 120, 60 - kModule, kModule), page);
        Detector d(page);
        d.detector.noMarkCentres = c.noMarkCentres;
        LineSegmentInfos line(VTPoint_<int>(15, 60), VTPoint_<int>(285, 60));
        d.detector.CalcScoreOfBackground(line, line, kContrast, 0, kModule, kMark, -1, 0.3f);
        EXPECT_EQ(c.isVirtual, d.detector.ConfirmIsVirtualBoundary(line, line, kContrast, kModule, kMark));
    }
}

namespace {

// Marks on a kModule lattice over [100, 300] x [100, 250] of a 400x350 page.
struct Lattice {
    cv::Mat page;
    std::vector<VTPoint_<int>> centres;
};

Lattice MakeLattice()
{
    Lattice out;
    out.page = cv::Mat(350, 400, CV_8UC1, cv::Scalar(240));
    for (int y = 100; y <= 250; y += kModule)
        for (int x = 100; x <= 300; x += kModule) {
            cv::circle(out.page, cv::Point(x, y), kMark / 2, cv::Scalar(30), cv::FILLED);
            out.centres.emplace_back(x, y);
        }
    cv::GaussianBlur(out.page, out.page, cv::Size(), 1.0);
    return out;
}

// The lattice's sides half a module outside its outer marks, clockwise
// from the top, the top one turned by topTilt degrees about its middle.
std::vector<LineSegmentInfos> LatticeSides(int topTilt)
{
    const VTPoint_<int> v[4] = {{95, 95}, {305, 95}, {305, 255}, {95, 255}};
    std::vector<LineSegmentInfos> sides;
    for (int i = 0; i < 4; ++i)
        sides.emplace_back(v[i], v[(i + 1) % 4]);
    sides[0].Rotate(LSPA_MIDDLE_POINT, topTilt);
    RebuildSides(sides);
    return sides;
}

int AngleToRows(const VT_LineSegmentEnhanced& side)
{
    int a = side.CalcAngle() % 180;
    return std::min(a, 180 - a);
}

}  // namespace

// A side turned 8 degrees against its row of marks is flagged by the angle
// test and turned back onto the row; sides without marks near them are all
// flagged by the near-mark test.
TEST(MarkMatrixWrongEdges, TurnedSideIsFlaggedAndTurnedBack)
{
    const Lattice lattice = MakeLattice();
    for (int tilt : {8, -8}) {
        SCOPED_TRACE(tilt);
        Detector d(lattice.page);
        d.zone->markMatrixInfo.markCentres = lattice.centres;
        std::vector<LineSegmentInfos> sides = LatticeSides(tilt);
        bool wrong[4] = {false, false, false, false};
        d.detector.FindWrongEdge(sides, wrong);
        EXPECT_TRUE(wrong[0]);
        EXPECT_FALSE(wrong[1] || wrong[2] || wrong[3]);

        int extremes[2] = {21, 16};
        ASSERT_TRUE(d.detector.AdjustWrongEdgeByGrayProjection(sides, kContrast, extremes, wrong));
        EXPECT_LE(AngleToRows(sides[0]), 2) << sides[0].CalcAngle();
        EXPECT_LE(std::abs(sides[0].CalcMiddlePointCoord().y - 95), kModule);
    }
}

// Sides with no marks near them are all flagged by the near-mark test; on
// DotCode a strong grey step across a side takes its flag away again.
TEST(MarkMatrixWrongEdges, SidesWithoutMarksNearThemAreFlagged)
{
    cv::Mat stepped(350, 400, CV_8UC1, cv::Scalar(240));
    stepped(cv::Rect(95, 95, 211, 161)).setTo(0);
    const struct Case {
        const char* name;
        cv::Mat page;
        bool dotCode;
        bool flagged;
    } cases[] = {
        {"lattice", MakeLattice().page, false, true},
        {"DotCode lattice", MakeLattice().page, true, true},
        {"DotCode area with a step across its sides", stepped, true, false},
    };
    for (const Case& c : cases) {
        Detector d(c.page);
        d.detector.isDotCode = c.dotCode;
        d.zone->markMatrixInfo.markCentres = {{20, 20}, {380, 330}};  // far outside the sides
        std::vector<LineSegmentInfos> sides = LatticeSides(0);
        bool wrong[4] = {false, false, false, false};
        d.detector.FindWrongEdge(sides, wrong);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.flagged, wrong[i]) << c.name << ", side " << i;
    }
}

// Fewer than three profile values give no low and high level.
TEST(MarkMatrixConfirmation, ShortProfileHasNoLevels)
{
    Detector d(MarkRow(320, 120, 60, 2 * kModule));
    LineSegmentInfos line(VTPoint_<int>(20, 60), VTPoint_<int>(21, 60));
    line.lowLevel = line.highLevel = 7.0f;
    d.detector.CalcScoreOfBackground(line, line, kContrast, 0, kModule, kMark, -1, 0.3f);
    EXPECT_EQ(0.0f, line.lowLevel);
    EXPECT_EQ(0.0f, line.highLevel);
}

// The lattice page cut to the width of its sides: the turned top side
// cannot be kept off the frame, so its correction fails after moving it.
TEST(MarkMatrixWrongEdges, FailedCorrectionPutsTheSidesBack)
{
    const Lattice lattice = MakeLattice();
    const int left = 93;
    Detector d(lattice.page(cv::Rect(left, 0, 215, lattice.page.rows)).clone());
    for (const VTPoint_<int>& p : lattice.centres)
        d.zone->markMatrixInfo.markCentres.emplace_back(p.x - left, p.y);
    std::vector<LineSegmentInfos> sides = LatticeSides(8);
    for (LineSegmentInfos& side : sides) {
        side.startPoint.x -= left;
        side.endPoint.x -= left;
        side.Init();
    }
    RebuildSides(sides);
    const std::vector<LineSegmentInfos> before = sides;
    int extremes[2] = {21, 16};
    std::vector<LineSegmentInfos> adjusted = sides;
    bool wrong[4] = {true, false, false, false};
    ASSERT_FALSE(d.detector.AdjustWrongEdgeByGrayProjection(adjusted, kContrast, extremes, wrong));
    EXPECT_NE(before[0].startPoint, adjusted[0].startPoint);  // it moved before it failed

    EXPECT_TRUE(d.detector.CorrectWrongEdges(sides, kContrast, extremes));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(before[i].startPoint, sides[i].startPoint) << i;
        EXPECT_EQ(before[i].endPoint, sides[i].endPoint) << i;
    }
}

// The rectifying warp maps a turned rectangle, given either way round and
// from any corner pair, onto an upright one at least 5 pixels off the axes.
TEST(MarkMatrixWrongEdges, WarpOfCodeStandsTheAreaUpright)
{
    const VTPoint_<int> turned[4] = {{120, 80}, {310, 130}, {280, 245}, {90, 195}};
    const VTPoint_<int> mirrored[4] = {turned[0], turned[3], turned[2], turned[1]};
    for (const VTPoint_<int>* vertices : {turned, mirrored})
        for (std::vector<int> pair : {std::vector<int>{1, 2}, std::vector<int>{2, 3}, std::vector<int>{0, 3}}) {
            SCOPED_TRACE(testing::Message() << (vertices == turned ? "clockwise" : "mirrored") << " corner pair "
                                            << pair[0] << "," << pair[1]);
            VTMatrix warp;
            GetWarpMatOfCode(nullptr, vertices, pair, 30, warp);
            ASSERT_FALSE(warp.GetMat().empty());
            std::vector<VTPoint_<float>> in, out;
            for (int k = 0; k < 4; ++k)
                in.emplace_back(static_cast<float>(vertices[k].x), static_cast<float>(vertices[k].y));
            VTTransform::VTPerspectiveTransform(in, out, &warp);
            std::vector<float> xs, ys;
            for (const VTPoint_<float>& p : out) {
                xs.push_back(p.x);
                ys.push_back(p.y);
            }
            std::sort(xs.begin(), xs.end());
            std::sort(ys.begin(), ys.end());
            EXPECT_GE(xs[0], 4.0f);
            EXPECT_GE(ys[0], 4.0f);
            EXPECT_NEAR(xs[0], xs[1], 2.0f);  // two points on each upright side
            EXPECT_NEAR(xs[2], xs[3], 2.0f);
            EXPECT_NEAR(ys[0], ys[1], 2.0f);
            EXPECT_NEAR(ys[2], ys[3], 2.0f);
            EXPECT_GT(xs[2] - xs[1], 50.0f);
            EXPECT_GT(ys[2] - ys[1], 50.0f);
        }
}
