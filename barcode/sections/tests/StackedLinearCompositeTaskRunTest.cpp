// GS1 composites over a DataBar Expanded Stacked, clean, under the default
// template. The stacked linear part gives its corners mirrored against the
// other linear parts, and its first row lies inside the zone, so the
// component band was sought past the wrong side and never read.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, ComponentOverAnExpandedStackedReads)
{
    const struct {
        const char* component;
        const char* zint;
        const char* text;
    } cases[] = {
        {"[21]ABC123", "--mode=1 --primary=[01]03312345678903 --scale=2", "0103312345678903|21ABC123"},
        {"[21]ABC123", "--mode=2 --primary=[01]03312345678903 --scale=3 --rotate=180", "0103312345678903|21ABC123"},
        {"[10]LOT42[17]261231", "--mode=1 --primary=[01]04012345678901[10]AB12 --cols=1 --scale=2 --rotate=90",
         "010401234567890110AB12|10LOT42\x1d"
         "17261231"},
        {"[90]XYZ[91]12345678", "--mode=2 --primary=[01]09501101530003[3103]000123 --cols=3 --scale=2",
         "01095011015300033103000123|90XYZ\x1d"
         "9112345678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zint);
        EXPECT_EQ(std::vector<std::string>{c.text}, ReadBorderedPage(139, c.component, c.zint, "", 40));
    }
}

}  // namespace
