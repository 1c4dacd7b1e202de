// A DataBar Limited symbol turned upside down. Its characters were sought
// two elements late, the right guard taken for the last character's end:
// the spans matched and the mod-89 check passed by luck, giving another
// number. The upright symbol still reads.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, TurnedDataBarLimitedGivesNoWrongText)
{
    const std::string data = "1229534866628";
    const std::string text = "12295348666284";
    EXPECT_EQ(std::vector<std::string>{text}, ReadMadePage(30, data, "BF_GS1_DATABAR", "--scale=2", ""));
    for (const char* steps : {" -rotate 180", " -flop"})
        for (const std::string& read : ReadMadePage(30, data, "BF_GS1_DATABAR", "--scale=2", steps))
            EXPECT_EQ(text, read) << steps;
}

}  // namespace
