// One-column MicroPDF417 symbols pitched away from the camera: the top row is
// shorter than the bottom one and the edges of the row address columns lean
// toward each other. Binarized, one such edge may be notched where a bar of
// a row touches it and break into a piece shorter than the other edges; the
// line group left it out, fell under seven lines and framed nothing. The
// lines mode reads them, and so does the default task.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class PitchedMicroPdf417Run : public MadePageTaskRun {};

TEST_F(PitchedMicroPdf417Run, BinarizedPitchedSymbolsRead)
{
    struct Case {
        const char* data;
        const char* scale;
        int inset;   // pixels each top corner moves in
        int drop;    // pixels the top moves down
        int spread;  // pixels each bottom corner moves out
    };
    const Case cases[] = {
        {"Pitched 45 row", "2.5", 40, 30, 0},
        {"ABCDEFGHIJKLMNOPQRSTUV", "3", 45, 40, 10},
    };
    const char* const tasks[] = {R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_LINES"}]})",
                                 R"({"Name": "t"})"};
    for (const Case& c : cases) {
        const std::string in = std::to_string(c.inset), down = std::to_string(c.drop),
                          out = std::to_string(c.spread);
        const std::string steps = " -bordercolor white -border 20 -virtual-pixel white -distort Perspective '0,0 " +
                                  in + "," + down + " %[fx:w],0 %[fx:w-" + in + "]," + down +
                                  " %[fx:w],%[fx:h] %[fx:w+" + out + "],%[fx:h] 0,%[fx:h] -" + out +
                                  ",%[fx:h]' -threshold 50%";
        for (const char* task : tasks) {
            SCOPED_TRACE(std::string(c.data) + " " + c.scale + steps + " " + task);
            EXPECT_EQ(std::vector<std::string>{c.data},
                      ReadZintPage(84, c.data, std::string("--cols=1 --scale=") + c.scale + " --notext", steps, task));
        }
    }
}

}  // namespace
