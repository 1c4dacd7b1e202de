// Code 39 symbols of 1.2 to 1.5 px modules on a page with a few lines of text
// beside them, read end to end by a task open to every linear format. Width
// vectors of such a symbol hold patterns of other formats inside its bars; a
// Code 11 start found a few bars into the code once passed for the code's
// end and gave a wrong Code 11 text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, SmallCode39BesideTextReadsNoOtherFormat)
{
    const struct {
        const char* data;
        const char* resize;  // of 10 px modules
        const char* condition;
    } cases[] = {
        {"K1T 42", "12%", ""},
        {"K1T 42", "12%", " -seed 7 -attenuate 0.5 +noise Gaussian"},
        {"K1T 42", "12%", " -quality 30 jpg:- | convert jpg:-"},
        {"AB-12 X", "13%", " -seed 7 -attenuate 0.5 +noise Gaussian"},
        {"4711-B", "15%", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " resized " + c.resize + c.condition);
        const std::string textBeside = TextBeside() + c.condition;
        EXPECT_EQ(std::vector<std::string>{c.data},
                  ReadMadePage(8, c.data, "BF_ONED", "--scale 5 --notext", textBeside,
                               std::string(" -filter Triangle -resize ") + c.resize));
    }
}

}  // namespace
