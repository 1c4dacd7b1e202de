// Blurred symbols of other kinds leave coarse blocks that cut into fives of
// bars and spaces, each with two wider elements, and so read as short ITFs: a
// UPC-A as "83", a Code 93 "L" as "5558". Their two wide elements of a digit
// are of two sizes, where an ITF's wide elements are all about one width.
// Short ITFs, blurred and with small margins, still read.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class BlurredBlocksItfRun : public MadePageTaskRun {};

TEST_F(BlurredBlocksItfRun, OtherSymbolsReadNoItfAndShortItfsRead)
{
    struct Case {
        int zintType;
        const char* scale;
        const char* data;
        const char* text;  // the only text the page may read as
        bool reads;        // whether it must read at all
        int border;
        const char* blur;
    };
    const Case cases[] = {
        {34, "1", "43008936813", "430089368133", false, 30, "0x2.59"},
        {25, "1", "L", "L", true, 30, "0x1.11"},
        {3, "1", "49", "49", true, 4, "0x1.0"},
        {3, "1.5", "95", "95", true, 4, "0x1.5"},
        {3, "1.5", "0820", "0820", true, 4, "0x1.5"},
        {3, "3", "8047", "8047", true, 4, "0x1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " blur " + c.blur);
        ExpectTextAloneOrNothing(
            ReadZintPage(c.zintType, c.data, "--scale=" + std::string(c.scale) + " --notext",
                         " -bordercolor white -border " + std::to_string(c.border) + " -blur " + c.blur),
            c.text, c.reads);
    }
}

}  // namespace
