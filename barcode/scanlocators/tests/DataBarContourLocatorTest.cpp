#include <gtest/gtest.h>

// First: its bar maker names the contour image unqualified.
#include "localization/tests/ManualBlocks.h"

#include <algorithm>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "api/KJQModuleLoader.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTSpatialIndexOfPolygons.h"
#include "localization/tests/TurnedZintPage.h"
#include "scanlocators/KJQDataBarContourLocator.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

std::vector<cv::Point2f> Polygon(const KJQ_CodeArea& zone)
{
    std::vector<cv::Point2f> quad;
    for (int i = 0; i < 4; ++i)
        quad.emplace_back(static_cast<float>(zone.GetVertex(i).x), static_cast<float>(zone.GetVertex(i).y));
    return quad;
}

// Indexes the DataBar blocks the way the localisation section does before
// it calls the locator.
void IndexDataBarBlocks(veltrosan::VTContourImg& contours)
{
    VTRef<VTSpatialIndexOfPolygons>& index = contours.GetSpatialIndexOfPolygons();
    ASSERT_TRUE(index);
    index->ClearSpatialIndex();
    index->InsertBlocksToSpatialIndex(contours.GetDataBarConnBlockSet(), contours.GetContourInfoSet(),
                                      RPT_CENTRE_POINT, nullptr);
}

std::vector<VTRef<KJQ_CodeArea>> LocateThroughTable(veltrosan::VTContourImg& contours)
{
    KJQModuleLoader::m_Instance.Init();
    std::vector<VTRef<KJQ_CodeArea>> zones;
    KJQModuleLoader::m_Instance.KJQ_GetDataBarAreasByConnectBlock(zones,
                                                                  &contours);
    return zones;
}

}  // namespace

namespace {

// DataBar blocks placed by hand: bars of the given length across a page,
// indexed as the section indexes them.
struct Blocks {
    Blocks() : contours(MakeRef<VTMatrix>(400, 600, CV_8UC1, 0, true)) {}

    int Add(float cx, float cy, int length, double barAngle)
    {
        contours.GetDataBarConnBlockSet().push_back(locator_test::MakeBar(cx, cy, length, 4, barAngle));
        return static_cast<int>(contours.GetDataBarConnBlockSet().size()) - 1;
    }
    // A row of bars spaced pitch apart across their direction.
    void AddRow(float cx, float cy, int count, float pitch, int length, double barAngle)
    {
        const double a = (barAngle + 90) * M_PI / 180.0;
        for (int k = 0; k < count; ++k)
            Add(cx + static_cast<float>(k * pitch * std::cos(a)), cy + static_cast<float>(k * pitch * std::sin(a)),
                length, barAngle);
    }
    std::vector<VTRef<KJQ_CodeArea>> Locate()
    {
        IndexDataBarBlocks(contours);
        return LocateThroughTable(contours);
    }
    veltrosan::VTContourImg contours;
};

// How far p lies outside the zone (negative inside).
double Outside(const KJQ_CodeArea& zone, const cv::Point2f& p)
{
    return -cv::pointPolygonTest(Polygon(zone), p, true);
}

cv::Point2f Pt(const VTPoint_<int>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

}  // namespace

TEST(DataBarContourLocator, ChainsParallelBarsIntoOneZone)
{
    for (double barAngle : {90.0, 70.0, 0.0}) {
        SCOPED_TRACE(barAngle);
        Blocks page;
        page.AddRow(200, 200, 9, 10.0f, 60, barAngle);
        const std::vector<VTRef<KJQ_CodeArea>> zones = page.Locate();
        ASSERT_EQ(zones.size(), 1u);
        const KJQ_CodeArea& zone = *zones[0];
        EXPECT_EQ(zone.formatContainer.locatedType, LBF_GS1_DATABAR);
        EXPECT_EQ(zone.blockIds.size(), 9u);
        // Every bar's corners lie in the zone, and the zone hugs them.
        for (const CodeConnBlock& bar : page.contours.GetDataBarConnBlockSet())
            for (const VTPoint_<int>& corner : bar.vertices)
                EXPECT_LE(Outside(zone, Pt(corner)), 2.0) << corner.x << "," << corner.y;
        const double area = cv::contourArea(Polygon(zone));
        EXPECT_NEAR(area, 60.0 * (8 * 10 + 4), 0.2 * 60.0 * 84);
        EXPECT_EQ(zone.barAxis, 1);
        EXPECT_GT(zone.GetEdge(1).GetRealLength(), 50.0f);  // edges 1 and 3 run along the bars
    }
}

TEST(DataBarContourLocator, NeighbourLengthsOfExactlyTheLimitsAreNotTaken)
{
    struct Case {
        int neighbour;
        bool taken;
    };
    for (const Case c : {Case{40, false}, Case{41, true}, Case{59, true}, Case{60, false}}) {
        SCOPED_TRACE(c.neighbour);
        Blocks page;
        page.Add(200, 200, 50, 90);  // axis-aligned: the main line is exactly 50 long
        page.Add(210, 200, c.neighbour, 90);
        const std::vector<VTRef<KJQ_CodeArea>> zones = page.Locate();
        ASSERT_FALSE(zones.empty());
        EXPECT_EQ(zones.size(), c.taken ? 1u : 2u);
        EXPECT_EQ(zones[0]->blockIds.size(), c.taken ? 2u : 1u);
    }
}

TEST(DataBarContourLocator, BandWidthFollowsTheSeedLength)
{
    // Seeds of 10 and 100 search bands 5 and 30 wide: half of that either
    // side of the seed's middle, borders included.
    struct Case {
        int length;
        int offset;
        bool taken;
    };
    for (const Case c : {Case{10, 2, true}, Case{10, 3, false}, Case{100, 15, true}, Case{100, 17, false}}) {
        SCOPED_TRACE(testing::Message() << "seed " << c.length << ", offset " << c.offset);
        Blocks page;
        page.Add(200, 200, c.length, 90);
        page.Add(206, static_cast<float>(200 + c.offset), c.length, 90);
        const std::vector<VTRef<KJQ_CodeArea>> zones = page.Locate();
        ASSERT_FALSE(zones.empty());
        EXPECT_EQ(zones[0]->blockIds.size(), c.taken ? 2u : 1u);
    }
}

TEST(DataBarContourLocator, TurnedBlocksAreFollowedOnlyWhenReversed)
{
    // A middle bar listed the other way round (its main line reversed) keeps
    // the chain going; one turned by 30 degrees ends it.
    struct Case {
        double middleAngle;
        std::size_t members;
    };
    for (const Case c : {Case{270.0, 5u}, Case{120.0, 2u}}) {
        SCOPED_TRACE(c.middleAngle);
        Blocks page;
        // 40 apart: each search band (60 long) reaches the next bar only.
        page.Add(200, 200, 60, 90);
        page.Add(240, 200, 60, 90);
        page.Add(280, 200, 60, c.middleAngle);
        page.Add(320, 200, 60, 90);
        page.Add(360, 200, 60, 90);
        const std::vector<VTRef<KJQ_CodeArea>> zones = page.Locate();
        ASSERT_FALSE(zones.empty());
        EXPECT_EQ(zones[0]->blockIds.size(), c.members);
    }
}

TEST(DataBarContourLocator, LoneBlocksAndLargestZoneFirst)
{
    Blocks page;
    page.Add(100, 100, 40, 90);        // alone
    page.AddRow(300, 250, 6, 10.0f, 80, 90);
    const std::vector<VTRef<KJQ_CodeArea>> zones = page.Locate();
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones[0]->blockIds.size(), 6u);
    ASSERT_EQ(zones[1]->blockIds.size(), 1u);
    // The lone bar spans itself: its own two main sides bound it.
    for (const VTPoint_<int>& corner : page.contours.GetDataBarConnBlockSet()[0].vertices)
        EXPECT_LE(Outside(*zones[1], Pt(corner)), 2.0);
    EXPECT_NEAR(cv::contourArea(Polygon(*zones[1])), 40.0 * 4, 80.0);

