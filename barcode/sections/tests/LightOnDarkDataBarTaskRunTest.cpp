// DataBar Stacked symbols printed light on dark. Read with bars and spaces
// exchanged, and so backwards, such a symbol is a valid DataBar in every
// element and finder: the mod-79 check passing by luck gave another number.
// Only the ground around the rows, dark instead of light, tells that reading
// false. The symbols printed dark on light still read.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, LightOnDarkDataBarStackedGivesNoWrongText)
{
    struct Case {
        int zintType;
        const char* data;
        const char* text;
    };
    const Case cases[] = {
        {79, "3216463303268", "32164633032681"},  // Stacked
        {80, "1054813671471", "10548136714714"},  // Stacked Omnidirectional
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::vector<std::string>{c.text}, ReadMadePage(c.zintType, c.data, "BF_GS1_DATABAR", "--scale=1", ""))
            << c.zintType;
        for (const char* steps : {" -negate", " -negate -rotate 180", " -negate -flop"})
            for (const std::string& read : ReadMadePage(c.zintType, c.data, "BF_GS1_DATABAR", "--scale=1", steps))
                EXPECT_EQ(c.text, read) << c.zintType << steps;
    }
}

}  // namespace
