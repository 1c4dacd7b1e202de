// Linear symbols whose bars lean while their long sides stay level, as a
// label seen from one side: zint symbols with their text, the ends of the
// bars moved apart by different amounts, JPEG-compressed. Squared across
// the leaning bars, a zone runs off the symbol's axis; on a long symbol its
// rows leave the code through the bars' ends, and the zone ends short: an
// ITF-14 then reads two digits short or long on a stop-like run of its own
// data (ITF has no check digit to refuse them), an MSI symbol is not read.
// The rows along the symbol cross it whole. Where the squared zone still
// spans a symbol, its rows read it where the rows along the symbol may not.
// Default settings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

struct LeaningCase {
    int zintType;
    const char* data;
    const char* options;
    const char* corners;
    int quality;
    const char* text;
};

class LeaningBarsTaskRun : public MadePageTaskRun {
protected:
    void ExpectRead(const LeaningCase& c)
    {
        SCOPED_TRACE(std::string(c.data) + " " + c.options + " " + c.corners);
        const std::string steps =
            std::string(" -bordercolor white -border 30 -virtual-pixel white -distort Perspective '") + c.corners +
            "' -quality " + std::to_string(c.quality) + " jpg:- | convert jpg:- -colorspace gray";
        EXPECT_EQ(std::vector<std::string>{c.text},
                  ReadZintPage(c.zintType, c.data, std::string("--scale=1 ") + c.options, steps));
    }
};

TEST_F(LeaningBarsTaskRun, SymbolsTheSquaredZoneCutsShortAreReadAlongThem)
{
    const LeaningCase cases[] = {
        {89, "1909019295788", "--border=0", "0,0 63,21 390,0 385,14 390,196 328,192 0,196 8,187", 25,
         "19090192957884"},
        {89, "4829072819820", "", "0,0 52,7 390,0 376,11 390,196 344,176 0,196 9,177", 22, "48290728198206"},
        {89, "9464922194705", "--border=0", "0,0 9,5 390,0 344,20 390,196 382,181 0,196 36,179", 24,
         "94649221947054"},
        {47, "780421479704", "--vers=2", "0,0 31,12 410,0 386,8 410,176 342,163 0,176 8,176", 40,
         "78042147970437"},
        {47, "724873761160", "--vers=2", "0,0 10,1 410,0 326,14 410,176 370,163 0,176 39,161", 40,
         "72487376116069"},
        // The lean grows from 0.2 to 0.33 columns a row along the symbol.
        {47, "9225365", "--vers=2", "0,0 0,11 290,0 233,12 290,176 284,168 0,176 29,157", 20, "922536578"},
    };
    for (const LeaningCase& c : cases)
        ExpectRead(c);
}

TEST_F(LeaningBarsTaskRun, SymbolsTheSquaredZoneSpansAreReadAcrossTheirBars)
{
    const LeaningCase cases[] = {
        {47, "3507124", "--vers=2", "0,0 29,4 290,0 283,2 290,176 259,176 0,176 8,173", 26, "350712402"},
        {47, "810552271", "--vers=2", "0,0 32,5 338,0 331,8 338,176 307,165 0,176 9,172", 33, "81055227110"},
        {47, "117217", "--vers=2", "0,0 34,9 266,0 263,18 266,176 243,160 0,176 6,162", 33, "11721701"},
    };
    for (const LeaningCase& c : cases)
        ExpectRead(c);
}

}  // namespace
