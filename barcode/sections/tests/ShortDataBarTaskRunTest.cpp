// DataBar Omnidirectional symbols a few modules tall at two pixels a module,
// as zint writes them, without a border. Outer characters of narrow elements
// and an eight-module space stop the bound search on a finder's wide bar;
// the zone's next classification no longer pairs that finder, and its sides
// were then left inside the outer characters. Default settings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, ShortOmnidirectionalDataBarReads)
{
    struct Case {
        const char* data;
        const char* text;
        const char* options;
    };
    const Case cases[] = {
        {"0000000000000", "00000000000000", "--height=10 --notext"},
        {"0000000000000", "00000000000000", "--height=8"},
        {"0000000000001", "00000000000017", "--height=10 --notext"},
        {"0000000000010", "00000000000109", "--height=6 --notext"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " " + c.options);
        const cv::Mat gray = loctest::MadePicture(
            m_dir, "page",
            std::string("zint -b 29 --scale=1 ") + c.options + " -d " + c.data +
                " --direct --filetype=png | convert png:- -colorspace gray -depth 8 -type Grayscale");
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        EXPECT_EQ(std::vector<std::string>{c.text}, ReadGreyPage(gray, R"({"Name": "t"})"));
    }
}

}  // namespace
