/*
 * Checks the record that a bound search works on: edges, their confirmed states and scores, and a
 * search direction for each side. Built from a zone, the record passes reads and writes through to
 * it and keeps a copy of the starting edges; built from one line, it holds its own state and has
 * no zone. The tests write through one of the two and read through the other to pin down which
 * storage is used.
 */
#include <gtest/gtest.h>

#include "scanlocators/AreaBoundsInfo.h"

#include "BoundTestSupport.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

struct DirCase {
    VTPoint_<int> vertices[4];
    int expectedUp;  // the side that looks up
    SearchDirection dirs[4];
};

// Once the side that looks up is known, the others follow in turn: up, right, down, left from that
// index on. In the steep case edge 0 falls 40 rows over 20 columns and edge 3 spans only 20 rows
// over 40, so edge 3 looks up.
TEST(AreaBoundsInfo, SearchDirectionsFollowTheFlatterEdgeAtTheTopVertex)
{
    const DirCase cases[] = {
        {{{10, 10}, {50, 10}, {50, 50}, {10, 50}}, 0, {SD_UP, SD_RIGHT, SD_DOWN, SD_LEFT}},
        {{{50, 10}, {50, 50}, {10, 50}, {10, 10}}, 3, {SD_RIGHT, SD_DOWN, SD_LEFT, SD_UP}},
        // Turned a little clockwise: the top vertex is P0, edge 0 is flatter.
        {{{20, 10}, {60, 18}, {52, 58}, {12, 50}}, 0, {SD_UP, SD_RIGHT, SD_DOWN, SD_LEFT}},
        // Turned a little the other way: the top vertex is P1, edge 0 is flatter.
        {{{10, 18}, {50, 10}, {58, 50}, {18, 58}}, 0, {SD_UP, SD_RIGHT, SD_DOWN, SD_LEFT}},
        // Edge 0 leaves the top vertex steeply: edge 3 looks up.
        {{{30, 10}, {50, 50}, {10, 70}, {-10, 30}}, 3, {SD_RIGHT, SD_DOWN, SD_LEFT, SD_UP}},
        // Equal slopes on both sides keep edge t.
        {{{30, 10}, {60, 40}, {30, 70}, {0, 40}}, 0, {SD_UP, SD_RIGHT, SD_DOWN, SD_LEFT}},
    };
    for (const DirCase& c : cases) {
        auto zone = boundtest::zoneOn(100, 100, c.vertices);
        AreaBoundsInfo bounds(zone.get());
        EXPECT_EQ(bounds.CalcSearchDirs(), c.expectedUp) << c.vertices[0].x << "," << c.vertices[0].y;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(bounds.searchDirs[k], c.dirs[k]) << "side " << k;
    }
}

TEST(AreaBoundsInfo, ZoneRecordReadsAndWritesThroughTheZone)
{
    const VTPoint_<int> v[4] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    auto zone = boundtest::zoneOn(100, 100, v);
    zone->moduleSize = 3.5f;
    zone->locationMode = 16;
    zone->formatContainer.locatedType = LBF_DATAMATRIX;
    AreaBoundsInfo bounds(zone.get());
    EXPECT_FLOAT_EQ(bounds.GetCodeAreaMoudleSize(), 3.5f);
    EXPECT_EQ(bounds.GetLocalizationMode(), 16);
    EXPECT_EQ(bounds.GetCodeAreaLocatedFormat().locatedType, LBF_DATAMATRIX);
    EXPECT_EQ(bounds.initEdges[2].startPoint, (VTPoint_<int>(50, 50)));

    bounds.GetBdsConf()[1] = BCS_CONFIRMED;
    bounds.GetBdsConfScore()[1] = 190;
    EXPECT_EQ(zone->boundStates[1], 1);
    // The zone keeps the four states first and the scores behind them, so side 1 has its score at
    // 4 + 1.
    EXPECT_EQ(zone->boundStates[5], 190);
    bounds.GetEdges()[0].SetVertices(VTPoint_<int>(10, 12), VTPoint_<int>(50, 12));
    EXPECT_EQ(zone->GetEdge(0).startPoint.y, 12);
    // The edges as built stay behind.
    EXPECT_EQ(bounds.initEdges[0].startPoint.y, 10);
}

TEST(AreaBoundsInfo, OneLineRecordHasNoZone)
{
    VT_LineSegmentEnhanced line(VTPoint_<int>(5, 20), VTPoint_<int>(80, 22));
    AreaBoundsInfo bounds(line, SD_DOWN);
    EXPECT_EQ(bounds.codeArea, nullptr);
    // Without a zone the getters answer with fixed values: -1 for the module size, 0 for mode and
    // format.
    EXPECT_FLOAT_EQ(bounds.GetCodeAreaMoudleSize(), -1.0f);
    EXPECT_EQ(bounds.GetLocalizationMode(), 0);
    EXPECT_EQ(bounds.GetCodeAreaLocatedFormat().locatedType, 0);
    EXPECT_EQ(bounds.searchDirs[0], SD_DOWN);
    EXPECT_EQ(bounds.GetEdges()[0].endPoint, (VTPoint_<int>(80, 22)));
    EXPECT_EQ(bounds.initEdges[0].startPoint, (VTPoint_<int>(5, 20)));
    bounds.GetBdsConf()[0] = BCS_CONFIRMED;
    EXPECT_EQ(bounds.ownBdsConf[0], 1);

    // A reset replaces the line and the direction and also clears the confirmed state set above.
    bounds.Reset(VT_LineSegmentEnhanced(VTPoint_<int>(1, 1), VTPoint_<int>(1, 30)), SD_LEFT);
    EXPECT_EQ(bounds.ownBdsConf[0], 0);
    EXPECT_EQ(bounds.searchDirs[0], SD_LEFT);
    EXPECT_EQ(bounds.GetEdges()[0].endPoint, (VTPoint_<int>(1, 30)));
}

TEST(AreaBoundsInfo, ValidQRPatternsAreThoseWithAConfidence)
{
    const VTPoint_<int> v[4] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    auto zone = boundtest::zoneOn(100, 100, v);
    EXPECT_EQ(zone->GetValidQRPatternNumber(), 0);
    // A score of 0 already makes a pattern valid, so entries 0 and 2 both count.
    zone->qrFinderPatterns[0].score = 0;
    zone->qrFinderPatterns[2].score = 80;
    EXPECT_EQ(zone->GetValidQRPatternNumber(), 2);
}

}  // namespace
