#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "scanlocators/bounds/SmallStepBoundAdjuster.h"
#include "testsupport/SymbolPage.h"

#include "BoundTestSupport.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// Opens the search's inner steps to the tests.
class OpenAdjuster : public SmallStepBoundAdjuster {
public:
    using SmallStepBoundAdjuster::SmallStepBoundAdjuster;
    using SmallStepBoundAdjuster::CalCurrentIterBdLine;
    using SmallStepBoundAdjuster::CalRotateStep;
    using SmallStepBoundAdjuster::lineLength;
    using SmallStepBoundAdjuster::CalNextIterAtFeatureCodeBoundary_DM;
    using SmallStepBoundAdjuster::ChooseFinalBdResult_Maxicode;
    using SmallStepBoundAdjuster::CheckWhetherExtendTooFar;
    using SmallStepBoundAdjuster::borderResets_;
    using SmallStepBoundAdjuster::RunSearch;
    using SmallStepBoundAdjuster::triedRotations_;
};

// A zone on a binary image with its bound record and a small-step adjuster.
struct AdjustedZone {
    AdjustedZone(const VTMatrix& binary, const VTPoint_<int>* four, int format, float moduleSize) : image(binary)
    {
        zone = boundtest::zoneOn(image.cols(), image.rows(), four);
        zone->formatContainer.locatedType = format;
        zone->moduleSize = moduleSize;
        bounds.reset(new AreaBoundsInfo(zone.get()));
        adjuster = new OpenAdjuster(bounds.get(), &image);
    }
    VTMatrix image;
    VTRef<KJQ_CodeArea> zone;
    std::unique_ptr<AreaBoundsInfo> bounds;
    VTRef<OpenAdjuster> adjuster;
};

VTPoint_<int> toPoint(const cv::Point2f& p)
{
    return VTPoint_<int>(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}

// Largest distance of the edge's end points from the infinite line a-b.
double offLine(const VT_LineSegmentEnhanced& edge, const cv::Point2f& a, const cv::Point2f& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double n = std::sqrt(dx * dx + dy * dy);
    auto d = [&](const VTPoint_<int>& p) { return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / n; };
    return std::max(d(edge.startPoint), d(edge.endPoint));
}

// The three starts of the convergence cases: moved in, moved out, tilted.
enum class Start { Inside, Outside, Tilted };

VT_LineSegmentEnhanced startLine(const VT_LineSegmentEnhanced& side, Start start)
{
    VT_LineSegmentEnhanced line = side;
    if (start == Start::Inside)
        line.TranslateBasedOnDirection(LSTD_RIGHT_NORMAL, 5);
    else if (start == Start::Outside)
        line.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, 5);
    else
        line.Rotate(LSPA_MIDDLE_POINT, 3);
    return line;
}

struct Page {
    const char* name;
    VTMatrix image;
    cv::Point2f corners[4];
    int format;
    float moduleSize;
};

cv::Point2f turnAbout(const cv::Point2f& p, const cv::Point2f& c, double degrees)
{
    const double r = degrees * M_PI / 180.0;
    const double x = p.x - c.x;
    const double y = p.y - c.y;
    return cv::Point2f(static_cast<float>(c.x + x * std::cos(r) - y * std::sin(r)),
                       static_cast<float>(c.y + x * std::sin(r) + y * std::cos(r)));
}

Page squarePage(double degrees)
{
    Page page{"square", VTMatrix(), {}, 0, -1.0f};
    const cv::Point2f c(140, 140);
    const cv::Point2f box[4] = {{100, 100}, {180, 100}, {180, 180}, {100, 180}};
    cv::Mat m(320, 320, CV_8UC1, cv::Scalar(0));
    cv::Point poly[4];
    for (int i = 0; i < 4; ++i) {
        page.corners[i] = turnAbout(box[i], c, degrees);
        poly[i] = cv::Point(static_cast<int>(std::lround(page.corners[i].x)),
                            static_cast<int>(std::lround(page.corners[i].y)));
    }
    cv::fillConvexPoly(m, poly, 4, cv::Scalar(255));
    page.image = VTMatrix(m);
    return page;
}

