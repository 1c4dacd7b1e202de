// EAN-8 symbols blurred to about half a module and grained, one turned half
// round in mild perspective, one in low contrast. Read backwards, the right
// half's set C characters come out as set B, and a wrong eight digits pass
// the mod-10 check one time in ten. EAN-8 has no parity pattern: its left
// half is all set A, and a reading with set B digits is none of it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class BackwardEan8Run : public MadePageTaskRun {};

TEST_F(BackwardEan8Run, BlurredEan8GivesNoBackwardReading)
{
    const struct {
        const char* data;
        const char* text;
        const char* size;
        const char* steps;
    } pages[] = {
        {"7459503", "74595037", "-resize 23.180% -bordercolor white -border 15x29",
         " -border 43x55 -virtual-pixel white -distort Perspective"
         " '0,0 13.5,-12.9 298,0 303.3,8.0 298,265 280.5,266.3 0,265 -6.8,255.5' -rotate 180.0 -blur 0x1.20"
         " -seed 16 -attenuate 0.31 +noise Gaussian"},
        {"5245070", "52450709", "-resize 16.643% -bordercolor white -border 10x12",
         " -border 26x32 -blur 0x0.82 +level 27%,64% -seed 2 -attenuate 0.61 +noise Gaussian"},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.text);
        const cv::Mat gray = loctest::MadePicture(
            m_dir, "page",
            std::string("zint -b 13 --scale 5 --quietzones --notext -d ") + p.data +
                " --direct --filetype=png | convert png:- -colorspace gray " + p.size + " -background white" +
                p.steps + " +repage -depth 8 -type Grayscale");
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        EXPECT_EQ(std::vector<std::string>{p.text}, ReadGreyPage(gray, R"({"Name": "t"})"));
    }
}

}  // namespace
