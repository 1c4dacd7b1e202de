// Symbols turned a quarter on a page taller than it is wide, read end to
// end. The direct scan finds their bars in its turned pass; a zone turned
// back once kept the turned image's size as the bounds of its vertices, so
// its far end was cut at the page's width: a wide PDF417 lost its stop
// columns and read nothing, and a Pharmacode, which has no start or stop
// pattern, read with its last bars dropped gave a smaller number.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, QuarterTurnedSymbolsReadToTheirFarEnd)
{
    const struct {
        int zintType;
        const char* data;
        const char* formatId;
        const char* zint;
    } cases[] = {
        {51, "131070", "BF_PHARMACODE_ONE_TRACK", "--scale=1"},
        {55, "Lot 4711 packed 2027-03-01", "BF_PDF417", "--cols=12 --scale=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.formatId) + " " + c.data);
        EXPECT_EQ(std::vector<std::string>{c.data}, ReadMadePage(c.zintType, c.data, c.formatId, c.zint, " -rotate 90"));
    }
}

}  // namespace
