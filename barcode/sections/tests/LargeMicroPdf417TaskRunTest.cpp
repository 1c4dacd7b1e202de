// Clean MicroPDF417 symbols drawn at ten pixels a module and more, under the
// default template. Text detection takes their two-module rows for
// characters, and the line set then drops every edge shorter than two rows:
// of the stepped edges inside the codewords only those over several rows
// are left for the line locator's MicroPDF417 rules.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

struct LargeCase {
    const char* data;
    const char* zint;
    const char* steps;
};

class LargeMicroPdf417 : public MadePageTaskRun {
protected:
    void ExpectRead(const LargeCase& c)
    {
        SCOPED_TRACE(std::string(c.data) + " " + c.zint + c.steps);
        EXPECT_EQ(std::vector<std::string>{c.data}, ReadBorderedPage(84, c.data, c.zint, c.steps, 40));
    }
};

// A one-column symbol of many rows keeps, between its row address columns,
// a few edges over several rows each, far fewer than a symbol drawn small.
TEST_F(LargeMicroPdf417, TallOneColumnSymbolReads)
{
    const LargeCase cases[] = {
        {"bvOAVpkYn3OW6ISu0ATVsVm", "--cols=1 --scale=5", ""},
        {"OneColumnTallSymbol2026", "--cols=1 --scale=6 --rotate=90", ""},
        {"Rows of one column 0042", "--cols=1 --scale=8 --rotate=180", ""},
        {"bvOAVpkYn3OW6ISu0ATVsVm", "--cols=1 --scale=10 --rotate=270", ""},
        {"bvOAVpkYn3OW6ISu0ATVsVm", "--cols=1 --scale=6", " -background white -rotate 13"},
    };
    for (const LargeCase& c : cases)
        ExpectRead(c);
}

// A one-column symbol of seventeen rows keeps enough straight edges for a
// line group of its own, but the group's clusters frame one row address
// column alone, as a one-dimensional candidate that reads nothing.
TEST_F(LargeMicroPdf417, SeventeenRowOneColumnSymbolReads)
{
    const LargeCase cases[] = {
        {"qR7zK2mXw", "--cols=1 --scale=7", ""},
        {"FW9F53SKi", "--cols=1 --scale=8 --rotate=90", ""},
        {"qR7zK2mXw", "--cols=1 --scale=10 --rotate=180", ""},
        {"FW9F53SKi", "--cols=1 --scale=12 --rotate=270", ""},
    };
    for (const LargeCase& c : cases)
        ExpectRead(c);
}

// With the same short edges gone, the line group of a three-column symbol of
// many rows holds its codeword columns and the straight edges of its row
// address columns: wide gaps beside narrow bars, no bar and space widths of
// a table.
TEST_F(LargeMicroPdf417, ThreeColumnSymbolReads)
{
    const LargeCase cases[] = {
        {"Tall3colMicroPdf2026aBcDeFgHiJkLmN", "--cols=3 --scale=5", ""},
        {"xQ7vLm2RtYp9WzKc4HsNb8GdFj3UeAo6Ti", "--cols=3 --scale=6 --rotate=90", ""},
        {"Tall3colMicroPdf2026aBcDeFgHiJkLmN", "--cols=3 --scale=8 --rotate=180", ""},
        {"xQ7vLm2RtYp9WzKc4HsNb8GdFj3UeAo6Ti", "--cols=3 --scale=9 --rotate=270", ""},
        {"Three cols 2026 abcdefghijXYZ", "--cols=3 --scale=8 --rotate=180", ""},
    };
    for (const LargeCase& c : cases)
        ExpectRead(c);
}

}  // namespace
