// ITF symbols at two pixels a module, blurred by about half a module. The
// rows read from the start can lose step by two narrow elements, so that each
// of their pairs takes the widths of the last two elements before it, and
// still decode. Joined to the pairs read from the stop, they leave a gap of
// about one and a half modules that the result's tolerance closed: the text
// changed ("06894006" read "70244006") and, with no check digit, stood. Such
// a pair no longer fills the gap; the true pairs still read.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class OutOfStepItfRun : public MadePageTaskRun {};

TEST_F(OutOfStepItfRun, BlurredPairsReadInStep)
{
    struct Case {
        const char* data;
        const char* text;
        int border;
        const char* steps;  // after the border
    };
    const Case cases[] = {
        {"6894006", "06894006", 12, " -blur 0x1.16"},
        {"9928517", "09928517", 22, " -blur 0x1.04 -seed 1 -attenuate 0.2 +noise Gaussian"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        ExpectTextAloneOrNothing(ReadZintPage(3, c.data, "--scale=1 --notext",
                                              " -bordercolor white -border " + std::to_string(c.border) + c.steps),
                                 c.text, true);
    }
}

}  // namespace
