/*
 * Checks how Data Matrix zones are built from line segments. The first test sends a rendered
 * symbol through the whole line-location pass and compares the resulting zones with the known
 * corners. The second skips that pass and hands chosen seed and partner lines straight to
 * IsDataMatrix, to see that unsuitable pairs yield no zone and that the seed's mark is cleared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "falvex/BarcodeFormats.h"
#include "localization/KJQBarcodeZoneLineLocator.h"
#include "localization/LineGroupLocators.h"
#include "localization/tests/LineScene.h"
#include "scanlocators/KJQDMLineLocator.h"
#include "testsupport/SymbolPage.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using linescene::LineScene;

namespace {

std::vector<VTRef<KJQ_CodeArea>> LocateLines(LineScene& scene)
{
    std::vector<VTRef<KJQ_CodeArea>> zones;
    KJQBarcodeZoneLineLocator locator(scene.get());
    locator.IterateLinesToAssembleCode(zones, BF_DATAMATRIX, false);
    return zones;
}

float Gap(const VTPoint_<int>& a, const cv::Point2f& b)
{
    return std::hypot(static_cast<float>(a.x) - b.x, static_cast<float>(a.y) - b.y);
}

}  // namespace

TEST(DMLineLocator, DataMatrixSymbolsGiveAParallelogramOnTheirCorners)
{
    for (int turns : {0, 1}) {
        SCOPED_TRACE(turns);
        symboltools::SymbolPageRequest request;
        request.tool = "dmtxwrite";
        request.data = "DATAMATRIX THROUGH THE LINE LOCATOR";
        request.moduleSize = 6;
        request.pageWidth = 400;
        request.pageHeight = 400;
        request.left = 90;
        request.top = 90;
        request.turns = turns;
        const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
        ASSERT_FALSE(page.page.empty()) << "dmtxwrite or ImageMagick failed";
        LineScene scene(symboltools::binarize(page.page));
        const std::vector<VTRef<KJQ_CodeArea>> zones = LocateLines(scene);
        int matching = 0;
        for (const VTRef<KJQ_CodeArea>& zone : zones) {
            if (!(zone->formatContainer.locatedType & LBF_DATAMATRIX))
                continue;
            // Counts vertex and corner pairs at most one module apart. The symbol's corners lie
            // many modules from each other, so a vertex can match only one of them, and 4 means
            // that every vertex sits on a corner, in whatever order.
            int near = 0;
            for (int i = 0; i < 4; ++i)
                for (const cv::Point2f& corner : page.corners)
                    near += Gap(zone->GetVertex(i), corner) <= page.moduleSize ? 1 : 0;
            matching += near == 4 ? 1 : 0;
            EXPECT_EQ(zone->locationMode, 8);
        }
        // Zones of other formats or shapes may turn up as well, but a second zone on the same
        // corners fails the test.
        EXPECT_EQ(matching, 1) << zones.size() << " zones";
    }
}

TEST(DMLineLocator, RejectsShortSeedsMissingPartnersAndMirroredL)
{
    // Seed 0 runs up the left side of an L whose foot (line 1, 2 or 3)
    // starts at the seed's start.
    LineScene scene(300, 300,
                    {linescene::Hand(100, 200, 100, 100), linescene::Hand(100, 200, 200, 200),
                     linescene::Hand(100, 200, 0, 200), linescene::Hand(100, 120, 100, 100)});
    struct Case {
        const char* name;
        int seed;
        int partner;
    };
    const Case cases[] = {
        {"the L opens to the seed's right", 0, 1},
        {"no line at either end", 0, -1},
        {"a seed under 30 pixels", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One mark byte per scene line, indexed by line id. The bit starts set so that the check
        // below can see the rejection clear it; the locator works on this buffer through a raw
        // pointer, so the vector has to outlive it.
        std::vector<unsigned char> marks(scene.lines().size(), LINE_MARK_ALSO);
        KJQDMLineLocator locator(scene.get(), marks.data(), static_cast<int>(BF_DATAMATRIX));
        // Only the first entry is filled in; the second keeps its defaults, which stand for no
        // line. With partner -1 the touch flags are still true, so the id alone must tell that the
        // line is missing.
        NearbyLinePropety nearby[2];
        nearby[0].lineId = c.partner;
        nearby[0].startTouches = true;
        nearby[0].exactTouch = true;
        std::vector<VTRef<KJQ_CodeArea>> zones;
        EXPECT_FALSE(locator.IsDataMatrix(zones, nearby, c.seed));
        EXPECT_TRUE(zones.empty());
        EXPECT_EQ(marks[static_cast<std::size_t>(c.seed)] & LINE_MARK_ALSO, 0);
    }
    // The same L opening to the left passes the side test and is then
    // rejected by its empty inside.
    std::vector<unsigned char> marks(scene.lines().size(), 0);
    KJQDMLineLocator locator(scene.get(), marks.data(), static_cast<int>(BF_DATAMATRIX));
    NearbyLinePropety nearby[2];
    nearby[0].lineId = 2;
    nearby[0].startTouches = true;
    nearby[0].exactTouch = true;
    std::vector<VTRef<KJQ_CodeArea>> zones;
    EXPECT_FALSE(locator.IsDataMatrix(zones, nearby, 0));
    EXPECT_TRUE(zones.empty());
}
