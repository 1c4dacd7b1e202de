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

}  // namespace
