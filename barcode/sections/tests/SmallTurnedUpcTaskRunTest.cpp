// Small EAN/UPC symbols, turned and blurred, read end to end by the default
// template and by a direct scan alone. At a pixel and a half a module the
// deblurred reads of one band disagree: one took a digit the row decoder
// guessed, and a second wrong digit balanced its check digit, while another
// read of the same band, every digit from the counts, gave another number.
// Such a band must give no text rather than the guessing one.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

class SmallTurnedUpcRun : public MadePageTaskRun {};

TEST_F(SmallTurnedUpcRun, DisagreeingDeblurredReadsGiveNoOtherText)
{
    const struct {
        const char* data;
        const char* text;
        const char* scale;
        const char* steps;  // ImageMagick steps on the symbol zint drew
    } symbols[] = {
        // Read 012345818905: 67 became 81.
        {"01234567890", "012345678905", "0.75",
         " -bordercolor white -border 1 -trim +repage -bordercolor white -border 30 -background white -rotate -10"
         " -blur 0x0.8 +repage"},
        // Read 604238421714.
        {"60423842777", "604238427778", "0.745",
         " -bordercolor white -border 30 -background white -rotate 26.4 -blur 0x0.83 +repage"},
    };
    const struct {
        const char* name;
        const char* task;
    } tasks[] = {
        {"default", R"({"Name": "t"})"},
        {"direct scan", R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_SCAN_DIRECTLY"}]})"},
    };
    for (const auto& s : symbols) {
        for (const auto& t : tasks) {
            SCOPED_TRACE(std::string(s.data) + " " + t.name);
            const std::vector<std::string> reads =
                ReadZintPage(34, s.data, std::string("--scale=") + s.scale + " --notext", s.steps, t.task);
            ExpectTextAloneOrNothing(reads, s.text, false);
        }
    }
}

// A small, blurred EAN-13 saved as JPEG: one deblurred read of its band
// takes every digit from the counts, the others guessed digits and read
// other numbers. Reads that had to guess outweigh no read that did not, so
// the symbol still reads.
TEST_F(SmallTurnedUpcRun, GuessingReadsLeaveAReadFromTheCounts)
{
    ExpectTextAloneOrNothing(
        ReadZintPage(13, "109151105135", "--scale=0.85 --notext",
                     " -bordercolor white -border 30 -background white -rotate -6.9 -blur 0x1.3 +repage -depth 8"
                     " -type Grayscale -quality 77 jpg:- | convert jpg:- -colorspace gray"),
        "1091511051352", true);
}

// Crisp symbols of a pixel and a half a module or less, turned: bars that
// fall between pixels let one attempt read another number whose check
// digit passes by chance, while another attempt on the zone, or a reading
// of another zone over the symbol, gives a second number with no less
// than half the confidence. Nothing tells which is the symbol, so neither
// may come out.
TEST_F(SmallTurnedUpcRun, TwoNumbersOverOneSymbolGiveNoOtherText)
{
    const struct {
        int zintType;
        const char* data;
        const char* text;
        const char* scale;
        const char* turn;
        const char* blur;
    } symbols[] = {
        // Read 9974451910731: the band taken the wrong way round, six
        // digits bent to a parity the first digit allows; rows of the
        // zone read the symbol.
        {13, "653708245347", "6537082453478", "0.765", "-15.4", ""},
        // Read 2505065695003: one digit of the other code set, the first
        // digit following it; two other zones read the symbol.
        {13, "656506569500", "6565065695003", "0.76", "16.6", ""},
        // Read 3138456748935 against another wrong number of a second zone.
        {13, "313825674893", "3138256748937", "0.59", "25.7", ""},
        // Read 581068707266 beside another number read over the symbol.
        {34, "58106870896", "581068708966", "0.565", "-11.1", ""},
        // Read 817273705941 beside two readings of the symbol.
        {34, "81527370594", "815273705947", "0.75", "-23.5", " -blur 0x0.8"},
    };
    for (const auto& s : symbols) {
        SCOPED_TRACE(s.data);
        ExpectTextAloneOrNothing(ReadZintPage(s.zintType, s.data, std::string("--scale=") + s.scale + " --notext",
                                              std::string(" -bordercolor white -border 30 -background white -rotate ") +
                                                  s.turn + s.blur + " +repage"),
                                 s.text, false);
    }
}

// At 1.3 pixels a module one deblurred read of the band bends two digits
// into others of the other code set, and the first digit follows them
// (5615815853472); digits whose spacings the fit strained lose a share of
// their score, and the read falls below what is given out.
TEST_F(SmallTurnedUpcRun, StrainedDigitsKeepABentReadOut)
{
    ExpectTextAloneOrNothing(ReadZintPage(13, "162582585347", "--scale=0.65 --notext",
                                          " -bordercolor white -border 30 -background white -rotate -17.9 +repage"),
                             "1625825853472", false);
}

}  // namespace
