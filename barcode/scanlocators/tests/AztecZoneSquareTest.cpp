#include <algorithm>

#include <gtest/gtest.h>

#include "classification/AztecLocationPattern.h"
#include "scanlocators/AztecZoneSquare.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

struct Case {
    const char* name;
    VTPoint_<int> zone[4];
    float centre[2];
    int state;
    bool squared;
    VTPoint_<int> expected[4];  // when squared
    VTPoint_<int> eye[4];       // the located bull's-eye square, unset when all 0
};

// A 200 x 160 image, zones of 2-pixel modules.
const Case kCases[] = {
    // Stopped short on the right and top while running into the bottom
    // border: the sides move out to the left's distance from the centre, the
    // bottom one stays on the border.
    {"cut short at the border", {{40, 50}, {150, 50}, {150, 159}, {40, 159}}, {100, 100}, AZTEC_FULL_RANGE, true,
     {{40, 40}, {160, 40}, {160, 159}, {40, 159}}, {}},
    // The same turned by a quarter: the vertex order and direction stay.
    {"vertex order kept", {{150, 50}, {150, 159}, {40, 159}, {40, 50}}, {100, 100}, AZTEC_COMPACT, true,
     {{160, 40}, {160, 159}, {40, 159}, {40, 40}}, {}},
    // A perspective view puts the bull's eye off the zone's centre, with
    // every side on the symbol's edge: the zone is right as it is.
    {"clear of the border", {{40, 30}, {150, 40}, {160, 130}, {30, 140}}, {110, 90}, AZTEC_FULL_RANGE, false, {}, {}},
    // The same with the bull's eye's square (7 modules each way): every side
    // lies well past the least symbol round it.
    {"clear of the bull's eye", {{40, 30}, {150, 40}, {160, 130}, {30, 140}}, {110, 90}, AZTEC_FULL_RANGE, false, {},
     {{96, 76}, {124, 76}, {124, 104}, {96, 104}}},
    // Inside the image, the bottom side stopped a module past the bull's
    // eye, where no symbol ends: it moves out with the others.
    {"stopped on the bull's eye", {{60, 40}, {140, 40}, {140, 96}, {60, 96}}, {100, 80}, AZTEC_FULL_RANGE, true,
     {{60, 40}, {140, 40}, {140, 120}, {60, 120}}, {{86, 66}, {114, 66}, {114, 94}, {86, 94}}},
    {"compact, stopped on the bull's eye", {{140, 40}, {140, 96}, {60, 96}, {60, 40}}, {100, 80}, AZTEC_COMPACT, true,
     {{140, 40}, {140, 120}, {60, 120}, {60, 40}}, {{114, 66}, {114, 94}, {86, 94}, {86, 66}}},
    // Inside the image, the top side stopped on a light row three modules
    // into the layers: it lies nearer the centre than the bottom one, though
    // as long, and moves out to it.
    {"stopped on a light row", {{60, 46}, {140, 46}, {140, 120}, {60, 120}}, {100, 80}, AZTEC_COMPACT, true,
     {{60, 40}, {140, 40}, {140, 120}, {60, 120}}, {{90, 70}, {110, 70}, {110, 90}, {90, 90}}},
    // The side nearer the centre by as much but shorter is the far side of
    // a tilted view.
    {"far side of a tilted view", {{66, 46}, {134, 46}, {140, 120}, {60, 120}}, {100, 80}, AZTEC_COMPACT, false, {},
     {{90, 70}, {110, 70}, {110, 90}, {90, 90}}},
    {"no bull's eye", {{40, 50}, {150, 50}, {150, 159}, {40, 159}}, {100, 100}, AZTEC_NONE, false, {}, {}},
};

}  // namespace

TEST(AztecZoneSquare, SidesCutShortMoveOutRoundTheBullEye)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        KJQ_CodeArea zone(200, 160);
        zone.SetVertices(c.zone);
        zone.moduleSize = 2.0f;
        zone.aztecState = c.state;
        zone.aztecCentre[0] = c.centre[0];
        zone.aztecCentre[1] = c.centre[1];
        std::copy(c.eye, c.eye + 4, zone.aztecCorners);
        EXPECT_EQ(SquareAztecZoneOnBullEye(zone, 200, 160), c.squared);
        VTPoint_<int> after[4];
        zone.GetVertices(after, 4);
        for (int k = 0; k < 4; ++k) {
            // Points are packed: gtest binds by reference, so compare copies.
            const VTPoint_<int> want = c.squared ? c.expected[k] : c.zone[k];
            const int x = after[k].x, y = after[k].y, wantX = want.x, wantY = want.y;
            EXPECT_EQ(x, wantX) << "vertex " << k;
            EXPECT_EQ(y, wantY) << "vertex " << k;
        }
    }
}
