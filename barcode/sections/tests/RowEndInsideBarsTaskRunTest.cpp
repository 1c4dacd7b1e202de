// Code 39 symbols with a check character in strong perspective. A zone that
// follows the slanted bars at one end cuts the code short at the other, and
// its rows end amid the bars: a stop pattern found there with a bar beside
// it and then the row's end, inside the quiet reach, read a prefix of the
// text as the whole (its last character passing for the check, one time in
// 43). Such a row shows no end of the code; the whole symbol still reads.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class RowEndInsideBarsRun : public MadePageTaskRun {};

TEST_F(RowEndInsideBarsRun, PerspectiveCode39ReadsWhole)
{
    struct Case {
        const char* data;
        const char* text;     // with its check character
        const char* corners;  // where the bordered symbol's corners go
    };
    const Case cases[] = {
        {"8NTH76NE8MH", "8NTH76NE8MH2", "0,0 120,50 603,0 540,30 603,210 570,160 0,210 30,185"},
        {"8NTH76NE8MH", "8NTH76NE8MH2", "0,0 90,40 603,0 560,20 603,210 590,170 0,210 20,200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " " + c.corners);
        EXPECT_EQ(std::vector<std::string>{c.text},
                  ReadZintPage(8, c.data, "--scale=1.5 --notext --vers=1",
                               std::string(" -bordercolor white -border 30 -virtual-pixel white -distort Perspective '") +
                                   c.corners + "'"));
    }
}

}  // namespace
