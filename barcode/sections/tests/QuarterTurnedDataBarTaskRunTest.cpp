// DataBar symbols turned a quarter, their bars running across the page,
// read end to end under the default template. Two faults lost them. The
// connected-block locator turned a stacked symbol's straight end side a few
// degrees short of horizontal the long way round, so the side pointed away
// from the block and the zone missed the symbol. A statistics zone takes its
// bar axis from the linear classifier's first scan, which finds no bars in a
// stacked symbol either way; the guess stuck, and DataBar was scanned for
// along the bars only. Found across the other axis, the zone is renumbered,
// and the large-step search then put back the previous round's sides under
// the old numbering, leaving a zone with two corners on one point.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, QuarterTurnedDataBarSymbolsRead)
{
    struct Case {
        int zintType;
        const char* data;
        const char* zint;
        int border;
        const char* text;
    };
    const Case cases[] = {
        {79, "1620204450122", "--scale=2 --rotate=90", 10, "16202044501227"},
        {79, "0055580874428", "--scale=2 --rotate=90", 10, "00555808744286"},
        {79, "0055580874428", "--scale=2 --rotate=90", 2, "00555808744286"},
        {79, "4552492586772", "--scale=2.5 --rotate=270", 10, "45524925867720"},
        {80, "3049772649024", "--scale=1 --rotate=90", 10, "30497726490245"},
        {80, "8290907989440", "--scale=3 --rotate=90 --height=5 --heightperrow", 10, "82909079894401"},
        {81, "[240]8WUZVZG[21]5TZXIWU[10]EUJRE9I", "--scale=3 --rotate=270 --cols=2 --height=8 --heightperrow", 10,
         "2408WUZVZG\x1d" "215TZXIWU\x1d" "10EUJRE9I"},
        {29, "6424360665137", "--scale=1 --rotate=90 --height=5", 10, "64243606651377"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zintType) + " " + c.data + " " + c.zint + " border " + std::to_string(c.border));
        EXPECT_EQ(std::vector<std::string>{c.text}, ReadBorderedPage(c.zintType, c.data, c.zint, "", c.border));
    }
}

}  // namespace
