// ITF-14 symbols printed light on a dark grey page. Read as dark on light,
// the dark quiet zone inside the bearer box passes for a guard bar and the
// light bearer for the quiet zone beyond it: the data is read one element
// off, and one such reading in ten passes the mod-10 check, giving another
// number. No guard element of ITF is wider than a wide one; the symbols
// printed dark on light still read.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class LightOnDarkItfRun : public MadePageTaskRun {
protected:
    // The texts a task of default settings finds on a 1210x444 page of grey
    // 200 with the symbol on it, the whole page negated when asked.
    std::vector<std::string> ReadPage(const std::string& data, bool negated)
    {
        const cv::Mat gray = loctest::MadePicture(
            m_dir, "page",
            "zint -b 89 --quietzones --scale 1.5 -d " + symboltools::shellQuote(data) +
                " --direct --filetype=png | convert -size 1210x444 'xc:rgb(200,200,200)' png:- -geometry +616+81"
                " -composite -colorspace gray" +
                (negated ? " -negate" : "") + " -depth 8 -type Grayscale");
        EXPECT_FALSE(gray.empty()) << "a symbol generator failed";
        if (gray.empty())
            return {};
        return ReadGreyPage(gray, R"({"Name": "t"})");
    }
};

TEST_F(LightOnDarkItfRun, NegatedItf14OnGreyGivesNoWrongText)
{
    const struct {
        const char* data;
        const char* text;
    } symbols[] = {
        {"1087700406612", "10877004066120"},
        {"7117777412154", "71177774121540"},
        {"5260181590830", "52601815908302"},
    };
    for (const auto& s : symbols) {
        SCOPED_TRACE(s.data);
        EXPECT_EQ(std::vector<std::string>{s.text}, ReadPage(s.data, false));
        for (const std::string& read : ReadPage(s.data, true))
            EXPECT_EQ(s.text, read);
    }
}

}  // namespace
