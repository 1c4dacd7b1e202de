// DataBar Stacked symbols, clean and upright, scaled down to two to four
// pixels a module. The statistics locator's zone over both rows carries the
// matrix formats besides the linear ones; the bound detection classifies it
// again after each extension, and the zone that lost DataBar there was
// dropped as a Micro QR that is none. Default settings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, ScaledDownStackedDataBarReads)
{
    struct Case {
        const char* data;
        const char* text;
        const char* resize;  // of zint's five pixels a module
    };
    const Case cases[] = {
        {"8524332421603", "85243324216035", "39.4%"},
        {"8357694580044", "83576945800447", "33.9%"},
        {"7186003376223", "71860033762232", "20.5%"},
        {"1988024673760", "19880246737605", "16.5%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " " + c.resize);
        const cv::Mat gray = loctest::MadePicture(
            m_dir, "page",
            std::string("zint -b 79 --scale=5 --quietzones --notext -d ") + c.data +
                " --direct --filetype=png | convert png:- -colorspace gray -resize " + c.resize +
                " -bordercolor white -border 40 -depth 8 -type Grayscale");
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        EXPECT_EQ(std::vector<std::string>{c.text}, ReadGreyPage(gray, R"({"Name": "t"})"));
    }
}

// Stacked symbols tilted a little, close to the image's border. The zone
// found covers one symbol row; the other row is looked for beyond the zone's
// edge, in an area at least twelve modules deep, and that area did not fit
// between the edge and the border, so the symbol's other row was never seen.
TEST_F(MadePageTaskRun, TiltedStackedDataBarNearTheBorderReads)
{
    struct Case {
        int zintType;
        const char* data;
        const char* zint;
        int degrees;
        int border;
        const char* text;
    };
    const Case cases[] = {
        {79, "3435903823056", "--scale=3", 5, 9, "34359038230567"},
        {79, "6863938822742", "--scale=2", 12, 7, "68639388227422"},
        {80, "6815158830355", "--scale=3 --height=5 --heightperrow", 5, 9, "68151588303558"},
        {80, "2894001070222", "--scale=2 --height=5 --heightperrow", -15, 7, "28940010702227"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " " + c.zint + " turned " + std::to_string(c.degrees));
        EXPECT_EQ(std::vector<std::string>{c.text},
                  ReadBorderedPage(c.zintType, c.data, c.zint,
                                   " -background white -rotate " + std::to_string(c.degrees), c.border));
    }
}

// A symbol whose upper row, sparse in the middle, gives no zone of its own:
// the lower row's zone, which holds the separator, leaves only the five
// module upper row before the image's border. Lines past the border counted
// as empty rows gave that side up, and the shallowest area tried was six
// modules deep, then five, which at two pixels a module ran past the border
// upright; there the lower row alone read as Code 11.
TEST_F(MadePageTaskRun, StackedDataBarUpperRowAtTheImageBorderReads)
{
    struct Case {
        const char* zint;
        int border;
    };
    const Case cases[] = {
        {"--scale=2", 2},
        {"--scale=1.5", 0},
        {"--scale=1", 0},
        {"--scale=1 --rotate=90", 2},
        {"--scale=1 --rotate=180", 1},
        {"--scale=2 --rotate=270", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zint) + " border " + std::to_string(c.border));
        EXPECT_EQ(std::vector<std::string>{"48888996437853"},
                  ReadBorderedPage(79, "4888899643785", c.zint, "", c.border));
    }
}

// The same symbols turned a quarter, without a border: the zone's edge runs
// along the upper row, whose finder line lies a module or so past it. The
// zone was widened over that row only beyond two modules, so the turned
// crop held the lower row alone, while upright the whole image is read.
TEST_F(MadePageTaskRun, TurnedStackedDataBarRowJustPastTheEdgeReads)
{
    struct Case {
        const char* data;
        const char* zint;
        const char* text;
    };
    const Case cases[] = {
        {"4888899643785", "--scale=1 --rotate=90", "48888996437853"},
        {"4888899643785", "--scale=1 --rotate=270", "48888996437853"},
        {"2680746467585", "--scale=1 --rotate=90", "26807464675854"},
        {"2680746467585", "--scale=1 --rotate=270", "26807464675854"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " " + c.zint);
        EXPECT_EQ(std::vector<std::string>{c.text}, ReadBorderedPage(79, c.data, c.zint, "", 0));
    }
}

}  // namespace
