#include <gtest/gtest.h>

#include <vector>

#include "ManualBlocks.h"

namespace {

using namespace locator_test;

std::vector<int> PositionIds(const AssembledContourGroupInfo& group)
{
    std::vector<int> ids;
    for (const IdAndDistanceAndDirection& p : group.positions)
        ids.push_back(p.id);
    return ids;
}

TEST(ZoneContourLocator, GrowsAcrossEvenlySpacedBarsBothWays)
{
    ManualBlocks page;
    // Vertical bars 40 long every 8 px; the seed is the middle one.
    std::vector<int> ids;
    for (int i = 0; i < 9; ++i)
        ids.push_back(page.Add(MakeBar(100.0f + 8 * i, 100.0f, 40, 3, 90)));
    page.Add(MakeBar(100.0f + 8 * 4, 200.0f, 40, 3, 90));  // below the code: not in its strip
    page.Index();
    const AssembledContourGroupInfo group = page.Grow(4);

    EXPECT_EQ(group.blockIds, ids) << "in order across the code";
    EXPECT_EQ(group.positions.size(), 9u);
    EXPECT_FALSE(group.hasPdf417EndBlock);
    // Distances from the seed's long side: mirrored bars lie 16k apart.
    std::vector<float> distance(9, 0.0f);
    for (const IdAndDistanceAndDirection& p : group.positions)
        distance[static_cast<std::size_t>(p.id)] = p.distance;
    for (int k = 1; k <= 4; ++k)
        EXPECT_NEAR(std::fabs(distance[4 + k] - distance[4 - k]), 16.0f * k, 0.01f) << k;
    EXPECT_LT(distance[0] * distance[8], 0.0f) << "the two sides have opposite signs";
    for (int id : ids)
        EXPECT_EQ(page.used[static_cast<std::size_t>(id)], 2) << id;
    EXPECT_EQ(page.used[9], 0);

    // A second seed in the same flags finds nothing new.
    const AssembledContourGroupInfo again = page.Grow(0);
    EXPECT_EQ(again.blockIds, std::vector<int>{0});
}

TEST(ZoneContourLocator, RefusesSeedsAtLeast128TimesLongerThanWide)
{
    for (const int length : {128, 127}) {
        ManualBlocks page(600, 300);
        page.Add(MakeBar(200.0f, 150.0f, length, 1, 90));
        page.Add(MakeBar(202.0f, 150.0f, length, 1, 90));
        page.Index();
        const AssembledContourGroupInfo group = page.Grow(0);
        EXPECT_EQ(group.blockIds.empty(), length == 128) << length;
        EXPECT_EQ(page.used[0], length == 128 ? 0 : 2) << length;
    }
}

TEST(ZoneContourLocator, ShortBarsGetTheWiderAngleTolerance)
{
    struct Case {
        int length;
        int tilt;  // degrees off the seed's direction
        bool taken;
    } const cases[] = {
        {6, 14, true},
        {6, 17, false},
        {12, 7, true},
        {12, 14, false},
    };
    for (const Case& c : cases) {
        ManualBlocks page;
        page.Add(MakeBar(100.0f, 100.0f, c.length, 3, 90));
        CodeConnBlock tilted = MakeBar(104.0f, 100.0f, c.length, 3, 90);
        tilted.angle = c.tilt;  // the code direction, 0 for an upright bar
        page.Add(tilted);
        page.Index();
        const AssembledContourGroupInfo group = page.Grow(0);
        EXPECT_EQ(group.blockIds.size() == 2, c.taken) << c.length << " px at " << c.tilt;
    }
}

TEST(ZoneContourLocator, FarNeighboursAreCutUnlessAnEndBlockTakesPart)
{
    // A wide PDF417 end block whose boundary (c1-c2) faces right, then two
    // bars 5 and 38 px from it: 33 px apart, over half the bar length (30).
    for (const bool farIsEnd : {false, true}) {
        ManualBlocks page;
        const int seed = page.Add(MakeEndBlock(90.0f, 100.0f, 60, 20, 90, 1));
        page.Add(MakeBar(105.0f, 100.0f, 60, 4, 90));
        const int far = page.Add(farIsEnd ? MakeEndBlock(138.0f, 100.0f, 60, 4, 90, 1)
                                          : MakeBar(138.0f, 100.0f, 60, 4, 90));
        page.Index();
        const AssembledContourGroupInfo group = page.Grow(seed);
        ASSERT_EQ(group.mainLine.startPoint.x, 100);
        EXPECT_TRUE(group.hasPdf417EndBlock);
        if (farIsEnd) {
            EXPECT_EQ(PositionIds(group), (std::vector<int>{0, 1, 2}));
            EXPECT_EQ(page.used[static_cast<std::size_t>(far)], 2);
        } else {
            EXPECT_EQ(PositionIds(group), (std::vector<int>{0, 1}));
            EXPECT_EQ(page.used[static_cast<std::size_t>(far)], 0) << "cut off";
            EXPECT_EQ(group.blockIds.size(), 3u) << "cut blocks keep their ids";
        }
    }
}

TEST(ZoneContourLocator, PresetAngleFlipsTheSeedDirection)
{
    // Bars along 15/195 degrees; the neighbour lies 10 px towards -75.
    auto build = [](ManualBlocks& page) {
        page.Add(MakeBar(200.0f, 150.0f, 40, 4, 195));
        const VTPoint_<int> next = Offset(VTPoint_<float>(200, 150), -75, 10);
        page.Add(MakeBar(static_cast<float>(next.x), static_cast<float>(next.y), 40, 4, 195));
        page.Index();
    };
    ManualBlocks preset;
    build(preset);
    const AssembledContourGroupInfo flipped = preset.Grow(0, 10);
    EXPECT_NEAR(flipped.mainLine.CalcAngle(), 195, 1);
    // Direction 15 searches side 0 at -75: the neighbour goes to the back.
    EXPECT_EQ(flipped.blockIds, (std::vector<int>{0, 1}));

    ManualBlocks plain;
    build(plain);
    const AssembledContourGroupInfo kept = plain.Grow(0);
    // Direction 195 searches side 0 at 105: the neighbour is found on side 1.
    EXPECT_EQ(kept.blockIds, (std::vector<int>{1, 0}));
}

TEST(ZoneContourLocator, ABarTurnedFromTheDirectionEndsTheSide)
{
    for (const bool turned : {false, true}) {
        ManualBlocks page;
        page.Add(MakeBar(100.0f, 100.0f, 6, 3, 90));
        // The middle bar leans 1 px over its 6 px (about 9.5 degrees).
        CodeConnBlock middle = MakeBar(105.0f, 100.0f, 6, 3, 90);
        if (turned) {
            middle.vertices[2].x += 1;
            middle.vertices[3].x += 1;
        }
        page.Add(middle);
        page.Add(MakeBar(110.0f, 100.0f, 6, 3, 90));
        page.Index();
        const AssembledContourGroupInfo group = page.Grow(0);
        EXPECT_EQ(group.blockIds.size(), turned ? 2u : 3u) << (turned ? "turned" : "upright");
    }
}

}  // namespace
