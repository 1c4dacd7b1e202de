// Code 128 symbols of 1.5 to 1.7 px modules, blurred, on a page with a few lines of
// text beside them, read end to end by a template's barcode task. Blur leaves
// several characters of such a row doubtful; trying their next candidates
// until the check character agrees would at times assemble a wrong text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, BlurredSmallCode128BesideTextReadsItsOwnText)
{
    const struct {
        const char* data;
        const char* resize;  // of 10 px modules
        const char* blur;
    } cases[] = {
        {"0123456789012", "15%", "0x0.8"},
        {"0123456789012", "15%", "0x1.0"},
        {"0123456789012", "17%", "0x0.8"},
        {"40010203040506", "15%", "0x0.8"},
        {"HELLO-2026", "15%", "0x0.8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " resized " + c.resize + " blur " + c.blur);
        const std::string textBeside = TextBeside() + " -blur " + c.blur;
        EXPECT_EQ(std::vector<std::string>{c.data},
                  ReadMadePage(20, c.data, "BF_CODE_128", "--scale 5 --notext", textBeside,
                               std::string(" -filter Triangle -resize ") + c.resize));
    }
}

}  // namespace
