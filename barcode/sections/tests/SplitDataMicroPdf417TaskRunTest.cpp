// Clean MicroPDF417 symbols of two columns at ten pixels a module and more,
// in every quarter turn, under the default template. Past eight pixels their
// line group keeps only the edges that run straight through all rows: the two
// row address columns, the stop bar and the start of each data column. The
// data region between the row address columns is then two equal gaps of a
// codeword each, neither of them wide enough alone for the group to be taken
// as a MicroPDF417.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, TwoColumnMicroPdf417AtLargeScalesReads)
{
    const struct {
        const char* data;
        const char* zint;
    } cases[] = {
        {"Hello MicroPDF 12345", "--cols=2 --scale=5"},
        {"x041BuTGQkQB3Q8", "--cols=2 --scale=6 --rotate=90"},
        {"C6VpdYe3HDALE93oSeTfGq", "--cols=2 --scale=8 --rotate=180"},
        {"Hello MicroPDF 12345", "--cols=2 --scale=10 --rotate=270"},
        {"C6VpdYe3HDALE93oSeTfGq", "--cols=2 --scale=12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " " + c.zint);
        EXPECT_EQ(std::vector<std::string>{c.data}, ReadBorderedPage(84, c.data, c.zint, "", 40));
    }
}

}  // namespace
