/*
 * Runs the bound detector's complete step sequences on rendered symbols and checks the corners and
 * side classes it leaves behind. The shared page helpers supply an image with known true corners
 * and a located zone; the detector works on that zone in place, so results are read back from the
 * zone's markMatrixInfo. DotCode goes through one call, FindDotcodeBoundaries, while dotted matrix
 * symbols are driven step by step, with push-in depending on what relocation measured and push-out
 * on push-in having succeeded. Further tests cover a zone at the page corner, a blank page, a
 * spent time budget and the factory through which the decode driver obtains a detector.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "decode/DecodeDriverHooks.h"
#include "ostrune/VTLog.h"
#include "scanlocators/KJQMarkMatrixBoundDetector.h"
#include "scanlocators/MarkMatrixBoundDetectorObject.h"
#include "scanlocators/tests/MarkMatrixTestPages.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace markmatrix_test;

namespace {

struct DotCodeCase {
    int moduleSize;
    double degrees;
    int scale;  // the working zoom the detector should pick
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type; without it a failing case would be listed as raw bytes.
void PrintTo(const DotCodeCase& c, std::ostream* os) { *os << c.moduleSize << " px, " << c.degrees << " deg"; }

class DotCodeBounds : public ::testing::TestWithParam<DotCodeCase> {};

// The localisation path: the binary page as both images, corners back in
// page coordinates whatever zoom the detector worked at.
TEST_P(DotCodeBounds, CornersComeBackInPageCoordinates)
{
    const DotCodeCase& c = GetParam();
    const Page page = MakePage("-b 115", c.moduleSize, c.degrees, 0);
    ASSERT_FALSE(page.grey.empty()) << "zint or convert failed";
    VTRef<KJQ_CodeArea> zone = LocatedZone(page, TCT_DOTCODE);
    ASSERT_TRUE(zone) << "the locator found no zone on the symbol";
    MarkMatrixBarcodeInfo& info = zone->markMatrixInfo;
    // A copy, not a reference: info aliases the zone that the detector rewrites, and the checks
    // below need the values from before the call.
    const MarkMatrixBarcodeInfo located = info;
    const int width = zone->imageWidth, height = zone->imageHeight;
    // Without the locator's mark centres, the sides have to be found from the image, the corners
    // and the pitches.
    info.markCentres.clear();
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(page.binary);
    KJQMarkMatrixBoundDetector detector(image, image, nullptr, zone, nullptr);
    ASSERT_TRUE(detector.FindDotcodeBoundaries());

    EXPECT_EQ(c.scale, detector.imageScale);
    // The tolerance comes from the copy, so it stays in page pixels. For 6 pixel modules worked at
    // scale 2, a pitch left scaled would be about 12 and would double what is allowed.
    const double pitch = std::max(located.modulePitchA, located.modulePitchB);
    for (const cv::Point2f& corner : page.corners)
        EXPECT_LE(NearestVertex(info.areaVertices, corner), pitch)
            << "corner (" << corner.x << "," << corner.y << ")";
    // Zooming multiplies pitches and mark sizes along with the corners, so at scale 2 they must
    // come back exactly as they were; later stages would otherwise combine page corners with
    // crop-sized modules.
    EXPECT_EQ(located.modulePitchA, info.modulePitchA);
    EXPECT_EQ(located.modulePitchB, info.modulePitchB);
    EXPECT_EQ(located.markSizeA, info.markSizeA);
    EXPECT_EQ(located.markSizeB, info.markSizeB);
    // The zone carries its quadrilateral twice, as its own vertices and in markMatrixInfo, and
    // success must leave the two in agreement.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(info.areaVertices[k], zone->GetVertex(k)) << k;
    EXPECT_EQ(width, zone->imageWidth);
    EXPECT_EQ(height, zone->imageHeight);
    // DotCode has no finder bars or clock sides, so this path must end with no side confirmed and
    // both side lists empty, unlike the dotted matrix path below.
    for (bool confirmed : detector.isSideConfirmed)
        EXPECT_FALSE(confirmed);
    EXPECT_TRUE(detector.solidSides.empty());
    EXPECT_TRUE(detector.virtualSides.empty());
}

// Both module sizes run upright and turned: 12 pixel modules are expected to be worked at page
// scale, 6 pixel ones at double size.
INSTANTIATE_TEST_SUITE_P(Symbols, DotCodeBounds,
                         ::testing::Values(DotCodeCase{12, 0, 1}, DotCodeCase{12, 15, 1}, DotCodeCase{6, 0, 2},
                                           DotCodeCase{6, 15, 2}));

}  // namespace

namespace {

// When push-in fails, pushedOut keeps its false and sides holds whatever push-in left.
struct DpmRun {
    bool pushedIn = false;
    bool pushedOut = false;
    // Side i starts at vertex i; the detector's solidSides and virtualSides are indices into this
    // order.
    std::vector<LineSegmentInfos> sides;
};

// The direct-part-mark stage's order: relocate, push in, push out.
DpmRun RunDpmOrder(KJQMarkMatrixBoundDetector& detector)
{
    DpmRun run;
    MarkMatrixBarcodeInfo& info = detector.codeArea->markMatrixInfo;
    detector.markSize = static_cast<float>(std::max(info.markSizeA, info.markSizeB));
    detector.GetInitialModuleSize();
    bool changed = false;
    float contrast = 0.0f;
    int extremes[2] = {0, 0};
    detector.RelocateInitialBoundary(changed, contrast, extremes);
    VTPoint_<int> centre(0, 0);
    // The sides are built only now because relocation rewrites areaVertices; built earlier, they
    // would still run through the spoiled corners. The modulo closes the loop, with side 3 running
    // from vertex 3 back to vertex 0.
    for (int i = 0; i < 4; ++i) {
        run.sides.emplace_back(info.areaVertices[i], info.areaVertices[(i + 1) % 4]);
        // Each term is divided before it is added, which keeps whole pixels: x values 101, 203,
        // 203, 101 give 25 + 50 + 50 + 25 = 150, where the exact mean is 152. The loss stays below
        // four pixels.
        centre = VTPoint_<int>(centre.x + info.areaVertices[i].x / 4, centre.y + info.areaVertices[i].y / 4);
    }
    bool all[4] = {true, true, true, true};
    run.pushedIn = detector.PushInBoundary(run.sides, centre, true, contrast, extremes, all);
    if (!run.pushedIn)
        return run;
    RebuildSides(run.sides);
    run.pushedOut = detector.PushOutBoundary(run.sides, centre, true, contrast, all);
    return run;
}

// Index of the symbol side (0 top, 1 right, 2 bottom, 3 left) nearest to line.
int SymbolSide(const Page& page, const VT_LineSegmentEnhanced& line)
{
    // Midpoints are compared because the detector's side 0 need not be the symbol's top, and the
    // page's corners turn with the symbol, so this also holds for tilted pages.
    const VTPoint_<int> m = line.CalcMiddlePointCoord();
    int best = -1;
    double bestDistance = 1e9;
    for (int i = 0; i < 4; ++i) {
        // Corners run clockwise from the symbol's top left, so i = 3 pairs bottom left with top
        // left and gives the left side.
        const cv::Point2f mid = (page.corners[i] + page.corners[(i + 1) % 4]) * 0.5f;
        const double d = std::hypot(mid.x - m.x, mid.y - m.y);
        // The starting distance exceeds that of any real page, so side 0 is taken first and -1
        // does not survive; on a tie the lower index stays.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

}  // namespace

// The module size also sets the spoiling and the final tolerance: at 12 pixels the corners start 6
// out and each side's middle may end up to 12 from the true side.
struct DotMatrixCase {
    int moduleSize;
    double degrees;
    double blur;
};

void PrintTo(const DotMatrixCase& c, std::ostream* os)
{
    *os << c.moduleSize << " px, " << c.degrees << " deg, blur " << c.blur;
}

class DotMatrixBounds : public ::testing::TestWithParam<DotMatrixCase> {};

// Push-out confirms the finder's L as solid and the clock sides as virtual,
// starting from corners spoiled half a module outwards.
TEST_P(DotMatrixBounds, FinderSidesSolidClockSidesVirtual)
{
    const DotMatrixCase& c = GetParam();
    const Page page = MakePage("-b 71 --square --dotty", c.moduleSize, c.degrees, c.blur);
    ASSERT_FALSE(page.grey.empty()) << "zint or convert failed";
    VTRef<KJQ_CodeArea> zone = LocatedZone(page, TCT_DPM_MATRIX);
    ASSERT_TRUE(zone) << "the locator found no zone on the symbol";
    MarkMatrixBarcodeInfo& info = zone->markMatrixInfo;
    SpoilCorners(info, c.moduleSize / 2);
    VTRef<VTMatrix> binary = MakeRef<VTMatrix>(page.binary);
    VTRef<VTMatrix> grey = MakeRef<VTMatrix>(page.grey);
    KJQMarkMatrixBoundDetector detector(binary, grey, nullptr, zone, nullptr);
    const DpmRun run = RunDpmOrder(detector);
    // Fatal checks, since the side lists read below are the outcome of push-out.
    ASSERT_TRUE(run.pushedIn);
    ASSERT_TRUE(run.pushedOut);

    // Symbol sides: 0 top and 1 right hold the clock, 2 bottom and 3 left the L.
    std::vector<int> solid, clock;
    // Detector indices are translated into symbol sides, because which corner the zone starts from
    // is not fixed.
    for (int s : detector.solidSides)
        solid.push_back(SymbolSide(page, run.sides[static_cast<size_t>(s)]));
    for (int s : detector.virtualSides)
        clock.push_back(SymbolSide(page, run.sides[static_cast<size_t>(s)]));
    // The order in which sides were confirmed does not matter, but a repeated or additional side
    // still fails the comparison with exactly two.
    std::sort(solid.begin(), solid.end());
    std::sort(clock.begin(), clock.end());
    EXPECT_EQ(std::vector<int>({2, 3}), solid);
    EXPECT_EQ(std::vector<int>({0, 1}), clock);
    for (bool confirmed : detector.isSideConfirmed)
        EXPECT_TRUE(confirmed);
    for (const LineSegmentInfos& side : run.sides) {
        const int s = SymbolSide(page, side);
        const cv::Point2f a = page.corners[s], b = page.corners[(s + 1) % 4];
        const VT_LineSegmentEnhanced truth(VTPoint_<int>(static_cast<int>(a.x), static_cast<int>(a.y)),
                                           VTPoint_<int>(static_cast<int>(b.x), static_cast<int>(b.y)));
        // The absolute value applies the same one-module limit to a side lying outside or inside
        // the true one.
        EXPECT_LE(std::fabs(truth.CalcDistanceToPoint(side.CalcMiddlePointCoord())), c.moduleSize) << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Symbols, DotMatrixBounds,
                         ::testing::Values(DotMatrixCase{12, 0, 1.0}, DotMatrixCase{12, 15, 1.0},
                                           DotMatrixCase{10, 0, 0}));

// Small modules next to the page's top-left corner: the zoom's crop starts
// at row and column 0, and the corners still come back onto the page.
TEST(DotCodeBoundsAtThePageCorner, CropStartsAtTheOrigin)
{
    const Page page = MakePageAt("-b 115", 6, 6, 6);
    ASSERT_FALSE(page.grey.empty()) << "zint or convert failed";
    VTRef<KJQ_CodeArea> zone = LocatedZone(page, TCT_DOTCODE);
    ASSERT_TRUE(zone) << "the locator found no zone on the symbol";
    MarkMatrixBarcodeInfo& info = zone->markMatrixInfo;
    // Read before the call, while the pitches are still the locator's page values.
    const int pitch = std::max(info.modulePitchA, info.modulePitchB);
    info.markCentres.clear();
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(page.binary);
    KJQMarkMatrixBoundDetector detector(image, image, nullptr, zone, nullptr);
    ASSERT_TRUE(detector.FindDotcodeBoundaries());
    EXPECT_EQ(2, detector.imageScale);
    // A crop point maps back as its coordinate divided by the scale plus the offset, so with a
    // zero offset crop (60, 40) at scale 2 is page (30, 20).
    EXPECT_EQ(0, detector.imageOffset[0]);
    EXPECT_EQ(0, detector.imageOffset[1]);
    for (const cv::Point2f& corner : page.corners)
        EXPECT_LE(NearestVertex(info.areaVertices, corner), pitch)
            << "corner (" << corner.x << "," << corner.y << ")";
}

// A zone over a blank page: relocation keeps the whole crop with finite
// numbers, the pushes find no code and the zone's quadrilateral stays.
TEST(DotCodeBoundsFaults, BlankZoneFailsAndLeavesTheZone)
{
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(cv::Mat(300, 400, CV_8UC1, cv::Scalar(0)));
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(400, 300);
    const VTPoint_<int> box[4] = {{100, 80}, {300, 80}, {300, 220}, {100, 220}};
    // Both copies of the quadrilateral are filled: the detector starts from the one in
    // markMatrixInfo, and the last check reads the zone's own.
    zone->SetVertices(box);
    MarkMatrixBarcodeInfo& info = zone->markMatrixInfo;
    std::copy(box, box + 4, info.areaVertices);
    info.modulePitchA = info.modulePitchB = 12;
    info.markSizeA = info.markSizeB = 8;
    KJQMarkMatrixBoundDetector detector(image, image, nullptr, zone, nullptr);
    EXPECT_FALSE(detector.FindDotcodeBoundaries());
    // A uniform page offers no marks to average, so these guard against a division by nothing
    // spreading NaN into later comparisons.
    EXPECT_TRUE(std::isfinite(detector.meanMarkLevel));
    EXPECT_TRUE(std::isfinite(detector.projectionContrast[0]) && std::isfinite(detector.projectionContrast[1]));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(box[k], zone->GetVertex(k)) << k;
}

class DotCodeBoundsTimeOut : public symboltools::ScratchDirTest {
protected:
    // The log is a process-wide singleton, so its level is reset here even if the test body is
    // left early, and before the base class deals with the scratch directory the log was opened
    // in.
    void TearDown() override
    {
        VTLog::m_instance.SetLevel(0);
        ScratchDirTest::TearDown();
    }
};

// A budget of one tick, spent before the call: false, the time-out code on
// the checker and its line in the level-9 log.
TEST_F(DotCodeBoundsTimeOut, SpentBudgetGivesFalse)
{
    const Page page = MakePage("-b 115", 10, 0, 0);
    ASSERT_FALSE(page.grey.empty()) << "zint or convert failed";
    VTRef<KJQ_CodeArea> zone = LocatedZone(page, TCT_DOTCODE);
    ASSERT_TRUE(zone) << "the locator found no zone on the symbol";
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(page.binary);
    // The contour image serves as the detector's time-out checker; the other tests pass null and
    // run without a budget.
    VTRef<veltrosan::VTContourImg> contours = MakeRef<veltrosan::VTContourImg>(MakeRef<VTMatrix>(page.binary));
    contours->SetTimeOutVal(1);
    // Sleeping after the budget is set makes it run out whatever the machine's speed, before the
    // detector is even built.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    VTLog::m_instance.InitLogFromSetting(kLogModeText, 9, m_dir.c_str());
    KJQMarkMatrixBoundDetector detector(image, image, contours.get(), zone, nullptr);
    const bool found = detector.FindDotcodeBoundaries();
    // Logging stops before the file is read, so the text cannot grow meanwhile and later tests do
    // not write to it.
    VTLog::m_instance.SetLevel(0);
    EXPECT_FALSE(found);
    EXPECT_EQ(-10026, contours->GetErrorCode());
    std::ifstream log(m_dir + "/Strigon.log");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. A log that could not be opened gives an empty text, which fails the search
    // below.
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("IsNeedExiting true")) << text;
}

// The decode driver's direct-part-mark attempt makes its detector through
// the bound factory: binary image first, grey second, the zone retained.
TEST(MarkMatrixBoundDetectorSeam, DecodeDriverMakesTheDetector)
{
    const MarkMatrixBoundDetectorFunc make = GetDecodeDriverHooks().makeMarkMatrixBoundDetector;
    ASSERT_NE(nullptr, make);
    // Both images have one type, so the compiler would accept a swapped order; two distinct
    // objects let the pointer checks below notice it.
    VTRef<VTMatrix> binary = MakeRef<VTMatrix>(cv::Mat(40, 40, CV_8UC1, cv::Scalar(255)));
    VTRef<VTMatrix> grey = MakeRef<VTMatrix>(cv::Mat(40, 40, CV_8UC1, cv::Scalar(128)));
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(40, 40);
    VTRef<VTObjectBase> made = make(binary, grey, nullptr, zone.get());
    // The factory returns the common base type, so the cast also proves which wrapper was made.
    auto* object = dynamic_cast<KJQMarkMatrixBoundDetectorObject*>(made.get());
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(binary.get(), object->detector.binaryImage.get());
    EXPECT_EQ(grey.get(), object->detector.grayImage.get());
    EXPECT_EQ(zone.get(), object->detector.codeArea.get());
    // Without a zone there is nothing to work on, and the factory must return an empty reference
    // instead of a detector.
    EXPECT_FALSE(make(binary, grey, nullptr, nullptr));
}
