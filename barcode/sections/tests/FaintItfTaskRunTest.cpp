// Interleaved 2 of 5 symbols at 2 to 3 px a module, blurred about a module's
// half, with lowered contrast, turned a few degrees or under mild glare,
// read end to end by a template's barcode task. Blur thins the narrow bars
// and spreads the narrow spaces over several lengths in the binary image, so
// that a wide space becomes the most frequent one: the zone must still pass
// for bars, not texture. ITF has no check digit, so the test asks for the
// whole text and nothing else.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class FaintItfRun : public MadePageTaskRun {
protected:
    std::vector<std::string> ReadMadePage(const std::string& data, const std::string& zintOptions,
                                          const std::string& steps)
    {
        return MadePageTaskRun::ReadMadePage(3, data, "BF_ITF", zintOptions, steps);
    }
};

TEST_F(FaintItfRun, BlurredLowContrastItfReadsWhole)
{
    // zint pads an odd digit count with a leading zero.
    const struct {
        const char* data;
        std::string text;
    } symbols[] = {
        {"12345678901234", "12345678901234"},
        {"9876543210", "9876543210"},
        {"1234567", "01234567"},
    };
    // Glare rising toward the left edge, gone before the middle.
    const auto glare = [](const char* strength) {
        return std::string(" \\( +clone -fx 'min(0.93, max(0, (1-i/(w*0.6))*") + strength +
               "))' \\) -compose screen -composite";
    };
    const struct {
        const char* name;
        const char* zint;
        std::string steps;
    } conditions[] = {
        {"2 px, blur 1, 35-80 %", "--scale 2 --height 60", " -blur 0x1 +level 35%,80%"},
        {"2 px, blur 0.8, 20-80 %", "--scale 2 --height 60", " -blur 0x0.8 +level 20%,80%"},
        {"2 px, blur 1.2, 45-80 %", "--scale 2 --height 60", " -blur 0x1.2 +level 45%,80%"},
        {"2 px, turned 4, blur 1.2, 35-80 %", "--scale 2 --height 60",
         " -background white -rotate 4 -blur 0x1.2 +level 35%,80%"},
        {"2.5 px, turned -3, blur 1, 45-80 %", "--scale 2.5 --height 50",
         " -background white -rotate -3 -blur 0x1 +level 45%,80%"},
        {"3 px, blur 1.2, 35-80 %", "--scale 3 --height 40", " -blur 0x1.2 +level 35%,80%"},
        {"2 px, mild glare, blur 1, 35-80 %", "--scale 2 --height 40", glare("0.7") + " -blur 0x1 +level 35%,80%"},
        {"3 px, mild glare, blur 1, 35-80 %", "--scale 3 --height 60", glare("0.8") + " -blur 0x1 +level 35%,80%"},
    };
    for (const auto& s : symbols) {
        for (const auto& c : conditions) {
            SCOPED_TRACE(std::string(s.data) + " " + c.name);
            EXPECT_EQ(std::vector<std::string>{s.text}, ReadMadePage(s.data, c.zint, c.steps));
        }
    }
}

TEST_F(FaintItfRun, GlareOverTheFarEndGivesNoShortenedText)
{
    // A slanted band of glare, blurred, screened over the symbol with its
    // centre at the given share of the page width; then grain. At full
    // strength it erases the last pair and the stop, and the bars left
    // before it end in a stop-like wide, narrow, narrow run. Milder glare
    // leaves the whole symbol readable.
    const auto band = [](const char* strength, const char* centre) {
        return std::string(" \\( +clone -fx 'abs(i - w*(") + centre + " - 0.01 + 0.02*j/h)) < w*0.04 ? 1 : 0'" +
               " -blur 0x4 -evaluate multiply " + strength + " \\) -compose screen -composite -compose over" +
               " -blur 0x0.6 -seed 7 -attenuate 0.4 +noise Gaussian";
    };
    const struct {
        const char* data;
        const char* zint;
        const char* centre;
    } symbols[] = {
        {"123456", "--scale 2 --height 50", "0.85"},
        {"12345678", "--scale 3 --height 50", "0.70"},
        {"9876543210", "--scale 2 --height 50", "0.85"},
    };
    for (const auto& s : symbols) {
        SCOPED_TRACE(std::string(s.data) + " " + s.zint + " glare at " + s.centre);
        EXPECT_EQ(std::vector<std::string>{s.data}, ReadMadePage(s.data, s.zint, band("0.7", s.centre)))
            << "mild glare";
        // ITF has no check digit: what is read must be the whole text.
        for (const std::string& text : ReadMadePage(s.data, s.zint, band("1.0", s.centre)))
            EXPECT_EQ(s.data, text) << "full glare";
    }
}

}  // namespace
