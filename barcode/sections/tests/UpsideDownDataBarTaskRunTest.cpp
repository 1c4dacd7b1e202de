// DataBar symbols lying upside down read only from their far end. Their
// attempts read forward first and gave the reversed reading half the rows:
// a blurred Omnidirectional symbol got too few rows to finish, or read
// forward into another text; a long Expanded symbol a few degrees off
// horizontal needs rows all along it, as each crosses only part of it. The
// zone's rows already score both directions; the better one now goes first.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, UpsideDownDataBarReadsFromItsFarEnd)
{
    struct Case {
        int zintType;
        const char* data;
        const char* zint;
        const char* steps;
        int border;
        const char* text;
    };
    const Case cases[] = {
        {29, "2664737828830", "--scale=1 --rotate=270", " -background white -rotate -3 -blur 0x1", 4,
         "26647378288302"},
        {29, "0596123306697", "--scale=1.5 --rotate=270", " -background white -rotate 2 -blur 0x1", 0,
         "05961233066971"},
        {31, "[01]07521748885153[3103]904584[17]990511", "--scale=1 --rotate=270", " -background white -rotate 3", 0,
         "0107521748885153310390458417990511"},
        {31, "[01]00329587870104[11]580707[3202]205180[3103]917849[10]PYTSU4CKWT", "--scale=1 --rotate=180",
         " -background white -rotate -3", 0, "0100329587870104115807073202205180310391784910PYTSU4CKWT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zintType) + " " + c.data + " " + c.zint + c.steps);
        EXPECT_EQ(std::vector<std::string>{c.text}, ReadBorderedPage(c.zintType, c.data, c.zint, c.steps, c.border));
    }
}

}  // namespace
