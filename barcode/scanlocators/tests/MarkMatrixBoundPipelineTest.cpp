#include <gtest/gtest.h>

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
