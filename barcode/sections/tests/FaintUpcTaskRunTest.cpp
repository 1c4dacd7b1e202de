// Faintly printed UPC symbols read end to end by a template's barcode task:
// bars some 30 grey levels darker than the page, blurred, with or without a
// dark text block beside them or glare over part of them. The threshold
// attempt comes first in every linear zone, and its judgement decides
// whether the later attempts run. Under glare strong enough to erase the
// outer guard bars from the binary image, the zone's ends come from the grey
// rows.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

struct UpcSymbol {
    int zintType;
    const char* data;
    const char* formatId;
    std::string text;
};

class FaintUpcRun : public MadePageTaskRun {
protected:
    std::vector<std::string> ReadMadePage(const UpcSymbol& s, const std::string& zintOptions, const std::string& steps)
    {
        return MadePageTaskRun::ReadMadePage(s.zintType, s.data, s.formatId, zintOptions, steps);
    }
};

TEST_F(FaintUpcRun, FaintUpcPagesReadThroughTheTask)
{
    const UpcSymbol symbols[] = {
        {37, "0496580", "BF_UPC_E", "04965802"},
        {34, "85481800011", "BF_UPC_A", "854818000116"},
    };
    const struct {
        const char* name;
        const char* steps;
    } conditions[] = {
        {"30 levels", " -blur 0x0.6 +level 56%,68%"},
        {"26 levels", " -blur 0x0.6 +level 58%,68%"},
        {"30 levels, enlarged", " -resize 130% -blur 0x0.8 +level 56%,68%"},
        {"30 levels, dark text beside",
         " -blur 0x0.6 +level 56%,68% -gravity northeast -fill gray30 -font DejaVu-Sans-Bold -pointsize 24"
         " -annotate +6+4 01"},
        // Glare rising from the left edge to halve the symbol's contrast,
        // ending short of its right end.
        {"enlarged, glare to 73%, dark text beside",
         " -resize 200% \\( +clone -fx 'i<w*0.73 ? min(1,i/(w*0.44))*0.5 : 0' \\) -compose screen -composite"
         " -blur 0x1.2 +level 50%,68% -gravity northeast -fill gray30 -font DejaVu-Sans-Bold -pointsize 24"
         " -annotate +6+4 01"},
    };
    for (const auto& s : symbols) {
        for (const auto& c : conditions) {
            SCOPED_TRACE(std::string(s.data) + " " + c.name);
            EXPECT_EQ(std::vector<std::string>{s.text}, ReadMadePage(s, "--scale 1 --height 40", c.steps));
        }
    }
}

TEST_F(FaintUpcRun, GlaredGuardBarsReadThroughTheTask)
{
    const UpcSymbol symbols[] = {
        {13, "590123412345", "BF_EAN_13", "5901234123457"},
        {34, "85481800011", "BF_UPC_A", "854818000116"},
    };
    // Glare fading out toward the middle leaves the left guard bars some 12
    // grey levels below the page, the bars beside them 20 to 30.
    const std::string glare = " \\( +clone -fx 'min(0.93, max(0, (1-i/(w*0.6))*1.18))' \\) -compose screen -composite"
                              " -blur 0x1 +level 35%,80%";
    const struct {
        const char* name;
        std::string steps;
    } conditions[] = {
        {"glare", glare},
        {"glare, text beside",
         glare + " -gravity east -fill gray20 -font DejaVu-Sans -pointsize 16 -annotate 90x90+26+0 2007-5585"},
    };
    for (const auto& s : symbols) {
        for (const auto& c : conditions) {
            SCOPED_TRACE(std::string(s.data) + " " + c.name);
            EXPECT_EQ(std::vector<std::string>{s.text}, ReadMadePage(s, "--scale 2 --height 60", c.steps));
        }
    }
}

