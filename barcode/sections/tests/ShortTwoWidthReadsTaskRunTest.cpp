// Short ITF and Code 11 reads under the default task. Blurred small EAN/UPC
// symbols binarise into blobs whose ranking still names one or two ITF digit
// pairs or a few Code 11 characters, which carry no check character: those
// texts came out at confidences of 30 to 46. Printed short symbols of the two
// symbologies still read.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

class ShortTwoWidthReadsRun : public MadePageTaskRun {};

TEST_F(ShortTwoWidthReadsRun, BlurredEanUpcSymbolsGiveNoShortTwoWidthText)
{
    const struct {
        int zintType;
        const char* data;
        const char* zintOptions;
        const char* steps;
        const char* text;
    } cases[] = {
        // Read as ITF "38".
        {13, "5964017", "--scale=5", " -resize 14.1% -bordercolor white -border 30 -background white -rotate 2.8 -blur 0x1.37",
         "59640172"},
        // Read as ITF "04".
        {13, "6246561", "--scale=5 --notext",
         " -resize 16% -bordercolor white -border 30 -background white -rotate -6.1 -blur 0x1.28", "62465618"},
        // Read as ITF "31".
        {37, "0222640", "--scale=5", " -resize 17.8% -bordercolor white -border 30 -background white -rotate 6.5 -blur 0x1.45",
         "02226408"},
        // Read as ITF "12".
        {13, "9012187", "--scale=0.52", " -bordercolor white -border 30 -background white -rotate 5.2 -blur 0x1.01", "90121876"},
        // Read as ITF "5484".
        {34, "94592303320", "--scale=0.805", " -bordercolor white -border 30 -background white -rotate 6.1 -blur 0x1.2",
         "945923033202"},
        // Read as Code 11 "05-".
        {13, "639699216483", "--scale=0.505", " -bordercolor white -border 30 -background white -rotate -7.1 -blur 0x0.66",
         "6396992164832"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        ExpectTextAloneOrNothing(ReadZintPage(c.zintType, c.data, c.zintOptions, c.steps), c.text, false);
    }
}

TEST_F(ShortTwoWidthReadsRun, PrintedShortSymbolsRead)
{
    const struct {
        int zintType;
        const char* data;
        const char* zintOptions;
        const char* steps;
        const char* text;
    } cases[] = {
        // ITF of one and two digit pairs, 2.4 to 2.7 pixels a module, blurred and turned.
        {3, "68", "--scale=1.19 --notext", " -bordercolor white -border 30 -background white -rotate -4.9 -blur 0x0.86", "68"},
        {3, "32", "--scale=1.3 --notext", " -bordercolor white -border 30 -background white -rotate -9.3 -blur 0x0.6", "32"},
        {3, "9801", "--scale=1.33 --notext", " -bordercolor white -border 30 -background white -rotate -26 -blur 0x0.72", "9801"},
        {3, "123456", "--scale=1 --notext", " -bordercolor white -border 30 -background white -rotate 12 -blur 0x0.6", "123456"},
        {89, "1234567890123", "--scale=1", " -bordercolor white -border 30 -background white -rotate -20 -blur 0x0.7",
         "12345678901231"},
        // Code 11 of two to four characters, 1.6 to 3 pixels a module; the
        // check digit stays in the text.
        {1, "33", "--scale=0.78 --notext --vers=2", " -bordercolor white -border 30 -background white -rotate 24.8 -blur 0x0.68",
         "33"},
        {1, "12", "--scale=1.25 --notext --vers=2", " -bordercolor white -border 30 -background white -rotate 8 -blur 0x0.9", "12"},
        {1, "3-1", "--scale=1.5 --notext --vers=2", " -bordercolor white -border 30 -background white -rotate 22 -blur 0x1", "3-1"},
        {1, "5-7", "--scale=1 --notext --vers=1", " -bordercolor white -border 30 -background white -rotate -15 -blur 0x0.7",
         "5-79"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(std::vector<std::string>{c.text}, ReadZintPage(c.zintType, c.data, c.zintOptions, c.steps));
    }
}

}  // namespace
