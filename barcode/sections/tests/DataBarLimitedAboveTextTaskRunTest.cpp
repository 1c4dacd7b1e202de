// DataBar Limited symbols of small numbers at two pixels a module, with
// zint's human-readable text a few pixels under the bars. Their characters
// are mostly one-module elements; the bound search's move along the bars
// reached into the row of digits, and the bars with the digits looked like
// texture, so the zone was dropped although the bars alone were linear.
// Default settings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, DataBarLimitedAboveItsTextReads)
{
    struct Case {
        const char* data;
        const char* text;
        const char* options;
        const char* steps;
        int border;
    };
    const Case cases[] = {
        {"0000000000000", "00000000000000", "--height=10", "", 0},
        {"0000000000001", "00000000000017", "--height=12", "", 3},
        {"0000000001000", "00000000010009", "--height=10", "", 8},
        {"0000000000000", "00000000000000", "--height=10", " -rotate 90", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " " + c.options + c.steps + " border " + std::to_string(c.border));
        EXPECT_EQ(std::vector<std::string>{c.text},
                  ReadBorderedPage(30, c.data, std::string("--scale=1 ") + c.options, c.steps, c.border));
    }
}

}  // namespace
