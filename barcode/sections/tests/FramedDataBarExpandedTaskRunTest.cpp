// DataBar Expanded symbols with a dark frame or bar a few modules past their
// ends. A symbol of an odd number of characters ends with a finder beside
// its guard; with the frame's bar beyond, that finder lay two elements
// farther from the row's last bar, where a long row's finder is never
// sought, and the symbol did not read at all.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"
#include "testsupport/Gs1ElementString.h"

namespace {

using namespace veltrosan::kjq;

struct FramedCase {
    const char* data;
    int quietModules;  // light modules between the symbol and the frame
    int scale;
    const char* steps;  // ImageMagick steps on the framed symbol
};

TEST_F(MadePageTaskRun, FramedDataBarExpandedReadsItsText)
{
    const FramedCase cases[] = {
        {"[01]12345678901231[10]LY", 10, 2, ""},
        {"[01]64788146103714[10]LY", 4, 2, " -rotate 90"},
        {"[01]12345678901231[10]ABCDEFGHIJ", 6, 3, " -rotate 180"},
        {"[01]95012345678903[10]A1", 3, 2, " -rotate 270"},
    };
    for (const FramedCase& c : cases) {
        const std::string options = "--scale=" + std::to_string(c.scale) + " --notext --noquietzones -w " +
                                    std::to_string(c.quietModules) + " --vwhitesp " + std::to_string(c.quietModules);
        const std::string frame =
            " -bordercolor black -border " + std::to_string(2 * c.scale) + " -bordercolor white -border 20";
        SCOPED_TRACE(std::string(c.data) + " quiet " + std::to_string(c.quietModules) + c.steps);
        EXPECT_EQ(std::vector<std::string>{symboltools::gs1ElementString(c.data)},
                  ReadZintPage(31, c.data, options, frame + c.steps));
    }
}

}  // namespace
