// UPC-A and EAN-13 symbols printed light on a dark grey ground. Read as
// dark on light, one element off, the deblurred rows fit the digit
// patterns well enough for a few doubtful digits, and one of their
// combinations passed the check digit by luck, giving another number. The
// ground beyond the guards (as dark as the read's bars) tells such a
// reading false; the symbols printed dark on light still read.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, LightOnDarkGreyUpcGivesNoWrongText)
{
    struct Case {
        int zintType;
        const char* data;
        const char* formatId;
        const char* text;
        const char* options;
    };
    const Case cases[] = {
        {34, "73876388913", "BF_UPC_A", "738763889135", "--scale=2.5 --bg=C8C8C8"},
        {34, "36224464311", "BF_UPC_A", "362244643116", "--scale=1.5 --bg=C8C8C8"},
        {34, "36251557883", "BF_UPC_A", "362515578833", "--scale=2 --bg=C8C8C8"},
        {13, "940485181026", "BF_EAN_13", "9404851810268", "--scale=2.5 --bg=C8C8C8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " " + c.options);
        // The white border turns black; lifted to a dark grey it is ground
        // as dark as the symbol's own.
        ExpectNoOtherTextLightOnDark(c.zintType, c.data, c.formatId, std::string("--quietzones ") + c.options, c.text,
                                     {" -negate", " -negate +level 12%,100%", " -negate -flop +level 12%,100%"});
    }
}

}  // namespace