// A slanted glare band over the right half of a UPC-A thins the lighter bars
// there: a 1 read as its twin 7 (same centre lines) took a check digit that
// balanced. The task must read the right text or nothing.
TEST_F(FaintUpcRun, GlareBandOverTheRightHalfGivesNoWrongText)
{
    const UpcSymbol upc = {34, "85481800011", "BF_UPC_A", "854818000116"};
    const std::string shadows = " \\( +clone -fill white -colorize 100 -fill gray45 -draw 'rectangle 262,0 270,176'"
                                " -fill gray70 -draw 'rectangle 278,0 290,176' -blur 0x2 \\) -compose multiply -composite";
    const struct {
        const char* name;
        bool shadows;
        const char* glare;
        int scale;
        int seed;
        bool mustRead;
    } cases[] = {
        {"faint glare, shadows, small", true, "0.40", 70, 1, true},
        {"glare", false, "0.60", 80, 1, false},
        {"glare, other noise", false, "0.60", 80, 2, false},
        {"strong glare, shadows", true, "0.80", 80, 1, false},
        {"glare, shadows, small", true, "0.60", 70, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string steps = (c.shadows ? shadows : std::string()) +
                                  " \\( +clone -fill black -colorize 100 -fill white -draw 'polygon 208,0 232,0 244,176 220,176'"
                                  " -blur 0x5 -evaluate multiply " + c.glare + " \\) -compose screen -composite -resize " +
                                  std::to_string(c.scale) + "% -blur 0x0.6 -seed " + std::to_string(c.seed) +
                                  " -attenuate 0.4 +noise Gaussian";
        const std::vector<std::string> texts = ReadMadePage(upc, "--scale 1", steps);
        for (const std::string& t : texts) {
            EXPECT_EQ(upc.text, t);
        }
        if (c.mustRead) {
            EXPECT_EQ(std::vector<std::string>{upc.text}, texts);
        }
    }
}

// A slanted glare band over the right half of the bars of a UPC-A made at
// full size, shrunk to scale per cent and grained with the seed.
std::string GlareBandSteps(const char* glare, int scale, int seed)
{
    return " -bordercolor white -border 40x30 \\( +clone -fill black -colorize 100 -fill white"
           " -draw 'polygon 208,0 232,0 244,176 220,176' -blur 0x5 -evaluate multiply " +
           std::string(glare) + " \\) -compose screen -composite -resize " + std::to_string(scale) +
           "% -blur 0x0.6 -seed " + std::to_string(seed) + " -attenuate 0.4 +noise Gaussian";
}

// Under a fainter glare band the first modes read the symbol only under the
// reporting floor. Such a read is dropped, so it must not end the walk or
// hide the symbol from the modes that read it well.
TEST_F(FaintUpcRun, AReadUnderTheFloorLeavesTheSymbolToLaterModes)
{
    const struct {
        const char* glare;
        int seed;
    } cases[] = {{"0.40", 1}, {"0.40", 2}, {"0.50", 2}, {"0.70", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("glare ") + c.glare + " seed " + std::to_string(c.seed));
        EXPECT_EQ(std::vector<std::string>{"854818000116"},
                  ReadZintPage(34, "85481800011", "--scale 1", GlareBandSteps(c.glare, 80, c.seed)));
    }
}

// Under the band the first zone's deblurred read takes a digit the row
// decoder guessed, which the centre lines do not bear out, and a second
// wrong digit balances the check digit. Such a read must not settle the
// place: a later mode reads the symbol right.
TEST_F(FaintUpcRun, AReadWithAGuessedDigitLeavesTheSymbolToLaterModes)
{
    const struct {
        const char* glare;
        int scale;
        int seed;
    } cases[] = {{"0.40", 65, 1}, {"0.60", 80, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("glare ") + c.glare + " at " + std::to_string(c.scale) + "% seed " +
                     std::to_string(c.seed));
        EXPECT_EQ(std::vector<std::string>{"854818000116"},
                  ReadZintPage(34, "85481800011", "--scale 1", GlareBandSteps(c.glare, c.scale, c.seed)));
    }
}

}  // namespace
