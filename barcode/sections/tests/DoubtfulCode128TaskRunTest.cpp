// Code 128 symbols of 1.5 px modules, blurred, on a page with a few lines of
// text beside them, read end to end by a template's barcode task. Blur leaves
// several characters of such a row doubtful; trying their next candidates
// until the check character agrees would at times assemble a wrong text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BarcodeTaskRunFixture.h"
#include "LocalizationImages.h"
#include "testsupport/ShellTools.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST_F(BarcodeTaskRun, BlurredSmallCode128BesideTextReadsItsOwnText)
{
    const struct {
        const char* data;
        const char* blur;
    } cases[] = {
        {"0123456789012", "0x0.8"},
        {"0123456789012", "0x1.0"},
        {"40010203040506", "0x0.8"},
        {"HELLO-2026", "0x0.8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " blur " + c.blur);
        const cv::Mat gray = loctest::MadePicture(
            m_dir, "page",
            "zint -b 20 --scale 5 --notext -d " + symboltools::shellQuote(c.data) +
                " --direct --filetype=png | convert png:- -colorspace gray -filter Triangle -resize 15%"
                " -bordercolor white -border 30 -gravity east -background white -splice 240x0"
                " -gravity northeast -font DejaVu-Sans -pointsize 14"
                " -annotate +10+20 'Item no. 4711-B\nNet weight 250 g\nBest before 03/2027'"
                " -blur " + std::string(c.blur) + " -depth 8 -type Grayscale");
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        cv::Mat page;
        cv::cvtColor(gray, page, cv::COLOR_GRAY2BGR);
        entity = MakeRef<KJQImage>();
        document = MakeRef<VT_QVLParameter>();
        ASSERT_TRUE(Init(R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_CONNECTED_BLOCKS"},
                             {"Mode": "LM_SCAN_DIRECTLY"}, {"Mode": "LM_LINES"}], "BarcodeFormatIds": ["BF_CODE_128"]})"));
        ASSERT_EQ(0, Run(page));
        VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this);
        EXPECT_EQ(std::vector<std::string>{c.data}, DecodedTexts());
    }
}

}  // namespace
