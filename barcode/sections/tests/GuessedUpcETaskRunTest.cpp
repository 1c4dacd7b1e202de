// A UPC-E symbol at 3.8 px a module, blurred over a third of a module and
// grained. Several of its digits match no row better than a guess, and the
// result assembly may swap a digit for a next candidate that matches as
// poorly; the parity check passes one such set in thirty-two, giving another
// number.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class GuessedUpcERun : public MadePageTaskRun {};

TEST_F(GuessedUpcERun, BlurredGrainyUpcEGivesItsOwnNumber)
{
    // The grain's seeds under which a guessed set of digits passed.
    for (const char* seed : {"1", "2", "4"}) {
        SCOPED_TRACE(std::string("grain seed ") + seed);
        const cv::Mat gray = loctest::MadePicture(
            m_dir, "page",
            std::string("zint -b 37 --scale 5 --quietzones --notext -d 0336562 --direct --filetype=png"
                        " | convert png:- -colorspace gray -resize 37.789% -bordercolor white -border 15x17"
                        " -background white -border 33x42 -blur 0x1.36 -seed ") +
                seed + " -attenuate 0.48 +noise Gaussian +repage -depth 8 -type Grayscale");
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        EXPECT_EQ(std::vector<std::string>{"03365625"}, ReadGreyPage(gray, R"({"Name": "t"})"));
    }
}

}  // namespace
