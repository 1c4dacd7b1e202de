// An 18-digit ITF symbol at 3 px a module, in mild perspective, turned four
// degrees, blurred and grained. The zone found for it can end two digits
// short; the crop's margin past the zone then holds the last pair's first
// bars, whose wide, narrow, narrow run is a stop with no room left in the
// row to show its quiet zone. ITF has no check digit: that reading would be
// sixteen digits of the eighteen.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class CutShortItfRun : public MadePageTaskRun {};

TEST_F(CutShortItfRun, ZoneEndingTwoDigitsShortGivesTheWholeText)
{
    const std::string text = "527915086725778910";
    // The grain's seeds under which the zone ends short.
    for (const char* seed : {"8", "21", "24"}) {
        SCOPED_TRACE(std::string("grain seed ") + seed);
        const cv::Mat gray = loctest::MadePicture(
            m_dir, "page",
            "zint -b 3 --scale 5 --quietzones --notext -d " + text +
                " --direct --filetype=png | convert png:- -colorspace gray -resize 30.097% -bordercolor white"
                " -border 21x13 -background white -border 42x59 -virtual-pixel white -distort Perspective"
                " '0,0 -27.7,12.1 697,0 715.0,8.7 697,256 701.6,263.1 0,256 26.6,244.6' -rotate 4.2"
                " -blur 0x0.72 -seed " +
                seed + " -attenuate 0.60 +noise Gaussian +repage -depth 8 -type Grayscale");
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        EXPECT_EQ(std::vector<std::string>{text}, ReadGreyPage(gray, R"({"Name": "t"})"));
    }
}

}  // namespace
