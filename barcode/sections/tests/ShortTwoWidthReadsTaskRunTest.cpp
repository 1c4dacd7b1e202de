// Short ITF, Code 11 and Industrial 2 of 5 reads under the default task.
// Blurred small EAN/UPC symbols binarise into blobs whose ranking still names
// one or two ITF digit pairs or a few Code 11 characters, which carry no
// check character: those texts came out at confidences of 30 to 46. Printed
// short symbols of the three symbologies still read.
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

struct MadeSymbol {
    int zintType;
    const char* data;
    const char* zintOptions;
    const char* resize;  // ImageMagick steps on the bare symbol
    const char* turn;    // degrees
    const char* blur;    // sigma in pixels
    int jpegQuality;     // the page passes through a JPEG file of this quality; 0: not
    const char* text;
    const char* quarterTurns = "";  // degrees the finished page is turned by, losslessly
};

class ShortTwoWidthReadsRun : public MadePageTaskRun {
protected:
    std::vector<std::string> Read(const MadeSymbol& s)
    {
        std::string steps = std::string(s.resize) + " -bordercolor white -border 30 -background white -rotate " +
                            s.turn + " -blur 0x" + s.blur;
        if (s.jpegQuality > 0)
            steps += " -quality " + std::to_string(s.jpegQuality) + " jpg:- | convert jpg:-";
        if (*s.quarterTurns != '\0')
            steps += std::string(" -rotate ") + s.quarterTurns;
        return ReadZintPage(s.zintType, s.data, s.zintOptions, steps);
    }

    // Each page gives its own text or nothing.
    template <std::size_t N>
    void ExpectNoOtherText(const MadeSymbol (&cases)[N])
    {
        for (const MadeSymbol& c : cases) {
            SCOPED_TRACE(std::string(c.data) + " " + c.zintOptions + " turned " + c.quarterTurns);
            ExpectTextAloneOrNothing(Read(c), c.text, false);
        }
    }
};

TEST_F(ShortTwoWidthReadsRun, BlurredEanUpcSymbolsGiveNoShortTwoWidthText)
{
    const MadeSymbol cases[] = {
        // Read as ITF "38", "04", "31", "12" and "5484": rows whose narrow
        // elements are as wide as their wide ones.
        {13, "5964017", "--scale=5", " -resize 14.1%", "2.8", "1.37", 0, "59640172"},
        {13, "6246561", "--scale=5 --notext", " -resize 16%", "-6.1", "1.28", 0, "62465618"},
        {37, "0222640", "--scale=5", " -resize 17.8%", "6.5", "1.45", 0, "02226408"},
        {13, "9012187", "--scale=0.52", "", "5.2", "1.01", 0, "90121876"},
        {34, "94592303320", "--scale=0.805", "", "6.1", "1.2", 0, "945923033202"},
        // Read as ITF "79" and "86": rows of two clean widths, but the wide
        // elements are grey blobs fainter than the narrow ones.
        {13, "8739683", "--scale=0.595", "", "-7.7", "0.94", 0, "87396836"},
        {13, "1352360", "--scale=5", " -resize 14.6%", "-6.3", "1.2", 72, "13523602"},
        // Read as ITF "46" from the width vectors of the direct scan's two
        // rows, of clean binary widths; on the grey page a bar it calls
        // narrow is the darkest of all.
        {13, "0612310", "--scale=5", " -resize 10.6%", "-0.8", "1.06", 93, "06123109"},
        // The same page a quarter turn round, read in the direct scan's
        // turned pass.
        {13, "0612310", "--scale=5", " -resize 10.6%", "-0.8", "1.06", 93, "06123109", "90"},
        {13, "0612310", "--scale=5", " -resize 10.6%", "-0.8", "1.06", 93, "06123109", "270"},
        // Read as Code 11 "05-", and as "--" from units that no single row
        // cuts the symbol into.
        {13, "639699216483", "--scale=0.505", "", "-7.1", "0.66", 0, "6396992164832"},
        {13, "795953562290", "--scale=0.585", "", "-1.4", "1.1", 71, "7959535622900"},
    };
    ExpectNoOtherText(cases);
}

