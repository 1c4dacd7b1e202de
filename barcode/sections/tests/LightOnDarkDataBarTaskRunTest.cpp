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

// A DataBar Omnidirectional symbol on a grey page tilted away and blurred,
// printed light on dark: read mirrored with bars and spaces exchanged, every
// character, finder and the check are valid. Beside the symbol's dark guard
// space the binary image turns the grey page light, as if it were a quiet
// zone; the grey page, nearer the bars' level than the spaces', tells the
// ground dark. Default settings.
TEST_F(MadePageTaskRun, TiltedLightOnDarkDataBarOnGreyPageGivesNoWrongText)
{
    ExpectDefaultReadsTextOrNothingNegated(
        "zint -b 29 --quietzones --scale 2 -d 9274364204282 --direct --filetype=png | convert -size 662x447"
        " 'xc:rgb(206,206,206)' png:- -geometry +203+76 -composite -colorspace gray -background"
        " 'rgb(206,206,206)' -virtual-pixel background -distort Perspective '0,0 0,40.8 662,0 662,40.8"
        " 662,447 576.9,406.2 0,447 85.1,406.2' -blur 0x1.1",
        "92743642042823");
}

// DataBar symbols on a grey page, printed light on dark, read mirrored with
// bars and spaces exchanged. Beside the dark guard spaces the binary images
// turn the page light; the attempts that read the localization's binary
// image as it is, or a binary image of the equalized grey image (which
// lifts a dark page around a small symbol towards the spaces' level), saw
// no grey level that tells the ground dark. Default settings.
TEST_F(MadePageTaskRun, LightOnDarkDataBarOnGreyPageGivesNoWrongTextInAnyMode)
{
    struct Case {
        const char* command;
        const char* text;
    };
    const Case cases[] = {
        // Omnidirectional, tilted away: read in the localization's binary image.
        {"zint -b 29 --quietzones --scale 2.5 -d 6842600112120 --direct --filetype=png | convert -size 776x578"
         " 'xc:rgb(195,195,195)' png:- -geometry +254+69 -composite -colorspace gray -background"
         " 'rgb(195,195,195)' -virtual-pixel background -distort Perspective '0,0 75.2,0 776,0 700.8,70.9"
         " 776,578 700.8,507.1 0,578 75.2,578'",
         "68426001121201"},
        // Stacked, small and upright: read there and in the equalized image.
        {"zint -b 79 --quietzones --scale 1.5 -d 4510041042355 --direct --filetype=png | convert -size 455x295"
         " 'xc:rgb(211,211,211)' png:- -geometry +89+181 -composite -colorspace gray",
         "45100410423550"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectDefaultReadsTextOrNothingNegated(c.command, c.text);
    }
}

// A DataBar Expanded symbol on a grey page tilted away, printed light on
// dark. A deblurred band read dark on light, one element off, gave six
// characters whose check character passed by chance; their finders, B2 E1
// E2, are no symbol's sequence (each starts with A1). Default settings.
TEST_F(MadePageTaskRun, TiltedLightOnDarkDataBarExpandedGivesNoWrongText)
{
    ExpectDefaultReadsTextOrNothingNegated(
        "zint -b 31 --quietzones --scale 2.5 --bg C8C8C8 -d '[01]50091136919279[10]475CHCJTT9'"
        " --direct --filetype=png | convert -size 3030x824 'xc:rgb(211,211,211)' png:- -geometry +1535+95"
        " -composite -colorspace gray -background 'rgb(211,211,211)' -virtual-pixel background -distort"
        " Perspective '0,0 0,71.6 3030,0 3030,71.6 3030,824 2532.1,752.4 0,824 497.9,752.4'",
        "015009113691927910475CHCJTT9");
}

}  // namespace
