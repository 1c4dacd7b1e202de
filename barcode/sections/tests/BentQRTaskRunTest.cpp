// QR Codes bent as on a bottle or a can, made by qrencode and ImageMagick's
// barrel distortion. Their modules are smaller near the finder patterns than
// one transform through the finder centres says: the grid positions beside
// the patterns, corners of the blocks sampled between alignment patterns,
// fell a module off and the blocks at the patterns read wrong.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, BentQRCodesRead)
{
    const struct {
        const char* qrencode;
        const char* barrel;  // ImageMagick's barrel coefficients
    } cases[] = {
        {"-v 7 -l Q -s 4", "0 0.10 0"},
        {"-v 9 -l Q -s 5", "0 0.08 0"},
        {"-v 10 -l M -s 4", "0 0.08 0"},
        // Bent the other way, the modules by the patterns larger.
        {"-v 9 -l M -s 3", "0 -0.06 0"},
    };
    const std::string text = "barrel on a bottle shoulder";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.qrencode) + " barrel " + c.barrel);
        const cv::Mat gray = loctest::MadePicture(
            m_dir, "bent",
            std::string("qrencode ") + c.qrencode + " -m 4 -o - -- " + symboltools::shellQuote(text) +
                " | convert png:- -virtual-pixel white -distort Barrel '" + c.barrel + "'" +
                " -colorspace gray -depth 8 -type Grayscale");
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        EXPECT_EQ(std::vector<std::string>{text},
                  ReadGreyPage(gray, R"({"Name": "t", "BarcodeFormatIds": ["BF_QR_CODE"]})"));
    }
}

}  // namespace
