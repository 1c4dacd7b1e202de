// DataBar Stacked symbols turned half or three quarters round, their guards
// on the page's edge or a pixel from it. Every symbol row then ends on the
// line's end, which tells nothing of the ground beyond the guard, and a
// probe line along the separator, misread as a row of the lower half, was
// the only one to tell: its wide separator bar looked like dark ground, so
// the read was taken for one with bars and spaces exchanged and dropped.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, StackedDataBarOnThePageEdgeReadsTurned)
{
    struct Case {
        const char* data;
        const char* turn;
        int border;
        const char* text;
    };
    const Case cases[] = {
        {"2003364216880", "180", 0, "20033642168801"},
        {"2003364216880", "180", 1, "20033642168801"},
        {"2003364216880", "270", 0, "20033642168801"},
        {"2003364216880", "270", 1, "20033642168801"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " turned " + c.turn + " border " + std::to_string(c.border));
        EXPECT_EQ(std::vector<std::string>{c.text},
                  ReadBorderedPage(79, c.data, "--scale=3", std::string(" -rotate ") + c.turn, c.border));
    }
}

}  // namespace
