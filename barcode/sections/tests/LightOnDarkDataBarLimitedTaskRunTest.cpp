// DataBar Limited symbols printed light on dark. Read one element early, or
// mirrored, such a symbol matched every character's span and the mod-89
// check passed by luck, giving another number. Only the guards tell those
// readings false: the left one's bar alone before the first character, the
// right one's space and bar both after the last, light ground beyond.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, LightOnDarkDataBarLimitedGivesNoWrongText)
{
    struct Case {
        const char* data;
        const char* text;
        const char* scale;
    };
    const Case cases[] = {
        {"1110234657420", "11102346574200", "--scale=1"},
        {"1061261299374", "10612612993747", "--scale=2"},
        {"1061261299374", "10612612993747", "--scale=3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::vector<std::string>{c.text}, ReadMadePage(30, c.data, "BF_GS1_DATABAR", c.scale, ""))
            << c.data << c.scale;
        for (const char* steps : {" -negate", " -negate -rotate 180", " -negate -flop"})
            for (const std::string& read : ReadMadePage(30, c.data, "BF_GS1_DATABAR", c.scale, steps))
                EXPECT_EQ(c.text, read) << c.data << c.scale << steps;
    }
}

}  // namespace
