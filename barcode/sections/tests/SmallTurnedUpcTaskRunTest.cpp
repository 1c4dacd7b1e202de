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

}  // namespace
