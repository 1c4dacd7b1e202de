// DataBar Expanded Stacked whose last row holds one pair under rows of three
// or four, upright, turned and tilted. The zones found first held the full
// rows alone, or the short row with only the first column of the rows above
// it; neither read. Tilted, the full rows may reach past the zone's edge
// into the band beside the short row: that symbol still reads. With an odd
// number of characters the last row of four columns is only a character
// short: a zone cutting through the full row's outer finder had its side
// put a character past the last row's finder, and lost the full row's last
// character.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, ExpandedStackedWithAShortLastRowReads)
{
    struct Case {
        const char* data;
        const char* zint;
        const char* steps;
        int border;
        const char* text;
    };
    const Case cases[] = {
        {"[01]06434820981234[17]950603[3202]848472[15]511204", "--cols=3 --scale=2", "", 2,
         "010643482098123417950603320284847215511204"},
        {"[01]06434820981234[17]950603[3202]848472[15]511204", "--cols=3 --scale=1 --rotate=270", "", 1,
         "010643482098123417950603320284847215511204"},
        {"[01]06434820981234[17]950603[3202]848472[15]511204", "--cols=3 --scale=1.5 --rotate=180", "", 0,
         "010643482098123417950603320284847215511204"},
        {"[01]06680991098015[17]690106[3103]555805[15]420926[21]MGP24F", "--cols=4 --scale=2 --rotate=90", "", 1,
         "01066809910980151769010631035558051542092621MGP24F"},
        {"[01]06680991098015[17]690106[3103]555805[15]420926[21]MGP24F", "--cols=4 --scale=1", "", 3,
         "01066809910980151769010631035558051542092621MGP24F"},
        {"[01]03268229381813[3202]804433[3103]401871[11]340104", "--cols=3 --scale=1.5",
         " -background white -rotate -3", 2, "01032682293818133202804433310340187111340104"},
        {"[01]03268229381813[3202]804433[3103]401871[11]340104", "--cols=3 --scale=1 --rotate=270",
         " -background white -rotate 2", 2, "01032682293818133202804433310340187111340104"},
        {"[01]08717678787592[3202]949570[3103]083926[11]470207[10]W9", "--cols=4 --scale=2", "", 0,
         "0108717678787592320294957031030839261147020710W9"},
        {"[01]08717678787592[3202]949570[3103]083926[11]470207[10]W9", "--cols=4 --scale=1.5",
         " -background white -rotate -3", 2, "0108717678787592320294957031030839261147020710W9"},
        {"[01]04862057986821[3103]828807[15]990320[21]X7", "--cols=4 --scale=1", "", 0,
         "010486205798682131038288071599032021X7"},
        {"[01]04862057986821[3103]828807[15]990320[21]X7", "--cols=4 --scale=1", "", 2,
         "010486205798682131038288071599032021X7"},
        {"[01]05150587706583[3202]948113[3103]114402[11]340327[10]W9", "--cols=4 --scale=1 --rotate=270",
         " -background white -rotate 2", 8, "0105150587706583320294811331031144021134032710W9"},
        {"[01]05150587706583[3202]948113[3103]114402[11]340327[10]W9", "--cols=4 --scale=2 --rotate=270",
         " -background white -rotate -3", 8, "0105150587706583320294811331031144021134032710W9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " " + c.zint + c.steps + " border " + std::to_string(c.border));
        EXPECT_EQ(std::vector<std::string>{c.text}, ReadBorderedPage(81, c.data, c.zint, c.steps, c.border));
    }
}

}  // namespace
