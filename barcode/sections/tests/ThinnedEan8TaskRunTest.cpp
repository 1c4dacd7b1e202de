// EAN-8 at 3 pixels a module with its bars thinned by a pixel on each side.
// Its 43 elements are as many as a Code 128 symbol of four characters, and
// thinning keeps every bar-plus-space sum that Code 128 reads by, so rows
// cut into 11-module characters found a start, a stop and a passing check
// character; the characters then were 7 to 11 EAN modules long side by side.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, Ean8WithThinnedBarsReadsItsTextOrNothing)
{
    const struct {
        const char* data;
        const char* text;
    } cases[] = {
        {"5474274", "54742741"},
        {"5773564", "57735641"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<std::string> reads =
            ReadBorderedPage(10, c.data, "--scale=1.5 --quietzones", " -morphology Dilate Disk:1", 18);
        ExpectTextAloneOrNothing(reads, c.text, false);
    }
}

}  // namespace
