// A 14-digit ITF symbol at 3 px a module under a blob of glare that washes
// out the bars of its middle rows over part of its length; the rows above
// and below the blob stay whole. The stretch on one side of the blob is
// located as a zone of its own and reads as a shorter ITF: a start or stop
// pattern recurs among the data bars, the washed-out stretch passes as a
// quiet zone, and ITF has no check digit. That read must not keep the zone
// of the whole rows from being decoded.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class GlareCutItfRun : public MadePageTaskRun {};

struct GlareCase {
    const char* text;
    int x;           // centre of the blob; its row is the middle of the bars
    int radius;
    double turn;     // degrees
    const char* seed;  // of the grain
};

TEST_F(GlareCutItfRun, SymbolWithItsMiddleRowsWashedOutReadsWhole)
{
    // Read before as 8929406123, 3104, nothing, 5307122793, 07122793 and 58495307.
    const GlareCase cases[] = {
        {"31048929406123", 110, 75, 2.5, "4"},  {"31048929406123", 250, 75, 0.0, "11"},
        {"31048929406123", 400, 60, 0.0, "17"}, {"58495307122793", 110, 60, 0.0, "21"},
        {"58495307122793", 170, 60, 0.0, "25"}, {"58495307122793", 330, 75, 2.5, "36"},
    };
    for (const GlareCase& c : cases) {
        const std::string blob = "circle " + std::to_string(c.x) + ",105 " + std::to_string(c.x + c.radius) + ",105";
        SCOPED_TRACE(std::string(c.text) + " " + blob);
        const cv::Mat gray = loctest::MadePicture(
            m_dir, "page",
            std::string("zint -b 3 --scale 1.5 --quietzones -d ") + c.text +
                " --direct --filetype=png | convert png:- -colorspace gray -bordercolor white -border 24"
                " \\( +clone -fill black -colorize 100 -fill white -draw '" +
                blob + "' -blur 0x" + std::to_string(c.radius / 5) +
                " \\) -compose Screen -composite -background white -rotate " + std::to_string(c.turn) +
                " -seed " + c.seed + " -attenuate 0.4 +noise Gaussian +repage -depth 8 -type Grayscale");
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        EXPECT_EQ(std::vector<std::string>{c.text}, ReadGreyPage(gray, R"({"Name": "t"})"));
    }
}

// A glare blob over the right half of a slightly turned 12-digit ITF: the
// whole symbol reads in a strip along its top, and lower down, where the
// rows leave the bars through their lower ends on the left, its last eight
// digits read again on their own. That piece must give way to the whole.
TEST_F(GlareCutItfRun, PieceBelowTheGlareReadsNoShorterText)
{
    const cv::Mat gray = loctest::MadePicture(
        m_dir, "page",
        "zint -b 3 --scale 2 --quietzones -d 589552391424 --direct --filetype=png | convert -seed 9 png:-"
        " -colorspace gray -bordercolor white -border 32 \\( -size 612x296 xc:black -fill white"
        " -draw 'circle 443.0,113.2 537.1,113.2' -blur 0x20.9 \\) -compose Screen -composite -compose Over"
        " -background white -rotate 4.4 -attenuate 0.40 +noise Gaussian +repage -depth 8 -type Grayscale");
    ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
    EXPECT_EQ(std::vector<std::string>{"589552391424"}, ReadGreyPage(gray, R"({"Name": "t"})"));
}

}  // namespace
