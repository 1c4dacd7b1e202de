// An attempt's row is skipped only when an earlier one gave no read on the
// very same input: any value the reading looks at tells two inputs apart.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "decode/FruitlessDeblurRows.h"

namespace {

using namespace veltrosan::kjq;

// Builds an equal value afresh at each call, so a case can edit its own copy while later calls
// still return the unedited input. The fields hold values that differ from what the cases below
// write into them.
DeblurRowInput SampleInput()
{
    DeblurRowInput input;
    // The third unit refers by index 0 to the ambiguous candidate below; the others carry -1
    // instead of an index.
    input.units = {{1, -1}, {2, -1}, {0, 0}, {3, -1}};
    DeblurResultCandidateUnit ambiguous(2, 3);
    ambiguous.groupCount = 2;
    ambiguous.groups[0].barSizes = {1, 2};
    ambiguous.groups[0].score = 4;
    ambiguous.groups[1].barSizes = {2, 1};
    ambiguous.groups[1].score = 9;
    input.candidates = {ambiguous};
    // Neighbouring bars share an edge, and the first left edge is +0.0 because the sign case below
    // turns it into -0.0.
    input.bars = {{1, 0, 0.0f, 3.5f}, {2, 1, 3.5f, 10.25f}, {3, 0, 10.25f, 20.0f}};
    input.wideNarrow = 0;
    input.direction = 1;
    input.target = 160;
    input.formatCount = 2;
    return input;
}

// One input is added, then each case changes one part of a fresh copy and expects a miss. Two
// cases fix how strict the comparison is: -0.0f == 0.0f holds in C++, so a plain float comparison
// would miss the sign change, and groups[5] counts although groupCount is 2.
TEST(FruitlessDeblurRows, HoldsOnlyTheInputsThatWereAdded)
{
    const struct {
        const char* name;
        std::function<void(DeblurRowInput&)> change;
    } cases[] = {
        {"a unit's count", [](DeblurRowInput& i) { i.units[1].barSize = 3; }},
        {"a unit's alternatives", [](DeblurRowInput& i) { i.units[0].candidateIndex = 0; }},
        {"one unit more", [](DeblurRowInput& i) { i.units.push_back({1, -1}); }},
        {"the alternatives' count", [](DeblurRowInput& i) { i.candidates[0].groupCount = 1; }},
        {"the alternatives' first segment", [](DeblurRowInput& i) { i.candidates[0].firstSegment = 1; }},
        {"the alternatives' last segment", [](DeblurRowInput& i) { i.candidates[0].lastSegment = 4; }},
        {"an alternative's counts", [](DeblurRowInput& i) { i.candidates[0].groups[1].barSizes = {3}; }},
        {"an alternative's score", [](DeblurRowInput& i) { i.candidates[0].groups[0].score = 5; }},
        {"an unused alternative", [](DeblurRowInput& i) { i.candidates[0].groups[5].barSizes = {1}; }},
        {"no alternatives", [](DeblurRowInput& i) { i.candidates.clear(); }},
        {"a bar's count", [](DeblurRowInput& i) { i.bars[2].barSize = 2; }},
        {"a bar's second count", [](DeblurRowInput& i) { i.bars[0].altBarSize = 2; }},
        {"a bar's left edge", [](DeblurRowInput& i) { i.bars[1].leftEdge = 3.75f; }},
        {"a bar's right edge", [](DeblurRowInput& i) { i.bars[1].rightEdge = 10.0f; }},
        {"a zero edge's sign", [](DeblurRowInput& i) { i.bars[0].leftEdge = -0.0f; }},
        {"one bar fewer", [](DeblurRowInput& i) { i.bars.pop_back(); }},
        {"two-width reading", [](DeblurRowInput& i) { i.wideNarrow = 1; }},
        {"the direction", [](DeblurRowInput& i) { i.direction = -1; }},
        {"the target format", [](DeblurRowInput& i) { i.target = 256; }},
        {"the format list's length", [](DeblurRowInput& i) { i.formatCount = 3; }},
    };
    FruitlessDeblurRows fruitless;
    EXPECT_FALSE(fruitless.Holds(SampleInput()));
    fruitless.Add(SampleInput());
    EXPECT_TRUE(fruitless.Holds(SampleInput()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeblurRowInput changed = SampleInput();
        c.change(changed);
        // Both argument orders are checked, since a comparison driven by the length of one side
        // could accept a list that is merely longer or shorter on the other.
        EXPECT_FALSE(SameDeblurRowInput(SampleInput(), changed));
        EXPECT_FALSE(SameDeblurRowInput(changed, SampleInput()));
        EXPECT_FALSE(fruitless.Holds(changed));
    }
}

}  // namespace