Page symbolPage(const char* name, const std::string& tool, const std::string& options, int format, double degrees)
{
    symboltools::SymbolPageRequest request;
    request.tool = tool;
    request.data = "small steps 48";
    request.options = options;
    request.moduleSize = 4;
    request.pageWidth = request.pageHeight = 340;
    // The symbol's outer pixel edges, turned about the page centre.
    const symboltools::SymbolPage probe = symboltools::makeSymbolPage(request);
    Page page{name, VTMatrix(), {}, format, 4.0f};
    if (probe.page.empty())
        return page;
    const float w = static_cast<float>(probe.inkSize.width);
    const float h = static_cast<float>(probe.inkSize.height);
    const cv::Point2f c(170, 170);
    const cv::Point2f box[4] = {{170 - w / 2, 170 - h / 2}, {170 + w / 2, 170 - h / 2}, {170 + w / 2, 170 + h / 2},
                                {170 - w / 2, 170 + h / 2}};
    request.distort = true;
    for (int i = 0; i < 4; ++i)
        request.targets[i] = turnAbout(box[i], c, degrees);
    const symboltools::SymbolPage turned = symboltools::makeSymbolPage(request);
    if (turned.page.empty())
        return page;
    page.image = VTMatrix(symboltools::binarize(turned.page));
    for (int i = 0; i < 4; ++i)
        page.corners[i] = turned.corners[i];
    return page;
}

// Every side, started 5 px inside, 5 px outside and tilted by 3 degrees,
// ends on the true side with confidence 1.
TEST(SmallStepAdjuster, SidesOfSquaresAndSymbolsEndOnTheCode)
{
    for (double degrees : {0.0, 10.0}) {
        const Page pages[] = {squarePage(degrees),
                              symbolPage("DataMatrix", "zint", "-b 71", LBF_DATAMATRIX, degrees),
                              symbolPage("QR", "zint", "-b 58", LBF_QR_CODE, degrees)};
        for (const Page& page : pages) {
            ASSERT_FALSE(page.image.empty()) << page.name << ": zint or convert failed";
            VTPoint_<int> v[4];
            for (int i = 0; i < 4; ++i)
                v[i] = toPoint(page.corners[i]);
            for (Start start : {Start::Inside, Start::Outside, Start::Tilted}) {
                for (int k = 0; k < 4; ++k) {
                    AdjustedZone z(page.image, v, page.format, page.moduleSize);
                    VT_LineSegmentEnhanced line = startLine(z.zone->GetEdge(k), start);
                    z.adjuster->AdjustTargetBoundSmallStep(line, k, 2, -1, -1, 4);
                    const VT_LineSegmentEnhanced& edge = z.bounds->GetEdges()[k];
                    const std::string where = std::string(page.name) + " at " + std::to_string(degrees) +
                                              " degrees, start " + std::to_string(static_cast<int>(start)) +
                                              ", side " + std::to_string(k) + " edge (" +
                                              std::to_string(edge.startPoint.x) + "," + std::to_string(edge.startPoint.y) +
                                              ")(" + std::to_string(edge.endPoint.x) + "," +
                                              std::to_string(edge.endPoint.y) + ") score " +
                                              std::to_string(z.bounds->GetBdsConfScore()[k]);
                    // Turned, the ink's boundary pixels reach half a pixel beyond the side;
                    // the QR sides without finder pattern at their far end have sparse
                    // modules there.
                    const bool sparseEnd = page.format == LBF_QR_CODE && (k == 1 || k == 2);
                    const double tolerance = degrees == 0.0 ? 1.0 : (sparseEnd ? 2.0 : 1.5);
                    EXPECT_LE(offLine(edge, page.corners[k], page.corners[(k + 1) % 4]), tolerance) << where;
                    // QR sides 1 and 2 hold a finder pattern along one half only: their
                    // confidence is the complete-code rule's, with the patterns known.
                    if (page.format != LBF_QR_CODE || k == 0 || k == 3) {
                        EXPECT_EQ(z.bounds->GetBdsConf()[k], 1) << where;
                    }
                }
            }
        }
    }
}


