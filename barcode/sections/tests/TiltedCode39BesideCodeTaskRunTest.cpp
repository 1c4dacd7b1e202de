// A Code 39 symbol turned a few degrees, a turned Matrix 2 of 5 symbol just
// beside it, in low contrast, read by the direct scan. Rows across such a
// zone see only the start of the Code 39 or only its stop, and a row without
// its other end is scaled to the zone's edge. Asked for the DataBar formats
// too, the decode once joined a row of one scale to a row of another and
// reported a text with a stretch of characters repeated.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, TiltedCode39BesideOtherCodeReadsNoRepeatedCharacters)
{
    const std::string data = ".Y4P6I51 /I";
    const std::string turn = " | convert png:- -colorspace gray -background white -rotate 6.7";
    const cv::Mat code39 =
        loctest::MadePicture(m_dir, "c39",
                             "zint -b 8 --scale=1 --notext -d " + symboltools::shellQuote(data) +
                                 " --direct --filetype=png" + turn);
    const cv::Mat matrix25 =
        loctest::MadePicture(m_dir, "m25", "zint -b 2 --scale=1 --notext -d 02483317 --direct --filetype=png" + turn);
    ASSERT_FALSE(code39.empty() || matrix25.empty()) << "a symbol generator failed";
    const cv::Mat gray = loctest::MadePicture(
        m_dir, "page",
        "convert " + symboltools::shellQuote(m_dir + "/c39.png") + " " + symboltools::shellQuote(m_dir + "/m25.png") +
            " -bordercolor white -border 5x5 -background white -gravity center +append -bordercolor white"
            " -border 40 +level 35%,70% -depth 8 -type Grayscale");
    ASSERT_FALSE(gray.empty()) << "a symbol generator failed";

    const std::string scan = R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_SCAN_DIRECTLY"}], )";
    EXPECT_EQ(std::vector<std::string>{data}, ReadGreyPage(gray, scan + R"("BarcodeFormatIds": ["BF_CODE_39"]})"));
    for (const std::string& text :
         ReadGreyPage(gray, scan + R"("BarcodeFormatIds": ["BF_CODE_39", "BF_GS1_DATABAR"]})"))
        EXPECT_EQ(data, text);
}

}  // namespace
