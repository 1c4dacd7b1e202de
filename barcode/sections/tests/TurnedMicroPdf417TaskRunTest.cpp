// One-column MicroPDF417 symbols turned on the page, read end to end. The
// line locator takes a zone for a MicroPDF417 when its equal columns cover
// enough of the span between the outer bar edges; the one data column of
// such a symbol is 17 of its 38 modules, so against the share more columns
// must reach it passed upright and failed on the pixel or two a turned
// symbol's span grows by. The zone then split at the data column, and its
// half with one row address column read nothing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, TurnedOneColumnMicroPdf417Reads)
{
    const struct {
        const char* data;
        const char* zint;
        const char* steps;
    } cases[] = {
        {"Q2Q", "--cols=1 --scale=2.5", " -background white -rotate 135"},
        {"Q2Q", "--cols=1 --scale=2.5", " -background white -rotate 225"},
        {"Q2Q", "--cols=1 --scale=2.5", " -background white -rotate 315"},
        {"1GC", "--cols=1 --scale=2.5", " -background white -rotate 135"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.data) + c.steps);
        EXPECT_EQ(std::vector<std::string>{c.data}, ReadMadePage(84, c.data, "BF_MICRO_PDF417", c.zint, c.steps));
    }
}

}  // namespace
