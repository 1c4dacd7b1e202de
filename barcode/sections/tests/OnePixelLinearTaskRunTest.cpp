// Clean linear symbols of one-pixel modules, turned by right angles, read by
// the default task open to every format. Narrow and wide elements of the
// two-width formats lie a pixel apart; a pixel and a half of tolerance let a
// wide element pass for a narrow one, so a Codabar or Code 11 symbol turned
// half round matched its guards from the wrong end and gave its reversed
// characters as other ones, and symbols of other formats, some without a
// margin, gave Code 11 or Codabar texts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, OnePixelModuleSymbolsReadTheirOwnText)
{
    const struct {
        int zintType;
        const char* data;
        const char* options;
        int rotate;
        int border;
        const char* text;
    } cases[] = {
        {18, "A279-B", "", 180, 10, "279-"},
        {18, "C/4.1+:D", "", 270, 10, "/4.1+:"},
        // Code 11 gives its two check digits with the data.
        {1, "8790", "", 180, 10, "879051"},
        {1, "31-5", "", 270, 10, "31-570"},
        {37, "993753", "", 90, 10, "09937539"},
        {8, "A", "", 0, 0, "A"},
        {8, "WEE9", "", 180, 0, "WEE9"},
        {47, "7213", " --vers=1", 270, 0, "72132"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " turned " + std::to_string(c.rotate) + " border " +
                     std::to_string(c.border));
        const cv::Mat gray = loctest::MadePicture(
            m_dir, "page",
            "zint -b " + std::to_string(c.zintType) + " --scale=0.5 --notext" + c.options + " -d " +
                symboltools::shellQuote(c.data) +
                " --direct --filetype=png | convert png:- -colorspace gray -rotate " + std::to_string(c.rotate) +
                " -bordercolor white -border " + std::to_string(c.border) + " -depth 8 -type Grayscale");
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        EXPECT_EQ(std::vector<std::string>{c.text}, ReadGreyPage(gray, R"({"Name": "t"})"));
    }
}

}  // namespace
