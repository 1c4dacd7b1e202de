/*
 * Runs the statistical mark locator on rendered symbols and its separate steps on hand-made input.
 * For the rendered cases a page is drawn by an outside command, binarized and searched, and the
 * zones found are compared with the known corners, pitch and angles. Noise, bar code and blank
 * pages check the opposite, that no good zone comes out. The remaining tests call single steps
 * with small profiles, polygons, lattices and zone lists whose results can be worked out by hand.
 * Zones carry their corners twice, in the zone and in its mark matrix info, and several tests
 * depend on how the two are filled.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "api/KJQModuleLoader.h"
#include "falvex/VTContourImg.h"
#include "localization/tests/TurnedZintPage.h"
#include "scanlocators/KJQStatisticLocatorBasedOnMarkMatrix.h"
#include "testsupport/ShellTools.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using symboltools::makeTempDir;
using symboltools::removeTempDir;
using symboltools::run;

namespace {

using Zones = std::vector<VTRef<KJQ_CodeArea>>;
using Locator = KJQStatisticLocatorBasedOnMarkMatrix;

// An empty binary means that the symbol could not be made, and tests assert on that before using
// the rest. Ink is non-zero in binary; corners and dots are in its pixel coordinates.
struct Page {
    cv::Mat binary;
    cv::Point2f corners[4];
    std::vector<cv::Point2f> dots;  // centres of the symbol's marks
};

// A zint symbol turned on a 640x480 page with a line of printed text
// beside it; the dots are the ink components inside the symbol's corners.
Page MakePage(const std::string& options, const std::string& data, int moduleSize, double degrees, double blur = 0)
{
    Page out;
    symboltools::SymbolPage page = locator_test::TurnedZintPage(options, data, moduleSize, 640, 480, degrees, false);
    if (page.page.empty())
        return out;
    // The blur comes before binarizing, so it changes the shape of the binary dots and not just
    // their grey edges.
    if (blur > 0)
        cv::GaussianBlur(page.page, page.page, cv::Size(), blur);
    out.binary = symboltools::binarize(page.page);
    std::vector<cv::Point2f> quad(page.corners, page.corners + 4);
    for (int i = 0; i < 4; ++i)
        out.corners[i] = page.corners[i];
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(out.binary, labels, stats, centroids, 8);
    // Label 0 is the background, so the ink components begin at 1.
    for (int k = 1; k < n; ++k) {
        const cv::Point2f c(static_cast<float>(centroids.at<double>(k, 0)), static_cast<float>(centroids.at<double>(k, 1)));
        // The signed distance is positive inside the quadrilateral, so -2.0 still takes in a
        // centre lying just under two pixels beyond an edge.
        if (cv::pointPolygonTest(quad, c, true) > -2.0)
            out.dots.push_back(c);
    }
    // The text is drawn after the dots were collected, which keeps its letters out of the expected
    // marks while the locator still has to cope with them. It is white because ink is white here.
    cv::putText(out.binary, "Lot 4711 best before 2027", cv::Point(20, 460), cv::FONT_HERSHEY_SIMPLEX, 0.9,
                cv::Scalar(255), 2);
    return out;
}

Zones Locate(const cv::Mat& binary, TargetCodeType type, veltrosan::VTContourImg** contoursOut = nullptr)
{
    KJQModuleLoader::m_Instance.Init();
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(binary);
    VTRef<veltrosan::VTContourImg> contours = MakeRef<veltrosan::VTContourImg>(MakeRef<VTMatrix>(binary));
    if (contoursOut)
        *contoursOut = contours.get();
    Zones zones;
    KJQModuleLoader::m_Instance.KJQ_StatisticMarkArea(image.get(), contours.get(),
                                                      zones, type, nullptr);
    return zones;
}

bool IsGood(const MarkMatrixBarcodeInfo& m)
{
    // All three limits are inclusive: 80, 100 and 34 pass, while 35 percent outside fails, which
    // the list filter test below relies on.
    return m.latticeScore >= 80 && m.sideInMarks <= 100 && m.outsidePercent <= 34;
}

// Distance of p outside the zone's quadrilateral (0 inside).
double Outside(const KJQ_CodeArea& zone, const cv::Point2f& p)
{
    std::vector<cv::Point2f> quad;
    for (int i = 0; i < 4; ++i)
        quad.emplace_back(static_cast<float>(zone.GetVertex(i).x), static_cast<float>(zone.GetVertex(i).y));
    // pointPolygonTest gives a positive distance inside, so the sign is turned and values inside
    // are cut to 0.
    return std::max(0.0, -cv::pointPolygonTest(quad, p, true));
}

// Lattice directions repeat after 180 degrees, so the difference is taken on that circle. Measured
// 178 against an expected 1 gives 177, and the smaller of 177 and 3 is returned.
int AngleOff(int measured, double expected)
{
    const int e = static_cast<int>(std::lround(expected)) % 180;
    const int d = std::abs(measured - e) % 180;
    return std::min(d, 180 - d);
}

// One rendered symbol and what to expect of it. The flag touching says that the dots run into each
// other, in which case the zone must have been found by way of erosion.
struct SymbolCase {
    std::string options;
    int moduleSize;
    double degrees;
    TargetCodeType type;
    double blur;
    bool touching = false;
};

// GoogleTest finds this overload by its argument type and uses it to print the parameter; without
// it a failing case would be shown as raw bytes.
void PrintTo(const SymbolCase& c, std::ostream* os)
{
    *os << c.options << ", " << c.moduleSize << " px, " << c.degrees << " deg, blur " << c.blur;
}

class MarkSymbols : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(MarkSymbols, OneGoodZoneAroundTheSymbol)
{
    const SymbolCase& c = GetParam();
    const Page page = MakePage(c.options, "Mark lattice 0123456789", c.moduleSize, c.degrees, c.blur);
    ASSERT_FALSE(page.binary.empty()) << "zint or convert failed";
    const Zones zones = Locate(page.binary, c.type);
    const KJQ_CodeArea* found = nullptr;
    // A zone counts when all four symbol corners lie inside it or at most one module outside.
    // Other zones, such as one on the printed text, are allowed, and of several that cover the
    // symbol the last is examined.
    for (const VTRef<KJQ_CodeArea>& z : zones) {
        bool covers = true;
        for (const cv::Point2f& corner : page.corners)
            covers = covers && Outside(*z, corner) <= c.moduleSize;
        if (covers)
            found = z.get();
    }
    // This text serves the failure message alone: it lists what was found instead when no zone
    // covers the symbol.
    std::string seen;
    for (const VTRef<KJQ_CodeArea>& z : zones)
        seen += z->toString() + " pitch " + std::to_string(z->markMatrixInfo.modulePitchA) + "/" +
                std::to_string(z->markMatrixInfo.modulePitchB) + " angles " +
                std::to_string(z->markMatrixInfo.pitchAngle) + "/" + std::to_string(z->markMatrixInfo.pitchAngleB) +
                "; ";
    ASSERT_NE(nullptr, found) << "symbol at (" << page.corners[0].x << "," << page.corners[0].y << ") ("
                              << page.corners[2].x << "," << page.corners[2].y << "); zones: " << seen;
    const MarkMatrixBarcodeInfo& m = found->markMatrixInfo;
    EXPECT_TRUE(IsGood(m)) << m.latticeScore << " " << m.sideInMarks << " " << m.outsidePercent << " kernel "
                           << m.morphKernelSize << " eroded " << (m.foundWithoutErosion == 0);
    // Touching dots are parted by erosion; separate ones need none.
    EXPECT_EQ(c.touching, m.foundWithoutErosion == 0);
    // The kernel size must tell the same story as the flag above: more than 1 for touching dots,
    // and not more than 1 for separate ones.
    EXPECT_EQ(c.touching, m.morphKernelSize > 1) << m.morphKernelSize;
    EXPECT_NEAR(c.moduleSize, m.modulePitchA, 1.0);
    EXPECT_NEAR(c.moduleSize, m.modulePitchB, 1.0);
    // The first pitch direction is expected within 45 degrees of the horizontal, so a symbol
    // turned by 60 would be compared with -30. The second is expected at a right angle to the
    // symbol's turn.
    EXPECT_LE(AngleOff(m.pitchAngle, c.degrees < 45 ? c.degrees : c.degrees - 90), 2) << m.pitchAngle;
    EXPECT_LE(AngleOff(m.pitchAngleB, c.degrees + 90), 2) << m.pitchAngleB;
    // The corners are stored in both places, and a step that moves one copy without the other
    // would show up here.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.areaVertices[i], found->GetVertex(i));
    if (c.type == TCT_DOTCODE) {
        // Nine of ten dots have a mark centre on them.
        size_t hit = 0;
        // The break counts a dot once, however many mark centres lie within two pixels of it.
        // Comparing tenfold hits with ninefold dots keeps the share in whole numbers: of 100 dots,
        // 90 must be hit.
        for (const cv::Point2f& dot : page.dots)
            for (const VTPoint_<int>& p : m.markCentres)
                if (std::hypot(dot.x - p.x, dot.y - p.y) <= 2.0) {
                    ++hit;
                    break;
                }
        EXPECT_GE(hit * 10, page.dots.size() * 9) << hit << " of " << page.dots.size();
    }
}

INSTANTIATE_TEST_SUITE_P(DotCode, MarkSymbols,
                         ::testing::Values(SymbolCase{"-b 115", 6, 0, TCT_DOTCODE, 0},
                                           SymbolCase{"-b 115", 6, 20, TCT_DOTCODE, 0},
                                           SymbolCase{"-b 115", 10, 0, TCT_DOTCODE, 1.2},
                                           SymbolCase{"-b 115", 10, 20, TCT_DOTCODE, 1.2}));

// The dot size is a multiple of the module. At 8 pixels, 0.8 gives dots of 6.4 pixels with gaps
// between them, while 1.1 gives 8.8 pixels, so neighbours overlap and the case is marked as
// touching.
INSTANTIATE_TEST_SUITE_P(DotPeened, MarkSymbols,
                         ::testing::Values(SymbolCase{"-b 71 --square --dotty --dotsize=0.8", 8, 0, TCT_DPM_MATRIX, 0},
                                           SymbolCase{"-b 71 --square --dotty --dotsize=0.8", 8, 15, TCT_DPM_MATRIX, 1.0},
                                           SymbolCase{"-b 71 --square --dotty --dotsize=1.1", 8, 0, TCT_DPM_MATRIX, 0, true},
                                           SymbolCase{"-b 71 --square --dotty --dotsize=1.1", 8, 15, TCT_DPM_MATRIX, 1.0, true}));

// The grey picture a shell command writes to the path appended to it; empty
// when the command fails.
cv::Mat MadeGreyPicture(const std::string& command)
{
    const std::string dir = makeTempDir(std::string(), "marks");
    if (dir.empty())
        return cv::Mat();
    bool ok = false;
    // The output path is added at the end, so the command, or the last stage of its pipe, must
    // take the output file as its final argument.
    run(command + " " + dir + "/picture.png", &ok);
    // The picture is read into memory before the directory is removed, so this order must stay.
    const cv::Mat grey = ok ? cv::imread(dir + "/picture.png", cv::IMREAD_GRAYSCALE) : cv::Mat();
    removeTempDir(dir);
    return grey;
}

void ExpectNoGoodZone(const cv::Mat& grey)
{
    // Zones may well be returned for such pages; what matters is that none of them passes IsGood,
    // under either mark type.
    for (TargetCodeType type : {TCT_DOTCODE, TCT_DPM_MATRIX})
        for (const VTRef<KJQ_CodeArea>& zone : Locate(symboltools::binarize(grey), type))
            EXPECT_FALSE(IsGood(zone->markMatrixInfo)) << type;
}

TEST(StatisticMarkLocator, BlankAndRandomDotPagesGiveNoGoodZone)
{
    // A blank page is held to more than the noisy ones: no zone at all, good or not.
    EXPECT_TRUE(Locate(cv::Mat::zeros(480, 640, CV_8UC1), TCT_DOTCODE).empty());
    // The fixed seed makes the noise repeat from run to run with the same tool.
    const cv::Mat grey =
        MadeGreyPicture("convert -size 640x480 xc:white -seed 5 -attenuate 2 +noise Impulse -colorspace Gray");
    ASSERT_FALSE(grey.empty());
    ExpectNoGoodZone(grey);
}

// The bars of a blurred PDF417 leave a few hundred marks that no size class
// learnt from the densest block takes; the search for classes ends there.
TEST(StatisticMarkLocator, MarksNoClassTakesEndTheClassSearch)
{
    std::string data;
    while (data.size() < 500)
        data += "Lot 4711 packed 2027-03-01, line B; ";
    // The phrase has 36 characters, so the loop stops at 504 and the text is cut to exactly 500.
    // It is put between single quotes in the shell command below and must not contain one itself.
    data.resize(500);
    const cv::Mat grey = MadeGreyPicture("zint -b 55 --secure=1 --cols=4 --scale=1.5 --direct --filetype=png -d '" +
                                         data + "' | convert png:- -bordercolor white -border 24 -blur 0x2");
    ASSERT_FALSE(grey.empty());
    ExpectNoGoodZone(grey);
}

TEST(StatisticMarkLocator, SpentBudgetEndsTheCallEarly)
{
    const Page page = MakePage("-b 115", "Mark lattice 0123456789", 6, 0);
    ASSERT_FALSE(page.binary.empty());
    // This first search shows that the page does yield zones, so the empty list further down can
    // be put down to the time limit.
    ASSERT_FALSE(Locate(page.binary, TCT_DOTCODE).empty());
    KJQModuleLoader::m_Instance.Init();
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(page.binary);
    VTRef<veltrosan::VTContourImg> contours = MakeRef<veltrosan::VTContourImg>(MakeRef<VTMatrix>(page.binary));
    contours->SetTimeOutVal(1);
    // The sleep outlasts the limit set just before, so the budget is already used up when the
    // search starts. Without it the outcome would depend on the speed of the machine.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    Zones zones;
    KJQModuleLoader::m_Instance.KJQ_StatisticMarkArea(image.get(), contours.get(),
                                                      zones, TCT_DOTCODE, nullptr);
    EXPECT_TRUE(zones.empty());
    // An empty list alone would look like a page without symbols; the error code left in the
    // contour image tells the two apart.
    EXPECT_EQ(-10026, contours->GetErrorCode());
}

// The bound walk on hand-made profiles.
TEST(StatisticMarkLocator, BoundWalkOnProfiles)
{
    struct Case {
        std::vector<int> profile;
        bool dotCode;
        int maxGap;
        // The upper bound is exclusive: in the third profile bins 1 to 4 hold the run and hi is 5,
        // and in the fourth hi is 8, the length of the profile.
        int lo, hi;  // lo == hi: no bounds
    };
    const std::vector<Case> cases = {
        {{0, 1, 2, 2, 1, 2, 0}, false, 2, 0, 0},      // no bin reaches 3
        {{0, 0, 5, 4, 0, 0, 0, 0}, false, 1, 3, 3},   // runs of two bins, the last one kept
        {{0, 3, 5, 4, 4, 0, 0, 3}, false, 2, 1, 5},   // two empty bins end the walk
        {{0, 3, 5, 4, 4, 0, 3, 3}, false, 3, 1, 8},   // a gap below maxGap is bridged
        {{3, 5, 1, 1, 4, 0, 0, 0}, false, 3, 0, 0},   // two single marks end every run
        {{3, 5, 1, 1, 4, 0, 0, 0}, true, 3, 0, 5},    // DotCode takes single marks
        {{0, 0, 0, 5, 3, 4, 0, 0}, false, 3, 3, 6},
    };
    for (const Case& c : cases) {
        std::vector<int> h = c.profile;
        // Starting from -1 shows that the walk writes both bounds even when it finds nothing,
        // since the expected values are never negative.
        int bounds[2] = {-1, -1};
        FindTwoBound(h, bounds, c.dotCode, false, c.maxGap, nullptr);
        EXPECT_EQ(c.lo, bounds[0]) << ::testing::PrintToString(c.profile);
        if (c.lo == c.hi)
            EXPECT_EQ(bounds[0], bounds[1]);
        else
            EXPECT_EQ(c.hi, bounds[1]) << ::testing::PrintToString(c.profile);
    }
    // With extents a gap counts in projection units, not bins.
    std::vector<int> h = {4, 4, 0, 4, 4};
    // The empty bin has an inverted extent, with its minimum above its maximum. Units 20 to 29 are
    // free between the second and fourth bins, so the gap is ten units wide although it is a
    // single bin.
    const std::vector<std::pair<int, int>> near = {{0, 9}, {10, 19}, {INT_MAX, INT_MIN}, {30, 39}, {40, 49}};
    int bounds[2];
    FindTwoBound(h, bounds, false, false, 11, &near);
    EXPECT_EQ(0, bounds[0]);
    EXPECT_EQ(5, bounds[1]);
    h = {4, 4, 0, 4, 4};
    // With the limit lowered from 11 to 10 the same gap is no longer bridged, and bins 3 and 4
    // stay outside. The profile is set afresh so that this call does not depend on the one before.
    FindTwoBound(h, bounds, false, false, 10, &near);
    EXPECT_EQ(0, bounds[0]);
    EXPECT_EQ(3, bounds[1]);  // ends on the first empty bin
}

TEST(StatisticMarkLocator, BoundCheckAndQuadTest)
{
    // As with the walk, 4 is exclusive, so bins 1 to 3 are inside. Each false case differs from
    // the true one in one bin: the middle falls from 5 to 3, or bin 0 outside the bounds holds a
    // mark.
    const int bounds[2] = {1, 4};
    EXPECT_TRUE(CheckNeedFindBoundAgain({0, 4, 5, 4, 0}, bounds));
    EXPECT_FALSE(CheckNeedFindBoundAgain({0, 4, 3, 4, 0}, bounds));
    EXPECT_FALSE(CheckNeedFindBoundAgain({1, 4, 5, 4, 0}, bounds));

    const VTPoint_<int> clockwise[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const VTPoint_<int> counter[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    // The same square is tried in both windings, so a test that relied on the sign of one
    // orientation would fail for the other.
    for (const VTPoint_<int>* quad : {clockwise, counter}) {
        EXPECT_TRUE(Locator::isPointInQuad(5, 5, quad));
        EXPECT_TRUE(Locator::isPointInQuad(10, 3, quad));  // on the border
        EXPECT_FALSE(Locator::isPointInQuad(11, 3, quad));
        EXPECT_FALSE(Locator::isPointInQuad(-1, -1, quad));
    }
}

TEST(StatisticMarkLocator, PitchRefinementAndPeaks)
{
    // Bar lengths of whole multiples of 7 pull a pitch of 9 down to 7.
    std::vector<int> lengths = {14, 21, 28, 35, 42, 21};
    int pitch = 9;
    Locator::fixModuleSize(pitch, lengths, 3);
    EXPECT_EQ(7, pitch);
    // Equal lengths leave the pitch alone, although 21 is a multiple of 7. The counts lie on
    // either side of the six lengths above, so the number of bars is not what decides here.
    for (size_t n : {4u, 11u}) {
        std::vector<int> few(n, 21);
        pitch = 9;
        Locator::fixModuleSize(pitch, few, 3);
        EXPECT_EQ(9, pitch) << n;
    }
    // The lengths are 2, 3 and 4 times 7, so nothing is left over and the result is 0.
    EXPECT_EQ(0, Locator::testModuleSize({14, 21, 28}, 7));

    int source[8] = {0, 0, 10, 0, 0, 0, 0, 4};
    int smooth[8];
    Locator::EnhanceArray(source, smooth, 8, 1);
    EXPECT_EQ(10, smooth[2]);  // (0 + 10 + 0) / 2 + 10 / 2
    // For index 0 the window is entries 7, 0 and 1: (4 + 0 + 0) / 2 + 0 / 2 = 2.
    EXPECT_EQ(2, smooth[0]);   // wraps round to the 4 at the end
    std::vector<std::pair<int, int>> peaks;
    const int values[8] = {1, 5, 5, 2, 0, 3, 1, 0};
    Locator::Findpeaks(peaks, values, 8, 1);
    ASSERT_EQ(2u, peaks.size());
    EXPECT_EQ(1, peaks[0].first);  // the first of a flat top
    EXPECT_EQ(5, peaks[1].first);
}

// The corner-cost rule for a vertex left of the image and the bounded loop
// for one whose edges both run along the border it crosses.
TEST(StatisticMarkLocator, CornersOutsideTheImageComeBack)
{
    // This fills the corners in the info but not those of the zone itself, so the comparison with
    // GetVertex below also shows that the adjustment passes its result on.
    auto zoneWith = [](const std::vector<VTPoint_<int>>& v) {
        VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(200, 200);
        MarkMatrixBarcodeInfo& m = zone->markMatrixInfo;
        std::copy(v.begin(), v.end(), m.areaVertices);
        m.roundId = 0;
        m.modulePitchA = m.modulePitchB = 5;
        return zone;
    };
    // Edge 0 crosses x = 0 at (0, 40), edge 3 at (0, 70); the shorter
    // neighbouring edge makes moving the start of edge 0 cheaper.
    Zones zones = {zoneWith({{-3, 55}, {6, 10}, {60, 55}, {12, 130}})};
    Locator::AdjustBoundOfCodeArea(zones, 200, 200);
    const VTPoint_<int>* v = zones[0]->markMatrixInfo.areaVertices;
    EXPECT_EQ(0, v[0].x);
    // Vertex 0 ends where edge 3 meets the border, which shows that edge 3 kept its line and edge
    // 0 was moved. Had edge 0 been kept, y would be 40.
    EXPECT_NEAR(70, v[0].y, 1);
    // Vertex 1 slid along edge 1 onto the moved edge 0, direction (3, -15).
    const double cross = static_cast<double>(v[1].x - v[0].x) * -15 - static_cast<double>(v[1].y - v[0].y) * 3;
    // The cross product divided by the length of the direction is the distance in pixels from the
    // line through the new vertex 0. The 1.5 leaves room for rounding to whole coordinates.
    EXPECT_LE(std::fabs(cross) / std::hypot(3.0, 15.0), 1.5);
    // The same distance measure, now against the old edge 1 from (6, 10) to (60, 55), whose
    // direction is (54, 45).
    const double onEdge1 = static_cast<double>(v[1].x - 6) * (55 - 10) - static_cast<double>(v[1].y - 10) * (60 - 6);
    EXPECT_LE(std::fabs(onEdge1) / std::hypot(54.0, 45.0), 1.5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v[i], zones[0]->GetVertex(i));

    // Both edges at vertex 0 run along the border it crosses.
    zones = {zoneWith({{-5, 50}, {-5, 10}, {100, 50}, {-5, 90}})};
    // Neither edge at vertex 0 offers a crossing with x = 0 to slide to, so no exact corners are
    // expected, just that the call returns with all four inside the image.
    Locator::AdjustBoundOfCodeArea(zones, 200, 200);
    for (int i = 0; i < 4; ++i) {
        const VTPoint_<int>& p = zones[0]->markMatrixInfo.areaVertices[i];
        EXPECT_TRUE(p.x >= 0 && p.x < 200 && p.y >= 0 && p.y < 200) << i << ": " << p.x << "," << p.y;
    }
}

// A region of marks without neighbours has no pitch: no zone, and its
// blocks are cleared so that the region loop moves on.
TEST(StatisticMarkLocator, RegionWithoutPitchGivesNoZone)
{
    VTMatrix image(256, 256, CV_8UC1, 0, true);
    // No contour image is passed; the marks are put into the spatial index by hand below.
    Locator locator(&image, nullptr, TCT_DOTCODE, nullptr);
    std::vector<VTPoint_<int>> points;
    // The grid has six columns and five rows at a spacing of 7, from (10, 10) to (45, 38).
    for (int k = 0; k < 30; ++k)
        points.emplace_back(10 + 7 * (k % 6), 10 + 7 * (k / 6));
    locator.SpatialIndex()->InsertSelectedContourSetIntoSpatialIndex(points);
    // Marks are handed over as indices into the list of points, here all of them in order.
    std::vector<int> marks(points.size());
    for (size_t k = 0; k < marks.size(); ++k)
        marks[k] = static_cast<int>(k);
    int region[5] = {0, 1, 0, 1, 0};
    Zones zones;
    locator.CalcPossibleBoundWithPointSet(zones, marks, region, 0, INT_MAX);
    EXPECT_TRUE(zones.empty());
    std::vector<int> left;
    // Asking the index for the same region again shows the clearing: points still found there
    // would bring the region loop back to it.
    locator.GetPointsInMatrix(region, left);
    EXPECT_TRUE(left.empty());
}

// Bound searches that find nothing report it instead of leaving stale corners.
TEST(StatisticMarkLocator, FailedBoundSearchesReportIt)
{
    VTMatrix image(256, 256, CV_8UC1, 0, true);
    for (TargetCodeType type : {TCT_DPM_MATRIX, TCT_HEXAGON_MATRIX}) {
        Locator locator(&image, nullptr, type, nullptr);
        // One contour type and one list of centres are added as a pair, both at position 0, so the
        // two lists must grow together.
        locator.ContourTypes().push_back({4, 4, 3, 5, 3, 5});
        // Scattered marks: no profile bin holds three.
        locator.TypeCentres().push_back({{10, 10}, {60, 100}, {130, 40}, {200, 190}, {90, 220}});
        std::vector<int> marks = {0, 1, 2, 3, 4};
        MarkMatrixBarcodeInfo info;
        info.pitchAngle = 0;
        info.pitchAngleB = 90;
        info.modulePitchA = info.modulePitchB = 8;
        // Four distinct corners are set beforehand, so that a failing search which still writes to
        // them is noticed.
        const VTPoint_<int> stale[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
        std::copy(stale, stale + 4, info.areaVertices);
        const int region[5] = {0, 7, 0, 7, 0};
        const bool found = type == TCT_HEXAGON_MATRIX
                               ? locator.LocateBoundWith60DegreeMatrix(marks, 32, region, info, 0)
                               : locator.LocateBoundWith90DegreeMatrix(marks, 32, region, info, 0);
        EXPECT_FALSE(found) << type;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(stale[i], info.areaVertices[i]) << type;
    }
}

// A hexagonal lattice: the parallelogram holds all of its marks.
TEST(StatisticMarkLocator, HexagonalLatticeBounds)
{
    VTMatrix image(256, 256, CV_8UC1, 0, true);
    Locator locator(&image, nullptr, TCT_HEXAGON_MATRIX, nullptr);
    locator.ContourTypes().push_back({4, 4, 3, 5, 3, 5});
    std::vector<VTPoint_<int>> points;
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 12; ++col)
            points.emplace_back(60 + 10 * col + (row % 2) * 5, 60 + static_cast<int>(std::lround(row * 8.66)));
    locator.TypeCentres().push_back(points);
    std::vector<int> marks(points.size());
    for (size_t k = 0; k < marks.size(); ++k)
        marks[k] = static_cast<int>(k);
    MarkMatrixBarcodeInfo info;
    info.pitchAngle = 0;
    info.pitchAngleB = 60;
    info.modulePitchA = info.modulePitchB = 10;
    const int region[5] = {1, 6, 1, 6, 0};
    ASSERT_TRUE(locator.LocateBoundWith60DegreeMatrix(marks, 32, region, info, 0));
    VT_Quad quad(info.areaVertices);
    // The lattice spans about 115 by 95 pixels, so 8000 rules out a quadrilateral that holds just
    // a part of it. The absolute value makes the winding irrelevant.
    EXPECT_GT(std::abs(quad.GetArea()), 100 * 80);
    int outside = 0;
    for (const VTPoint_<int>& p : points)
        outside += quad.CalcPointPositionRelation(p, 2) == VT_Quad::kPositionOutside ? 1 : 0;
    EXPECT_LE(outside, 12);  // at most one row lies on a cut corner
}

// The list filter on hand-made zones of one region.
TEST(StatisticMarkLocator, ListFilterKeepsGoodAndSplitsRounds)
{
    VTMatrix image(400, 400, CV_8UC1, 0, true);
    auto zone = [](int x, int y, int side, int score, int outside, int angle) {
        VTRef<KJQ_CodeArea> z = MakeRef<KJQ_CodeArea>(400, 400);
        MarkMatrixBarcodeInfo& m = z->markMatrixInfo;
        const VTPoint_<int> v[4] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
        std::copy(v, v + 4, m.areaVertices);
        z->SetVertices(v);
        // The zones share one round id, so the filter sees them as finds of a single region; the
        // side of 20 marks stays within the limit for a good zone.
        m.roundId = 7;
        m.latticeScore = score;
        m.sideInMarks = 20;
        m.outsidePercent = outside;
        m.pitchAngle = angle;
        m.pitchAngleB = angle + 90;
        m.markCentres.assign(30, VTPoint_<int>(x + side / 2, y + side / 2));
        return z;
    };
    Locator locator(&image, nullptr, TCT_DPM_MATRIX, nullptr);
    // 35 % outside is not good: the good zones remain, apart, in their order.
    Zones zones = {zone(10, 10, 50, 90, 35, 0), zone(200, 200, 60, 85, 10, 0), zone(20, 250, 40, 95, 0, 30)};
    // The first zone goes in spite of its score of 90, because of its share outside, while the 85
    // stays. The two left over lie apart and must come out with different round ids.
    locator.CodeAreaListFilter(zones);
    ASSERT_EQ(2u, zones.size());
    EXPECT_EQ(85, zones[0]->markMatrixInfo.latticeScore);
    EXPECT_EQ(95, zones[1]->markMatrixInfo.latticeScore);
    EXPECT_NE(zones[0]->markMatrixInfo.roundId, zones[1]->markMatrixInfo.roundId);

    // Two overlapping zones of one orientation: the higher score stays.
    zones = {zone(100, 100, 80, 85, 0, 10), zone(110, 110, 80, 92, 0, 11)};
    // The squares share 70 by 70 of their 80 by 80 pixels and their angles differ by one degree,
    // so they count as the same symbol found twice.
    locator.CodeAreaListFilter(zones);
    ASSERT_EQ(1u, zones.size());
    EXPECT_EQ(92, zones[0]->markMatrixInfo.latticeScore);

    // Without a good zone only the best scored one is left.
    zones = {zone(10, 10, 50, 70, 0, 0), zone(200, 200, 50, 75, 50, 0)};
    // Both scores are below 80, so neither zone is good. The 75 wins although half lies outside,
    // which shows that the score alone decides here.
    locator.CodeAreaListFilter(zones);
    ASSERT_EQ(1u, zones.size());
    EXPECT_EQ(75, zones[0]->markMatrixInfo.latticeScore);
}

}  // namespace
