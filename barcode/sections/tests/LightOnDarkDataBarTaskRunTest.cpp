// DataBar symbols printed light on dark. Read with bars and spaces
// exchanged, and so backwards, a Stacked symbol is a valid DataBar in every
// element and finder; a Limited one read one element early, or mirrored,
// matches every character's span. The check passing by luck gave another
// number. Only the ground around the rows (dark instead of light) and the
// guards (a Limited symbol's left bar alone before its first character, the
// right space and bar both after its last) tell those readings false. The
// symbols printed dark on light still read.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, LightOnDarkDataBarGivesNoWrongText)
{
    struct Case {
        int zintType;
        const char* data;
        const char* text;
        const char* scale;
    };
    const Case cases[] = {
        {79, "3216463303268", "32164633032681", "--scale=1"},  // Stacked
        {80, "1054813671471", "10548136714714", "--scale=1"},  // Stacked Omnidirectional
        {30, "1110234657420", "11102346574200", "--scale=1"},  // Limited
        {30, "1061261299374", "10612612993747", "--scale=2"},
        {30, "1061261299374", "10612612993747", "--scale=3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zintType) + " " + c.data + " " + c.scale);
        ExpectNoOtherTextLightOnDark(c.zintType, c.data, "BF_GS1_DATABAR", c.scale, c.text,
                                     {" -negate", " -negate -rotate 180", " -negate -flop"});
    }
}

// A DataBar Expanded symbol on a grey page tilted away, printed light on
// dark. A deblurred band read dark on light, one element off, gave six
// characters whose check character passed by chance; their finders, B2 E1
// E2, are no symbol's sequence (each starts with A1). Default settings.
TEST_F(MadePageTaskRun, TiltedLightOnDarkDataBarExpandedGivesNoWrongText)
{
    const std::string text = "015009113691927910475CHCJTT9";
    for (const std::string steps : {"", " -negate"}) {
        SCOPED_TRACE(steps);
        const cv::Mat gray = loctest::MadePicture(
            m_dir, "page",
            "zint -b 31 --quietzones --scale 2.5 --bg C8C8C8 -d '[01]50091136919279[10]475CHCJTT9'"
            " --direct --filetype=png | convert -size 3030x824 'xc:rgb(211,211,211)' png:- -geometry +1535+95"
            " -composite -colorspace gray -background 'rgb(211,211,211)' -virtual-pixel background -distort"
            " Perspective '0,0 0,71.6 3030,0 3030,71.6 3030,824 2532.1,752.4 0,824 497.9,752.4'" +
                steps + " -depth 8 -type Grayscale");
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        const std::vector<std::string> reads = ReadGreyPage(gray, R"({"Name": "t"})");
        if (steps.empty()) {
            EXPECT_EQ(std::vector<std::string>{text}, reads);
        }
        for (const std::string& read : reads)
            EXPECT_EQ(text, read);
    }
}

}  // namespace