// The PDF417 deblurring stage's use: a record without zone on one vertical
// line, moved onto the left edge of the start pattern's wide bar from 3 px
// outside it and from 3 px inside it.
TEST(SmallStepAdjuster, SingleLineRecordFindsThePdf417StartBar)
{
    symboltools::SymbolPageRequest request;
    request.tool = "zint";
    request.data = "deblur column";
    request.options = "-b 55";
    request.pageWidth = 520;
    request.pageHeight = 200;
    request.left = 30;
    request.top = 20;
    const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
    ASSERT_FALSE(page.page.empty()) << "zint or convert failed";
    const int top = static_cast<int>(page.corners[0].y) - 6;
    const int bottom = static_cast<int>(page.corners[3].y) + 6;
    const cv::Mat crop = symboltools::binarize(page.page)(cv::Range(top, bottom + 1), cv::Range::all()).clone();
    const VTMatrix image(crop);
    const int barEdge = static_cast<int>(std::lround(page.corners[0].x));
    for (int x : {barEdge - 3, barEdge + 3}) {
        const VT_LineSegmentEnhanced start(VTPoint_<int>(x, 5), VTPoint_<int>(x, image.rows() - 6));
        AreaBoundsInfo record(start, SD_LEFT);
        OpenAdjuster adjuster(&record, &image);
        adjuster.AdjustTargetBound(0, 1, 1);
        const VT_LineSegmentEnhanced& edge = record.GetEdges()[0];
        EXPECT_LE(std::abs(edge.startPoint.x - barEdge), 1) << "from x " << x;
        EXPECT_LE(std::abs(edge.endPoint.x - barEdge), 1) << "from x " << x;
        // No zone: smallest neighbour spacing, the full iteration budget.
        EXPECT_EQ(adjuster.minSpace, 1);
        EXPECT_EQ(adjuster.maxIterCount, 999);
    }
}

// A side started outside the code moves in by its whole step; the
// unhalvable-step limit becomes 30. Started inside it stays 25.
TEST(SmallStepAdjuster, OutsideStartKeepsItsStepAndRaisesTheLimit)
{
    const VTMatrix image = boundtest::squareImage(200, 200, 60, 60, 140, 140);
    const VTPoint_<int> v[4] = {{60, 60}, {140, 60}, {140, 140}, {60, 140}};
    struct Case {
        int offset;  // outward
        int limit;
    } cases[] = {{12, 30}, {-12, 25}};
    for (const Case& c : cases) {
        AdjustedZone z(image, v, 0, -1.0f);
        VT_LineSegmentEnhanced line = z.zone->GetEdge(0);
        line.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, c.offset);
        z.adjuster->AdjustTargetBoundSmallStep(line, 0, 4, -1, -1, 4);
        EXPECT_EQ(z.adjuster->minStepLimit, c.limit) << c.offset;
        EXPECT_EQ(z.bounds->GetEdges()[0].startPoint.y, 60) << c.offset;
        EXPECT_EQ(z.bounds->GetEdges()[0].endPoint.y, 60) << c.offset;
    }
    // The first step from outside is the full step: one iteration on the
    // set-up line, then 4 px in.
    AdjustedZone z(image, v, 0, -1.0f);
    z.adjuster->Reset();
    VT_LineSegmentEnhanced line = z.zone->GetEdge(0);
    line.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, 12);
    z.adjuster->AdjustTargetBoundSmallStep(line, 0, 4, 3, -1, 4);
    // maxExtend 3 stops nothing that moves inward from outside.
    EXPECT_EQ(z.bounds->GetEdges()[0].startPoint.y, 60);
}

