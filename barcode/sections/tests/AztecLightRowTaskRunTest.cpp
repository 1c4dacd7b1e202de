// A clean compact Aztec symbol whose fourth row from one side is nearly
// light: the zone's search stopped on that row, three modules inside the
// symbol, and the crop cut off the rows beyond it. Default settings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class AztecLightRowTaskRun : public MadePageTaskRun {
};

TEST_F(AztecLightRowTaskRun, RowsPastALightRowAreKept)
{
    // 27 x 27 modules; zint's rotation brings the light row to each side.
    const std::string data = "[01]09501101530003[90]63620558417186159819072[240]08191A6205101A7B49410988B[240]8085";
    const std::string text = "01095011015300039063620558417186159819072\x1d"
                             "24008191A6205101A7B49410988B\x1d"
                             "2408085";
    const char* const options[] = {
        "--scale=3", "--scale=5", "--scale=6", "--scale=5 --rotate=180", "--scale=4 --rotate=270",
        "--scale=3 --rotate=90",
    };
    for (const char* option : options) {
        SCOPED_TRACE(option);
        EXPECT_EQ(std::vector<std::string>{text},
                  ReadBorderedPage(92, data, std::string("--gs1 ") + option, "", 40));
    }
}

}  // namespace
