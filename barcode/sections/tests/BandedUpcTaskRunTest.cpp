// One UPC-A read end to end under a grey band that hides its bars across the
// whole page, the part above the band waved: the pieces either side of the
// band are one code and give one result. Codes with the same text apart on
// the page, with paper between them, still give one result each.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

constexpr int kUpcA = 34;
const char kData[] = "85481800011";
const char kText[] = "854818000116";
// zint at scale 1 and height 50 inside the fixture's border: 306 x 176.
const char kSymbol[] = "--scale 1 --height 50";

class BandedUpcRun : public MadePageTaskRun {};

// Enlarged, blurred and given noise as a camera would.
std::string Photographed(double blur)
{
    return " -resize 160% -blur 0x" + std::to_string(blur) + " -seed 7 -attenuate 0.3 +noise Gaussian";
}

TEST_F(BandedUpcRun, APieceEitherSideOfABandIsOneCode)
{
    const struct {
        int wave;     // amplitude of the wave over the upper 65 %
        int bandTop;  // first row of the 10-row gray85 band
        double blur;
    } conditions[] = {
        {1, 52, 1.0}, {1, 70, 0.5}, {2, 52, 0.7}, {2, 88, 1.0}, {3, 88, 0.7}, {4, 88, 1.0},
    };
    for (const auto& c : conditions) {
        const std::string steps =
            " \\( +clone -crop 306x114+0+0 +repage -background white -wave " + std::to_string(c.wave) +
            "x40 \\) \\( -clone 0 -crop 306x62+0+114 +repage \\) -delete 0 -append -fill gray85 -draw 'rectangle 0," +
            std::to_string(c.bandTop) + " 306," + std::to_string(c.bandTop + 10) + "'" + Photographed(c.blur);
        SCOPED_TRACE("wave " + std::to_string(c.wave) + ", band at " + std::to_string(c.bandTop) + ", blur " +
                     std::to_string(c.blur));
        EXPECT_EQ(std::vector<std::string>{kText}, ReadMadePage(kUpcA, kData, "BF_UPC_A", kSymbol, steps));
    }
}

TEST_F(BandedUpcRun, SameTextCodesApartGiveOneResultEach)
{
    const struct {
        const char* name;
        const char* join;
    } layouts[] = {
        {"side by side", " \\( +clone \\) +append"},
        {"one above the other", " \\( +clone \\) -append"},
    };
    for (const auto& l : layouts) {
        for (double blur : {0.7, 1.0}) {
            SCOPED_TRACE(std::string(l.name) + ", blur " + std::to_string(blur));
            EXPECT_EQ((std::vector<std::string>{kText, kText}),
                      ReadMadePage(kUpcA, kData, "BF_UPC_A", kSymbol, l.join + Photographed(blur)));
        }
    }
}

// Copies one above the other with their text between, faint or blurred: the
// bars of one blur into the gap's end, yet paper and text fill its middle.
TEST_F(BandedUpcRun, CopiesWithTheirTextBetweenGiveOneResultEach)
{
    const struct {
        const char* zint;
        const char* text;
        const char* join;
    } copies[] = {
        {"-b 37 --scale 1.5 --fg 909090 -d 0126490", "01264904", "-gravity south -splice 0x12 +gravity"},
        {"-b 8 --scale 1 -d CODE39KIT", "CODE39KIT", ""},
    };
    for (const auto& c : copies) {
        SCOPED_TRACE(c.text);
        const cv::Mat gray = loctest::MadePicture(
            m_dir, "page",
            std::string("zint ") + c.zint + " --direct --filetype=png | convert png:- -colorspace gray " + c.join +
                " \\( +clone \\) -append -bordercolor white -border 30x30 -blur 0x1.2 -depth 8 -type Grayscale");
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        EXPECT_EQ((std::vector<std::string>{c.text, c.text}), ReadGreyPage(gray, R"({"Name": "t"})"));
    }
}

}  // namespace
