/*
 * Builds a zone from a located type, a bar axis and the PDF417 pattern flags, constructs a
 * BoundInfo from it and checks which sides it plans to search. A table drives one test, and each
 * row also checks that the search starts with no side and no step chosen, both at -1.
 */
#include <gtest/gtest.h>

#include "sections/BoundInfo.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST(BoundInfo, BarredZonesSearchOnlyTheSidesAcrossTheirBars)
{
    struct Case {
        const char* name;
        int locatedType;
        int barAxis;
        bool start, stop;
        // The flags follow the bar axis alone, while a PDF417 pattern already found takes its side
        // off the list: with axis 1, a start pattern leaves only side 1 and both patterns leave
        // none.
        std::vector<int> sides;
        bool flags[4];
    };
    const Case cases[] = {
        {"QR only", LBF_QR_CODE, 1, false, false, {}, {false, false, false, false}},
        {"linear, bars along 1 and 3", LBF_ONED, 1, false, false, {1, 3}, {true, false, true, false}},
        {"linear, bars along 0 and 2", LBF_ONED, 2, false, false, {0, 2}, {false, true, false, true}},
        {"PDF417 with both patterns", LBF_PDF417, 1, true, true, {}, {true, false, true, false}},
        {"PDF417 with its start pattern", LBF_PDF417, 1, true, false, {1}, {true, false, true, false}},
        {"Micro PDF417 with its stop pattern", LBF_MICRO_PDF417, 1, false, true, {3}, {true, false, true, false}},
        {"DataBar, axis unknown", LBF_GS1_DATABAR, 0, false, false, {}, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KJQ_CodeArea zone(200, 100);
        zone.formatContainer.locatedType = c.locatedType;
        zone.barAxis = c.barAxis;
        zone.pdf417Info.hasStartPattern = c.start;
        zone.pdf417Info.hasStopPattern = c.stop;
        const BoundInfo info(zone);
        EXPECT_EQ(&zone, info.zone);
        EXPECT_EQ(c.sides, info.searchSides);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(c.flags[k], info.sideFlags[k]) << k;
        EXPECT_EQ(-1, info.currentSide);
        EXPECT_EQ(-1, info.currentStep);
    }
}

}  // namespace
