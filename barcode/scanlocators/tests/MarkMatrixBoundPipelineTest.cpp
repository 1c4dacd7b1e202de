#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "scanlocators/KJQMarkMatrixBoundDetector.h"
#include "scanlocators/tests/MarkMatrixTestPages.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace markmatrix_test;

namespace {

struct DotCodeCase {
    int moduleSize;
    double degrees;
    int scale;  // the working zoom the detector should pick
};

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
    const MarkMatrixBarcodeInfo located = info;
    const int width = zone->imageWidth, height = zone->imageHeight;
    info.markCentres.clear();
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(page.binary);
    KJQMarkMatrixBoundDetector detector(image, image, nullptr, zone, nullptr);
    ASSERT_TRUE(detector.FindDotcodeBoundaries());

    EXPECT_EQ(c.scale, detector.imageScale);
    const double pitch = std::max(located.modulePitchA, located.modulePitchB);
    for (const cv::Point2f& corner : page.corners)
        EXPECT_LE(NearestVertex(info.areaVertices, corner), pitch)
            << "corner (" << corner.x << "," << corner.y << ")";
    EXPECT_EQ(located.modulePitchA, info.modulePitchA);
    EXPECT_EQ(located.modulePitchB, info.modulePitchB);
    EXPECT_EQ(located.markSizeA, info.markSizeA);
    EXPECT_EQ(located.markSizeB, info.markSizeB);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(info.areaVertices[k], zone->GetVertex(k)) << k;
    EXPECT_EQ(width, zone->imageWidth);
    EXPECT_EQ(height, zone->imageHeight);
    for (bool confirmed : detector.isSideConfirmed)
        EXPECT_FALSE(confirmed);
    EXPECT_TRUE(detector.solidSides.empty());
    EXPECT_TRUE(detector.virtualSides.empty());
}

INSTANTIATE_TEST_SUITE_P(Symbols, DotCodeBounds,
                         ::testing::Values(DotCodeCase{12, 0, 1}, DotCodeCase{12, 15, 1}, DotCodeCase{6, 0, 2},
                                           DotCodeCase{6, 15, 2}));

}  // namespace

namespace {

struct DpmRun {
    bool pushedIn = false;
    bool pushedOut = false;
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
    for (int i = 0; i < 4; ++i) {
        run.sides.emplace_back(info.areaVertices[i], info.areaVertices[(i + 1) % 4]);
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
    const VTPoint_<int> m = line.CalcMiddlePointCoord();
    int best = -1;
    double bestDistance = 1e9;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f mid = (page.corners[i] + page.corners[(i + 1) % 4]) * 0.5f;
        const double d = std::hypot(mid.x - m.x, mid.y - m.y);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

}  // namespace

struct DotMatrixCase {
    int moduleSize;
    double degrees;
    double blur;
};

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
    VTPoint_<int> centre(0, 0);
    for (const VTPoint_<int>& v : info.areaVertices)
        centre = VTPoint_<int>(centre.x + v.x / 4, centre.y + v.y / 4);
    for (VTPoint_<int>& v : info.areaVertices)
        v = VTPoint_<int>(v.x + (v.x > centre.x ? 1 : -1) * c.moduleSize / 2,
                          v.y + (v.y > centre.y ? 1 : -1) * c.moduleSize / 2);
    VTRef<VTMatrix> binary = MakeRef<VTMatrix>(page.binary);
    VTRef<VTMatrix> grey = MakeRef<VTMatrix>(page.grey);
    KJQMarkMatrixBoundDetector detector(binary, grey, nullptr, zone, nullptr);
    const DpmRun run = RunDpmOrder(detector);
    ASSERT_TRUE(run.pushedIn);
    ASSERT_TRUE(run.pushedOut);

    // Symbol sides: 0 top and 1 right hold the clock, 2 bottom and 3 left the L.
    std::vector<int> solid, clock;
    for (int s : detector.solidSides)
        solid.push_back(SymbolSide(page, run.sides[static_cast<size_t>(s)]));
    for (int s : detector.virtualSides)
        clock.push_back(SymbolSide(page, run.sides[static_cast<size_t>(s)]));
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
        EXPECT_LE(std::fabs(truth.CalcDistanceToPoint(side.CalcMiddlePointCoord())), c.moduleSize) << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Symbols, DotMatrixBounds,
                         ::testing::Values(DotMatrixCase{12, 0, 1.0}, DotMatrixCase{12, 15, 1.0},
                                           DotMatrixCase{10, 0, 0}));