// Content running into the left image edge: the line is pushed back to
// x = 1 and the search ends there.
TEST(SmallStepAdjuster, LinePushedAgainstTheLeftEdgeStaysAtOne)
{
    const VTMatrix image = boundtest::squareImage(200, 200, 0, 60, 140, 140);
    const VTPoint_<int> v[4] = {{20, 60}, {140, 60}, {140, 140}, {20, 140}};
    AdjustedZone z(image, v, 0, -1.0f);
    z.adjuster->AdjustTargetBound(3, 4, 4);
    const VT_LineSegmentEnhanced& edge = z.bounds->GetEdges()[3];
    EXPECT_EQ(edge.startPoint.x, 1);
    EXPECT_EQ(edge.endPoint.x, 1);
    EXPECT_GE(z.adjuster->borderResets_, 1);
    EXPECT_LE(z.adjuster->borderResets_, 6);
    // Pushed straight, the line comes back to one position: the third
    // visit ends the search before the push limit. The limit itself: the
    // sixth push ends the search at once, the fifth does not.
    for (int before : {5, 4}) {
        z.adjuster->borderResets_ = before;
        z.adjuster->iterCount = 0;
        z.adjuster->triedRotations_.clear();
        const double line[4] = {-3, 140, -3, 60};
        std::copy(line, line + 4, z.adjuster->exactLine);
        InitStepAdjustAmount(z.adjuster->curAmount);
        z.adjuster->RunSearch();
        EXPECT_EQ(z.adjuster->iterCount == 1, before == 5) << before;
        EXPECT_GE(z.adjuster->borderResets_, before + 1) << before;
    }
}

// maxExtend 5: a line whose middle passes 5 px from the given line's
// middle is moved inward while outside and otherwise ends the search.
TEST(SmallStepAdjuster, MaxExtendFiveLimitsOutwardMoves)
{
    const VTMatrix image = boundtest::squareImage(200, 200, 60, 60, 140, 140);
    const VTPoint_<int> v[4] = {{60, 60}, {140, 60}, {140, 140}, {60, 140}};
    {
        AdjustedZone z(image, v, 0, -1.0f);
        VT_LineSegmentEnhanced line = z.zone->GetEdge(0);
        line.TranslateBasedOnDirection(LSTD_RIGHT_NORMAL, 20);  // 20 px inside
        z.adjuster->AdjustTargetBoundSmallStep(line, 0, 2, 5, -1, 2);
        EXPECT_EQ(z.adjuster->maxMiddleExtend, 5);
        EXPECT_EQ(z.adjuster->maxAxisExtend, 5);
        // Lines at 80, 78, 76, then 74: 6 px from the start ends the search,
        // with the best line seen so far.
        EXPECT_EQ(z.adjuster->iterCount, 4);
        EXPECT_GE(z.bounds->GetEdges()[0].startPoint.y, 74);
    }
    {
        AdjustedZone z(image, v, 0, -1.0f);
        VT_LineSegmentEnhanced line = z.zone->GetEdge(0);
        line.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, 20);  // 20 px outside
        z.adjuster->AdjustTargetBoundSmallStep(line, 0, 2, 5, -1, 2);
        EXPECT_LE(std::abs(z.bounds->GetEdges()[0].startPoint.y - 60), 1);
        EXPECT_EQ(z.bounds->GetBdsConf()[0], 1);
    }
}

// The search by rotation with range 8, unit 1, factor 1 reaches a free end
// 8 px away and no farther, and keeps a line that nothing beats.
TEST(SmallStepAdjuster, RotationSearchTriesSixteenOffsets)
{
    const VTPoint_<int> v[4] = {{60, 60}, {140, 60}, {140, 140}, {60, 140}};
    struct Case {
        int lift;      // the square's top-right corner sits this far above y 60
        int expected;  // the best free end's y
    } cases[] = {{0, 60}, {6, 54}, {8, 52}, {12, 52}};
    for (const Case& c : cases) {
        cv::Mat m(200, 200, CV_8UC1, cv::Scalar(0));
        const cv::Point poly[4] = {{60, 60}, {140, 60 - c.lift}, {140, 140}, {60, 140}};
        cv::fillConvexPoly(m, poly, 4, cv::Scalar(255));
        AdjustedZone z(VTMatrix(m), v, 0, -1.0f);
        BdProbeLineWithNeighbour line(VTPoint_<int>(60, 60), VTPoint_<int>(140, 60), SD_UP, 0, &z.image, 1);
        BdProbeLineWithNeighbour best;
        z.adjuster->SearchForBestBoundLineByRotation(line, 0, SD_UP, best, 8, 1.0f, 1, 1);
        EXPECT_EQ(best.startPoint, VTPoint_<int>(60, 60)) << c.lift;
        // Rasterised, the lifted edge's best end may lie one pixel higher;
        // past the range nothing farther than 8 px is tried.
        EXPECT_LE(std::abs(best.endPoint.y - c.expected), c.lift == 6 ? 1 : 0) << c.lift;
    }
}

