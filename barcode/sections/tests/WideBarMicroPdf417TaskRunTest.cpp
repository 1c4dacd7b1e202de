// Clean MicroPDF417 symbols of two columns and 14 rows at eight pixels a
// module, in every quarter turn, under the default template. Few of their
// edges run straight through all rows, so two edges a bar apart often enclose
// rows of other widths; a pixel limit on such bars read as many as four
// modules as no bar at all, and the line group was dropped as no code.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, TwoColumnMicroPdf417AtEightPixelsAModuleReads)
{
    const struct {
        const char* data;
        const char* zint;
    } cases[] = {
        {"x041BuTGQkQB3Q8", "--cols=2 --scale=4"},
        {"C6VpdYe3HDALE93oSeTfGq", "--cols=2 --scale=4"},
        {"x041BuTGQkQB3Q8", "--cols=2 --scale=4 --rotate=90"},
        {"C6VpdYe3HDALE93oSeTfGq", "--cols=2 --scale=4 --rotate=180"},
        {"x041BuTGQkQB3Q8", "--cols=2 --scale=4 --rotate=270"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " " + c.zint);
        EXPECT_EQ(std::vector<std::string>{c.data}, ReadBorderedPage(84, c.data, c.zint, "", 40));
    }
}

}  // namespace
