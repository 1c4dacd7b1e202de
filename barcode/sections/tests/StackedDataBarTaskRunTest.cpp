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

}  // namespace