// A side shrunk to a point measures no distance to its turned copy: its
// rotation step stays the default (2 % of the line, at most 5).
TEST(SmallStepAdjuster, SideShrunkToAPointKeepsTheDefaultRotationStep)
{
    const VTPoint_<int> v[4] = {{60, 60}, {60, 60}, {140, 140}, {60, 140}};
    cv::Mat m(200, 200, CV_8UC1, cv::Scalar(0));
    AdjustedZone z(VTMatrix(m), v, 0, -1.0f);
    z.bounds->GetBdsConf()[1] = BCS_CONFIRMED;
    z.adjuster->lineLength = 200;
    EXPECT_EQ(z.adjuster->CalRotateStep(0), 4);
}

// The rotation score weighs the second half of the line by the weight.
TEST(SmallStepAdjuster, RotationScoreWeighsTheSecondHalf)
{
    const VTPoint_<int> v[4] = {{20, 60}, {180, 60}, {180, 140}, {20, 140}};
    struct Case {
        int x0, x1;  // the content strip just inside the line
    } cases[] = {{20, 99}, {101, 180}};
    const float expected[2][2] = {{1.0f, 1.0f}, {1.0f, 3.0f}};
    for (int i = 0; i < 2; ++i) {
        const VTMatrix image = boundtest::squareImage(200, 200, cases[i].x0, 61, cases[i].x1, 140);
        AdjustedZone z(image, v, 0, -1.0f);
        BdProbeLineWithNeighbour a(VTPoint_<int>(20, 60), VTPoint_<int>(180, 60), SD_UP, 0, &z.image, 1);
        BdProbeLineWithNeighbour b = a;
        EXPECT_NEAR(z.adjuster->CalcProbeLineScore(a, 1), expected[i][0], 0.05f) << i;
        EXPECT_NEAR(z.adjuster->CalcProbeLineScore(b, 3), expected[i][1], 0.15f) << i;
    }
}

// A rotation whose chord is longer than the line's diameter leaves the line
// where it is instead of producing NaN end points.
TEST(SmallStepAdjuster, ChordLongerThanTheDiameterIsRefused)
{
    const VTMatrix image = boundtest::squareImage(200, 200, 60, 60, 140, 140);
    const VTPoint_<int> v[4] = {{60, 60}, {140, 60}, {140, 140}, {60, 140}};
    AdjustedZone z(image, v, 0, -1.0f);
    // A short call sets the search up on a 10 px line.
    VT_LineSegmentEnhanced shortLine(VTPoint_<int>(95, 60), VTPoint_<int>(105, 60));
    z.adjuster->AdjustTargetBoundSmallStep(shortLine, 0, 1, -1, 1, 1);
    z.adjuster->exactLine[0] = 95;
    z.adjuster->exactLine[1] = 60;
    z.adjuster->exactLine[2] = 105;
    z.adjuster->exactLine[3] = 60;
    for (int rotate : {11, -40, 1000}) {
        InitStepAdjustAmount(z.adjuster->curAmount);
        z.adjuster->curAmount.rotate = rotate;
        z.adjuster->CalCurrentIterBdLine();
        EXPECT_EQ(z.adjuster->curLine.startPoint, VTPoint_<int>(95, 60)) << rotate;
        EXPECT_EQ(z.adjuster->curLine.endPoint, VTPoint_<int>(105, 60)) << rotate;
    }
    // A chord that fits turns it: both ends about the middle.
    InitStepAdjustAmount(z.adjuster->curAmount);
    z.adjuster->curAmount.rotate = 4;
    z.adjuster->CalCurrentIterBdLine();
    EXPECT_EQ(z.adjuster->curLine.startPoint.y + z.adjuster->curLine.endPoint.y, 120);
    EXPECT_NE(z.adjuster->curLine.startPoint.y, 60);
}

