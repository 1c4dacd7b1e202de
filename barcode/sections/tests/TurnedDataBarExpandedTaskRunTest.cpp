// DataBar Expanded Stacked symbols read end to end. The doubtful characters
// of a turned one were read in up to sixteen combinations, the first to pass
// the symbol's mod-211 check winning: one passed by luck and gave a wrong
// text. The upright symbol still reads.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, TurnedDataBarExpandedGivesNoWrongText)
{
    const std::string data = "[01]32773817128982[17]320613[10]F2NVI02X18";
    const std::string text = "01327738171289821732061310F2NVI02X18";
    const std::string zint = "--gs1 --cols=6 --scale=1.5";
    EXPECT_EQ(std::vector<std::string>{text}, ReadMadePage(81, data, "BF_GS1_DATABAR", zint, ""));
    for (const std::string& read : ReadMadePage(81, data, "BF_GS1_DATABAR", zint, " -background white -rotate 45"))
        EXPECT_EQ(text, read);
}

}  // namespace
