// DataBar Omnidirectional symbols cut to a strip of a few rows: the bars run
// out of the image at its top and bottom, two or three modules of them
// left. The finder patterns were held to be three modules tall, which a cut
// strip cannot show, so the zone was never taken for DataBar; and bars six
// or nine modules wide, wider than the binarization window, stayed hollow,
// the fill of hollow strokes giving up at the image's edge. Default task.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, OmnidirectionalDataBarStripsRead)
{
    struct Case {
        const char* data;
        const char* text;
        int percent;  // zint's two pixels a module scaled so
        int rows;
        int turn;  // degrees
    };
    const Case cases[] = {
        {"2035846801931", "20358468019312", 150, 8, 0},
        {"2035846801931", "20358468019312", 172, 8, 0},
        {"2035846801931", "20358468019312", 240, 8, 90},
        {"0001234567890", "00012345678905", 200, 8, 0},
        {"0001234567890", "00012345678905", 240, 10, 0},
        {"9876543210987", "98765432109879", 200, 10, 0},
        {"9876543210987", "98765432109879", 172, 8, 90},
    };
    for (const Case& c : cases) {
        const std::string steps = " -filter triangle -resize " + std::to_string(c.percent) +
                                  "% -blur 0x0.8 -gravity center -crop 10000x" + std::to_string(c.rows) +
                                  "+0+0 +repage -bordercolor white -border 15x0 -rotate " + std::to_string(c.turn);
        SCOPED_TRACE(std::string(c.data) + steps);
        EXPECT_EQ(std::vector<std::string>{c.text}, ReadZintPage(29, c.data, "--scale=1 --height=20 --notext", steps));
    }
}

}  // namespace