// DataMatrix side 0 at its finder border, its distance to side 2 within a
// fifth of side 2's length: from here the line may move out by at most 1.5
// modules (at least 3 px) and never in.
TEST(SmallStepAdjuster, DataMatrixFeatureBorderOpensTheOutwardWindow)
{
    const VTMatrix image = boundtest::squareImage(200, 200, 60, 60, 140, 140);
    const VTPoint_<int> v[4] = {{60, 60}, {140, 60}, {140, 140}, {60, 140}};
    struct Case {
        float module;
        int offset;  // of the feature line, outward from side 0
        int budget;  // -1: window stays shut
    } cases[] = {{4.0f, 0, 6}, {1.0f, 0, 3}, {4.0f, -30, -1}};
    for (const Case& c : cases) {
        AdjustedZone z(image, v, LBF_DATAMATRIX, c.module);
        VT_LineSegmentEnhanced line = z.zone->GetEdge(0);
        z.adjuster->AdjustTargetBoundSmallStep(line, 0, 2, -1, -1, 2);
        VT_LineSegmentEnhanced at = z.zone->GetEdge(0);
        at.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, c.offset);
        z.adjuster->curLine.Reset(at.startPoint, at.endPoint, SD_UP, 1, &z.image, 1);
        z.adjuster->curLine.boundInfo.rotateHint = 0;
        z.adjuster->stepBudgetIn = z.adjuster->stepBudgetOut = 99999;
        z.adjuster->stepAmount = 2;
        z.adjuster->outsideSeen = false;
        EXPECT_FALSE(z.adjuster->CalNextIterAtFeatureCodeBoundary_DM());
        EXPECT_EQ(z.adjuster->curAmount.step, 2);
        if (c.budget < 0) {
            EXPECT_EQ(z.adjuster->stepBudgetIn, 99999);
            continue;
        }
        EXPECT_EQ(z.adjuster->stepBudgetIn, 0);
        EXPECT_EQ(z.adjuster->stepBudgetOut, c.budget);
        // An inward step now counts as too far at once.
        z.adjuster->stepBudgetIn += -1;
        bool s = false, e = false;
        EXPECT_TRUE(z.adjuster->CheckWhetherExtendTooFar(s, e));
        // Outward steps use the window up.
        z.adjuster->stepBudgetIn = 1 + c.budget;
        z.adjuster->stepBudgetOut = 0;
        EXPECT_TRUE(z.adjuster->CheckWhetherExtendTooFar(s, e));
        z.adjuster->stepBudgetOut = 1;
        EXPECT_FALSE(z.adjuster->CheckWhetherExtendTooFar(s, e));
    }
}


