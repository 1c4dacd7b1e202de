// DataMatrix, QR Code and Aztec symbols of about two pixels a module or less,
// upright or a few degrees off: the zone's whole-pixel corners leave its far
// side a pixel or two off level, and the crop turned by that slant blurred
// the small modules past reading. Default settings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

struct Case {
    const char* text;
    const char* symbol;  // the command writing the symbol's PNG to its output
    const char* steps;   // ImageMagick steps after a white border
};

class SmallSquareCodeTaskRun : public MadePageTaskRun {
protected:
    void ExpectReadsText(const Case& c)
    {
        SCOPED_TRACE(std::string(c.text) + c.steps);
        const cv::Mat gray = loctest::MadePicture(
            m_dir, "square",
            std::string(c.symbol) + " | convert png:- -colorspace gray -bordercolor white -border 16 "
                                    "-background white" +
                c.steps + " -depth 8 -type Grayscale");
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        EXPECT_EQ(std::vector<std::string>{c.text}, ReadGreyPage(gray, R"({"Name": "t"})"));
    }
};

TEST_F(SmallSquareCodeTaskRun, SlightlyTurnedSmallSymbolsRead)
{
    const Case cases[] = {
        {"r3YRgZvQTu3Dqwmq73V", "printf %s r3YRgZvQTu3Dqwmq73V | dmtxwrite -d 8 -m 2 -o -",
         " -rotate -0.5 -resize 24.25%"},
        {"AvqIUzLHV", "printf %s AvqIUzLHV | dmtxwrite -d 8 -m 2 -o -", " -rotate -4.6 -resize 22.62%"},
        {"Dvfs7t653neevGEJaRiPx", "printf %s Dvfs7t653neevGEJaRiPx | dmtxwrite -d 8 -m 2 -o -",
         " -rotate -3.2 -resize 26.62%"},
        {"uVyL8", "qrencode -v 1 -l M -s 8 -m 4 -o - -- uVyL8", " -rotate 4.5 -resize 19.00%"},
    };
    for (const Case& c : cases)
        ExpectReadsText(c);
}

// The zone of an upright full-range Aztec symbol at two pixels a module
// measures a degree off level; turned by it, the outer layers misread past
// its few check words.
TEST_F(SmallSquareCodeTaskRun, UprightAztecAtTwoPixelsAModuleReads)
{
    const Case c = {
        "v*9mny3tCoyXcUY?PZZ1RIZXCU2cY/U+LKbC;-Dm1KW.:u0FP?FUbM7Rjk?,AZFZ7xh0qR*xEVo!v:Tu?NojXhqHZkBUZ,WyScQVF "
        "A:tZV1.f+o-uvxc/CLgzRH7yeJ5ATuVr:eOjZ",
        "zint -b 92 --vers=10 --scale=1 --rotate=180 --direct -d 'v*9mny3tCoyXcUY?PZZ1RIZXCU2cY/U+LKbC;-Dm1KW.:u0FP?"
        "FUbM7Rjk?,AZFZ7xh0qR*xEVo!v:Tu?NojXhqHZkBUZ,WyScQVF A:tZV1.f+o-uvxc/CLgzRH7yeJ5ATuVr:eOjZ'",
        " -border 6"};
    ExpectReadsText(c);
}

}  // namespace
