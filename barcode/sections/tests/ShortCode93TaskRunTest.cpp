// Code 93 symbols of one or two data characters, blurred, and a Pharmacode
// whose bars are as many elements as such a symbol. The deblurred reads of
// a short symbol rest on the start and stop patterns as much as on its few
// characters: bars of another symbology read as "S" once only the
// characters were scored. The true short symbols still read.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class ShortCode93Run : public MadePageTaskRun {};

TEST_F(ShortCode93Run, BlurredShortSymbolsReadAndOtherBarsDoNot)
{
    struct Case {
        int zintType;
        const char* scale;
        const char* data;
        const char* text;  // the only text the page may read as
        bool reads;        // whether it must read at all
        const char* steps;
    };
    const Case cases[] = {
        {25, "2", "80", "80", true, " -bordercolor white -border 30 -blur 0x2.71"},
        {25, "1.5", "Y", "Y", true, " -bordercolor white -border 30 -blur 0x2.63"},
        {25, "2", "4", "4", true, " -bordercolor white -border 30 -blur 0x2.61"},
        {25, "1", "%", "%", true, " -bordercolor white -border 30 -blur 0x1.28"},
        // Sixteen bars and fifteen spaces, seen in perspective.
        {51, "3", "127847", "127847", false,
         " -bordercolor white -border 30 -virtual-pixel white -distort Perspective"
         " '0,0 37,26 444,0 422,19 444,360 440,345 0,360 90,318'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + c.steps);
        ExpectTextAloneOrNothing(
            ReadZintPage(c.zintType, c.data, "--scale=" + std::string(c.scale) + " --notext", c.steps), c.text,
            c.reads);
    }
}

}  // namespace
