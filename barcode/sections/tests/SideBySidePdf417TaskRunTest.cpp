// Two tall PDF417 symbols printed side by side above a third, read by the
// default task. The connected-block mode grows its groups of bars across
// the quiet zone between the two; a zone over both reads nothing, the third
// symbol reads, and with no expected count the walk ends there.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;
using symboltools::shellQuote;

struct SideBySideCase {
    const char* name;
    const char* scale;
    int entries;     // of the long texts, so that the bars are tall
    int gap;         // pixels of white added between the two symbols
    bool turnRight;  // the right symbol upside down
};

void PrintTo(const SideBySideCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string ShelfText(char lot, int entries)
{
    std::string text;
    for (int i = 0; i < entries; ++i) {
        const std::string number = std::to_string(i);
        text += (i ? " " : "") + std::string(1, lot) + std::string(3 - number.size(), '0') + number + " shelf row bin";
    }
    return text;
}

class SideBySidePdf417 : public MadePageTaskRun, public ::testing::WithParamInterface<SideBySideCase> {};

TEST_P(SideBySidePdf417, EverySymbolReads)
{
    const SideBySideCase& c = GetParam();
    const std::string left = ShelfText('A', c.entries);
    const std::string right = ShelfText('B', c.entries);
    const std::string below = "Lot C-2231 shelf 14 row 7 bin 3 checked";
    const std::string zint = std::string("zint -b 55 --scale=") + c.scale;
    const std::string a = m_dir + "/a.png";
    const std::string b = m_dir + "/b.png";
    const std::string d = m_dir + "/c.png";
    bool ok = false;
    symboltools::run(zint + " --cols=3 -d " + shellQuote(left) + " -o " + shellQuote(a), &ok);
    ASSERT_TRUE(ok) << "zint failed";
    symboltools::run(zint + " --cols=3 -d " + shellQuote(right) + " -o " + shellQuote(b), &ok);
    ASSERT_TRUE(ok) << "zint failed";
    symboltools::run(zint + " -d " + shellQuote(below) + " -o " + shellQuote(d), &ok);
    ASSERT_TRUE(ok) << "zint failed";
    const cv::Mat gray = loctest::MadePicture(
        m_dir, "page",
        "convert " + shellQuote(a) + " \\( " + shellQuote(b) + (c.turnRight ? " -rotate 180" : "") +
            " \\) -background white -splice " + std::to_string(c.gap) +
            "x0 +append +repage -bordercolor white -border 30 " + shellQuote(d) +
            " -gravity west -append +repage -bordercolor white -border 30 -colorspace gray -depth 8 -type Grayscale");
    ASSERT_FALSE(gray.empty()) << "ImageMagick failed";

    std::vector<std::string> reads = ReadGreyPage(gray, R"({"Name": "t"})");
    std::sort(reads.begin(), reads.end());
    EXPECT_EQ((std::vector<std::string>{left, right, below}), reads);
}

INSTANTIATE_TEST_SUITE_P(Pages, SideBySidePdf417,
                         ::testing::Values(SideBySideCase{"CloseAtScale1", "1", 30, 40, false},
                                           SideBySideCase{"FarRightTurned", "1", 20, 80, true},
                                           SideBySideCase{"CloseAtScale1_5", "1.5", 20, 40, false},
                                           SideBySideCase{"FarAtScale1_5", "1.5", 30, 80, false}),
                         [](const ::testing::TestParamInfo<SideBySideCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
