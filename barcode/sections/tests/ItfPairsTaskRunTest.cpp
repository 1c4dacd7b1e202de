// ITF and ITF-14 symbols seen in strong perspective. The rows assembled for
// them can hold a space digit with no bar digit before it; taken as a digit
// of its own it lengthened the text (a clean eight-digit symbol read as ten
// digits, its widths still those of the eight) or, with the check digit
// passing by luck, changed it. ITF digits come in pairs, so such a reading
// is no text; the true pairs still read.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class ItfPairsRun : public MadePageTaskRun {};

TEST_F(ItfPairsRun, PerspectiveSymbolsReadTheirOwnPairs)
{
    struct Case {
        int zintType;
        const char* scale;
        const char* data;
        const char* text;
        const char* corners;  // where the bordered symbol's corners go
    };
    const Case cases[] = {
        {3, "1.5", "71690452", "71690452", "0,0 24,6 303,0 243,12 303,210 282,173 0,210 43,208"},
        {89, "2.5", "0583310530260", "05833105302602", "0,0 5,48 885,0 852,25 885,360 775,305 0,360 98,322"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(std::vector<std::string>{c.text}, ReadPerspectivePage(c.zintType, c.scale, c.data, c.corners));
    }
}

}  // namespace
