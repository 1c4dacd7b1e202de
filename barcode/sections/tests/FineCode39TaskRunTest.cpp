// Code 39 symbols of 2 and 2.5 px modules on plain white margins, read end to
// end from a one-bit image. Their narrow bars and spaces, many runs of nearly
// one length, were taken for a background stripe texture, whose removal kept
// only the wide bars: characters without one ($ / + %) left gaps that ended
// the zone, and nothing was read.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, FineCode39OnPlainMarginsReadsFromAOneBitImage)
{
    const struct {
        const char* data;
        const char* scale;
        const char* steps;
    } cases[] = {
        {"2%56MF111M+", "1", ""},
        {"2%56MF111M+", "1", " -rotate 90"},
        {"$Z$BS+U2VGT", "1.25", ""},
        {"YY320ZZJG14-", "1.25", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " scale " + c.scale + c.steps);
        const cv::Mat page = loctest::MadePicture(
            m_dir, "page",
            std::string("zint -b 8 --scale=") + c.scale + " --notext -d " + symboltools::shellQuote(c.data) +
                " --direct --filetype=png | convert png:- -colorspace gray -bordercolor white -border 30" + c.steps +
                " -depth 8 -type Grayscale");
        ASSERT_FALSE(page.empty()) << "a symbol generator failed";
        EXPECT_EQ(std::vector<std::string>{c.data},
                  ReadGreyPage(page, R"({"Name": "t", "BarcodeFormatIds": ["BF_CODE_39"]})", "", true));
    }
}

}  // namespace