// A QR side 2 whose start strayed by more than a tenth of its length is
// re-placed parallel to the line through the finder patterns of corners 1
// and 0, through the given end point; a side on the code is kept.
TEST(SmallStepAdjuster, CompleteQRReplacesAStrayedSide)
{
    for (double degrees : {0.0, 10.0}) {
        const Page page = symbolPage("QR", "zint", "-b 58", LBF_QR_CODE, degrees);
        ASSERT_FALSE(page.image.empty()) << "zint or convert failed";
        VTPoint_<int> v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = toPoint(page.corners[i]);
        AdjustedZone z(page.image, v, LBF_QR_CODE, 4.0f);
        // Finder patterns at corners 0, 1 and 3, 3.5 modules in from them.
        const cv::Point2f centre = (page.corners[0] + page.corners[2]) * 0.5f;
        for (int c : {0, 1, 3}) {
            QRLocationPattern& p = z.zone->qrFinderPatterns[c];
            const cv::Point2f towards = centre - page.corners[c];
            const float n = std::sqrt(towards.dot(towards));
            const cv::Point2f at = page.corners[c] + towards * (13.5f * std::sqrt(2.0f) / n);
            p.moduleSize = 4.0f;
            p.centerX = at.x;
            p.centerY = at.y;
            p.score = 80;
            p.vertices[0] = v[c];
        }
        ASSERT_EQ(z.zone->GetValidQRPatternNumber(), 3);
        VT_LineSegmentEnhanced given = z.zone->GetEdge(2);
        const std::string where = std::to_string(degrees) + " degrees";

        z.adjuster->ChooseBestBdForCompleteQR(2, &given);
        EXPECT_LE(offLine(z.bounds->GetEdges()[2], page.corners[2], page.corners[3]), 1.5) << where << ", kept";

        // The start strays 16 px outward over a side of about 84 px.
        VT_LineSegmentEnhanced strayed = given;
        VTPoint_<int> start = strayed.startPoint;
        start.y += static_cast<int>(std::lround(16 * std::cos(degrees * M_PI / 180.0)));
        start.x -= static_cast<int>(std::lround(16 * std::sin(degrees * M_PI / 180.0)));
        z.bounds->GetEdges()[2].SetVertices(start, strayed.endPoint);
        z.adjuster->ChooseBestBdForCompleteQR(2, &given);
        const VT_LineSegmentEnhanced& edge = z.bounds->GetEdges()[2];
        EXPECT_LE(offLine(edge, page.corners[2], page.corners[3]), 1.5) << where;
        EXPECT_LE(std::abs(edge.endPoint.x - given.endPoint.x) + std::abs(edge.endPoint.y - given.endPoint.y), 2)
            << where;
    }
}

// MaxiCode: a confident border moves one module out when the line there is
// confident too, and stays where other ink lies there. (The ink box of a
// zint MaxiCode is not a confident border: its hexagon rows are sparse.)
TEST(SmallStepAdjuster, MaxiCodeFinalChoiceTriesOneModuleOut)
{
    // A thin rule 4 px above a solid block: both tops are borders.
    cv::Mat m(200, 200, CV_8UC1, cv::Scalar(0));
    cv::rectangle(m, cv::Point(60, 61), cv::Point(140, 140), cv::Scalar(255), cv::FILLED);
    cv::rectangle(m, cv::Point(60, 57), cv::Point(140, 57), cv::Scalar(255), cv::FILLED);
    const VTPoint_<int> v[4] = {{60, 61}, {140, 61}, {140, 140}, {60, 140}};
    AdjustedZone ruled(VTMatrix(m), v, LBF_MAXICODE, 4.0f);
    ruled.adjuster->boundIndex = 0;
    ruled.adjuster->resultLine.Reset(v[0], v[1], SD_UP, 2, &ruled.image, 1);
    ruled.adjuster->ChooseFinalBdResult_Maxicode();
    EXPECT_EQ(ruled.bounds->GetBdsConf()[0], 1);
    EXPECT_EQ(ruled.adjuster->resultLine.startPoint.y, 57);
    EXPECT_EQ(ruled.adjuster->resultLine.endPoint.y, 57);

    // With other ink right above it the line one module out is no border.
    cv::Mat crowded(200, 200, CV_8UC1, cv::Scalar(0));
    cv::rectangle(crowded, cv::Point(60, 61), cv::Point(140, 140), cv::Scalar(255), cv::FILLED);
    cv::rectangle(crowded, cv::Point(60, 45), cv::Point(140, 56), cv::Scalar(255), cv::FILLED);
    AdjustedZone plain(VTMatrix(crowded), v, LBF_MAXICODE, 4.0f);
    plain.adjuster->boundIndex = 0;
    plain.adjuster->resultLine.Reset(v[0], v[1], SD_UP, 2, &plain.image, 1);
    plain.adjuster->ChooseFinalBdResult_Maxicode();
    EXPECT_EQ(plain.bounds->GetBdsConf()[0], 1);
    EXPECT_EQ(plain.adjuster->resultLine.startPoint, v[0]);
    EXPECT_EQ(plain.adjuster->resultLine.endPoint, v[1]);
}

}  // namespace