    Blocks empty;
    EXPECT_TRUE(empty.Locate().empty());
}

TEST(DataBarContourLocator, StackedSymbolsFromTheContourAnalysis)
{
    // The contour analysis gives blocks for the stacked forms, whose
    // separator rows join the bars.
    struct Symbol {
        const char* name;
        const char* options;
        const char* data;
    };
    const Symbol symbols[] = {
        {"stacked omnidirectional", "-b 80 --notext", "0123456789012"},
        {"expanded stacked", "-b 81 --notext", "[01]98898765432106[3202]012345"},
    };
    for (const Symbol& symbol : symbols)
        for (double degrees : {0.0}) {
            SCOPED_TRACE(testing::Message() << symbol.name << " at " << degrees);
            const symboltools::SymbolPage page =
                locator_test::TurnedZintPage(symbol.options, symbol.data, 4, 900, 600, degrees, false);
            ASSERT_FALSE(page.page.empty()) << "zint or ImageMagick failed";
            veltrosan::VTContourImg contours(MakeRef<VTMatrix>(symboltools::binarize(page.page)));
            contours.SetOptionBarcodeFormat(BF_GS1_DATABAR);
            contours.ClassifyContours();
            const std::vector<CodeConnBlock> blocks = contours.GetDataBarConnBlockSet();
            if (blocks.empty()) {
                ADD_FAILURE() << "no DataBar blocks";
                continue;
            }
            IndexDataBarBlocks(contours);
            const std::vector<VTRef<KJQ_CodeArea>> zones = LocateThroughTable(contours);
            ASSERT_FALSE(zones.empty());
            const std::vector<cv::Point2f> truth(page.corners, page.corners + 4);
            for (const VTRef<KJQ_CodeArea>& zone : zones)
                for (int i = 0; i < 4; ++i)
                    EXPECT_GE(cv::pointPolygonTest(truth, Pt(zone->GetVertex(i)), true), -2.0 * page.moduleSize)
                        << "zone vertex " << i << " leaves the symbol";
            for (const CodeConnBlock& block : blocks)
                EXPECT_LE(Outside(*zones[0], Pt(block.center)), page.moduleSize) << "block centre outside";
        }
}
