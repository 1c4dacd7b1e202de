// Codabar printed with bars a pixel wider or narrower on each side, at 3 and
// 4 pixels a module. The rows then measure narrow bars and narrow spaces far
// apart, so the start and stop characters fit neither of the row's two
// widths: the format was never judged worth decoding, or its rows found no
// start or stop, and nothing was read.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, CodabarWithSpreadOrThinnedBarsReadsItsText)
{
    const struct {
        const char* data;
        const char* scale;
        const char* morphology;  // Erode grows the dark bars, Dilate thins them
        const char* text;
    } cases[] = {
        {"A+95-015C", "1.5", "Erode", "+95-015"},
        {"B-53.8B", "1.5", "Erode", "-53.8"},
        {"B59.77-A", "2", "Erode", "59.77-"},
        {"C9422+8-9/7:B", "1.5", "Dilate", "9422+8-9/7:"},
        {"D8.2:43B", "1.5", "Dilate", "8.2:43"},
        {"D1.775B", "2", "Dilate", "1.775"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " scale " + c.scale + " " + c.morphology);
        const std::vector<std::string> reads =
            ReadBorderedPage(18, c.data, std::string("--scale=") + c.scale + " --quietzones",
                             std::string(" -morphology ") + c.morphology + " Disk:1", 20);
        EXPECT_EQ(std::vector<std::string>{c.text}, reads);
    }
}

}  // namespace