// Industrial 2 of 5 keeps its digits in the bars; a Codabar symbol's wide
// spaces, called narrow, let its bars read as two Industrial digits.
TEST_F(ShortTwoWidthReadsRun, CodabarSymbolsGiveNoIndustrialText)
{
    const MadeSymbol cases[] = {
        // Read as "29", "19", "91" and "91", 2.6 pixels a module.
        {18, "A62A", "--scale=1.295", "", "-24.6", "0.7", 0, "62"},
        {18, "B62A", "--scale=1.295 --notext", "", "-24.6", "0.7", 0, "62"},
        {18, "C62B", "--scale=1.295", "", "-24.6", "0.7", 0, "62"},
        {18, "C62D", "--scale=1.295 --notext", "", "-24.6", "0.7", 0, "62"},
    };
    ExpectNoOtherText(cases);
}

// Without a check digit nothing catches a Code 11 character read from an
// element halfway between the narrow and wide widths; most characters are
// one element away from another one. These read wrong at confidences of 42
// to 95 ("80-267", "202610", "328-8-9831", "2-30740").
TEST_F(ShortTwoWidthReadsRun, UncheckedCode11GivesNoTossedCharacter)
{
    const MadeSymbol cases[] = {
        {1, "80-2-7", "--scale=5 --notext --vers=2", " -resize 27.4%", "-1.4", "0.44", 0, "80-2-7"},
        {1, "212610", "--scale=5 --notext --vers=2", " -resize 18.6%", "-27.6", "0.89", 0, "212610"},
        {1, "328-8-993", "--scale=5 --notext --vers=1", " -resize 19%", "27.1", "0.97", 0, "328-8-9931"},
        {1, "2-30742", "--scale=1.32 --vers=2", "", "-22.7", "0.48", 0, "2-30742"},
    };
    ExpectNoOtherText(cases);
}

// Rows whose stop search finds nothing in the stop range must not take the
// row's own start pattern as its stop: such a row is cut down to its start,
// and the stops its neighbours take from it misplace the code's end, so the
// units of one stretch are read twice ("1094" read "10994").
TEST_F(ShortTwoWidthReadsRun, RowStartIsNoStop)
{
    const MadeSymbol cases[] = {
        {7, "1094", "--scale=5", " -resize 21.4%", "-18.5", "0", 0, "1094"},
    };
    ExpectNoOtherText(cases);
}

TEST_F(ShortTwoWidthReadsRun, PrintedShortSymbolsRead)
{
    const MadeSymbol cases[] = {
        // ITF of one to three digit pairs and ITF-14, 2 to 2.7 pixels a
        // module, blurred and turned.
        {3, "68", "--scale=1.19 --notext", "", "-4.9", "0.86", 0, "68"},
        {3, "32", "--scale=1.3 --notext", "", "-9.3", "0.6", 0, "32"},
        {3, "9801", "--scale=1.33 --notext", "", "-26", "0.72", 0, "9801"},
        {3, "123456", "--scale=1 --notext", "", "12", "0.6", 0, "123456"},
        {89, "1234567890123", "--scale=1", "", "-20", "0.7", 0, "12345678901231"},
        // Code 11 of two to four characters, 1.6 to 3 pixels a module; a
        // check digit stays in the text. At 1.74 pixels a module ("425") its
        // narrow and wide runs overlap by a pixel; its grey does not.
        {1, "33", "--scale=0.78 --notext --vers=2", "", "24.8", "0.68", 0, "33"},
        {1, "12", "--scale=1.25 --notext --vers=2", "", "8", "0.9", 0, "12"},
        {1, "3-1", "--scale=1.5 --notext --vers=2", "", "22", "1", 0, "3-1"},
        {1, "425", "--scale=5 --notext --vers=2", " -resize 17.4%", "-17.9", "0.69", 0, "425"},
        {1, "5-7", "--scale=1 --notext --vers=1", "", "-15", "0.7", 0, "5-79"},
        // Industrial 2 of 5 of two and three digits.
        {7, "96", "--scale=1.2", "", "-21.5", "0.5", 0, "96"},
        {7, "665", "--scale=1.315 --notext", "", "16.5", "0.52", 0, "665"},
    };
    for (const MadeSymbol& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(std::vector<std::string>{c.text}, Read(c));
    }
}

}  // namespace
