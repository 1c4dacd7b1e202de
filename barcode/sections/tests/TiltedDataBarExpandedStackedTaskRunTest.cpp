// A tilted, lightly blurred DataBar Expanded Stacked symbol on a grey page.
// A row of it read as DataBar Omnidirectional: two characters of 17 modules
// taken as the outer ones of 16, the inner ones and the check passing by
// chance, and Expanded finders A and C taken for Omnidirectional finders.
// Those finders' element widths fit the Expanded patterns far better than
// any of the nine Omnidirectional ones. Default settings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, TiltedDataBarExpandedStackedIsNotReadAsOmnidirectional)
{
    const cv::Mat gray = loctest::MadePicture(
        m_dir, "page",
        "zint -b 81 --cols 2 --quietzones --scale 2.5 --bg C8C8C8 -d '[01]76271616235985[10]0AQ'"
        " --direct --filetype=png | convert -size 702x595 'xc:rgb(203,203,203)' png:- -geometry +51+148"
        " -composite -colorspace gray -background 'rgb(203,203,203)' -rotate -6.0 -blur 0x0.7"
        " -depth 8 -type Grayscale");
    ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
    EXPECT_EQ(std::vector<std::string>{"0176271616235985100AQ"}, ReadGreyPage(gray, R"({"Name": "t"})"));
}

}  // namespace
