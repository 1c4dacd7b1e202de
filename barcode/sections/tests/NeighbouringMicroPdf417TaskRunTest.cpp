// Two MicroPDF417 symbols side by side, eight to twelve modules apart, read
// by the lines mode alone: its line groups grow across so narrow a gap, so
// both symbols' edges made one group, whose zone spanned both or none.
// Parted at the blank band, each group frames its own symbol, and the bound
// detection's long steps, which again run on across the gap, are cut back
// at it. Under the default task the connected-block mode, first in the walk,
// frames each symbol too, but with no module known for a MicroPDF417 zone
// its bounds were never cut back: one symbol was read and the walk ended.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

struct Neighbours {
    int module;  // pixels
    int gap;     // modules between the two symbols
    int turn;    // degrees the page turns
    const char* data[2];
    bool byDefault;  // the default task reads both
};

const Neighbours kNeighbours[] = {
    {5, 12, 0, {"w0RnyEdsQGzbiZ6m", "JtULv47SBD2MSLHp"}, true},
    {5, 12, 0, {"G8YtQe0JN", "GHDHEsFZGyBf"}, true},
    {3, 8, 0, {"FRASzjuNAeSqBGj2cD8Sg5Wp6", "rDuTJVC2MY18"}, false},
    {3, 10, 0, {"ZeZE2cixMEsH2", "sWdhBVdFaSNogLpBRUwAjHonANe"}, false},
    {4, 12, 0, {"6zud9zFTUKjeguQMXKyuY", "pDkTYBoMk0tzGfJXPykJ8dPiN4un"}, true},
    {3, 12, 0, {"GCboLnnX7YBTn", "KfsjAdP"}, true},
    {4, 10, 0, {"2GtFuN9U5diab8oDL6xRGVafwegn", "CppCaLKUnijxFCdBcgQrwH3"}, true},
    {4, 8, 90, {"18m7T0yS", "DCZvF5KzX"}, true},
    {5, 10, 180, {"Zw7ptByXMzxeSDD0SfQBT9bDP", "GWDsbHcpFjUYRBwg6L"}, true},
};

class NeighbouringMicroPdf417 : public MadePageTaskRun {
protected:
    // Reads each pair of kNeighbours (only those read by default, if so
    // asked) with task and expects both texts.
    void ExpectBothRead(const char* task, bool onlyByDefault)
    {
        for (const Neighbours& c : kNeighbours) {
            if (onlyByDefault && !c.byDefault)
                continue;
            SCOPED_TRACE(std::to_string(c.module) + " px, gap " + std::to_string(c.gap) + ", turn " +
                         std::to_string(c.turn));
            const std::string options[2] = {"", ""};
            const std::string data[2] = {c.data[0], c.data[1]};
            std::vector<std::string> expected = {c.data[0], c.data[1]};
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(expected, ReadSideBySide(84, c.module, options, data, c.gap, 0, c.turn, task));
        }
    }
};

TEST_F(NeighbouringMicroPdf417, LinesModeReadsBoth)
{
    ExpectBothRead(R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_LINES"}]})", false);
}

TEST_F(NeighbouringMicroPdf417, DefaultTaskReadsBoth)
{
    ExpectBothRead(R"({"Name": "t"})", true);
}

}  // namespace
