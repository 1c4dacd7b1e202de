// Linear symbols seen in strong perspective, the module narrowing along the
// rows. In a Code 39 Extended symbol a data character then fits the stop
// pattern; the light run after it is as narrow as the pattern's own
// elements and more bars follow, but the located zone ended there, so the
// run passed for a quiet zone and the reading stopped after six of its
// characters. The slanted ITF symbol's rows, on the other hand, clip a bar's
// corner just before the start guard, with the quiet zone beyond it: that
// must still read as the start.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class GuardAmidDataRun : public MadePageTaskRun {};

TEST_F(GuardAmidDataRun, PerspectiveSymbolsReadWhole)
{
    struct Case {
        int zintType;
        const char* data;
        const char* corners;  // where the bordered symbol's corners go
    };
    const Case cases[] = {
        {9, "`)aOGFXf", "0,0 76,3 603,0 567,24 603,210 512,192 0,210 19,208"},
        {3, "83283405947714542448", "0,0 132,1 627,0 563,19 627,210 509,203 0,210 14,183"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(std::vector<std::string>{c.data}, ReadPerspectivePage(c.zintType, "1.5", c.data, c.corners));
    }
}

}  // namespace
