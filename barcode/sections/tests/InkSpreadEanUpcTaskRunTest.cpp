// EAN/UPC printed with bars a pixel wider or narrower on each side, at 3 and
// 4 pixels a module. A guard's one-module bars and spaces then measure one
// to three modules apart, so the guards were missed while like runs inside
// the code, with no quiet zone beside them, were found; the rows kept no
// start or stop and nothing was read, though the digits matched well once
// the row's gain evened them out.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, EanUpcWithSpreadOrThinnedBarsReadsItsText)
{
    const struct {
        int zintType;
        const char* data;
        const char* scale;
        const char* morphology;  // Erode grows the dark bars, Dilate thins them
        const char* text;
    } cases[] = {
        {13, "9232073", "2", "Dilate Disk:1", "92320734"},
        {13, "0215273", "1.5", "Erode Disk:1", "02152738"},
        {13, "471465228173", "2", "Dilate Disk:1", "4714652281736"},
        {13, "839565185313", "1.5", "Erode Square:1", "8395651853139"},
        {34, "71494508813", "2", "Dilate Disk:1", "714945088138"},
        {34, "08261087517", "1.5", "Erode Disk:1", "082610875179"},
        {37, "0418840", "2", "Dilate Disk:1", "04188409"},
        {37, "0435341", "2", "Dilate Square:1", "04353416"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " scale " + c.scale + " " + c.morphology);
        const std::vector<std::string> reads =
            ReadBorderedPage(c.zintType, c.data, std::string("--scale=") + c.scale + " --quietzones --notext",
                             std::string(" -morphology ") + c.morphology, 20);
        EXPECT_EQ(std::vector<std::string>{c.text}, reads);
    }
}

}  // namespace
