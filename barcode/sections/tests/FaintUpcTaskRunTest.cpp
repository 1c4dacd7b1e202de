// Faintly printed UPC symbols read end to end by a template's barcode task:
// bars some 30 grey levels darker than the page, blurred, with or without a
// dark text block beside them or glare over part of them. The threshold
// attempt comes first in every linear zone, and its judgement decides
// whether the later attempts run.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BarcodeTaskRunFixture.h"
#include "LocalizationImages.h"
#include "testsupport/ShellTools.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST_F(BarcodeTaskRun, FaintUpcPagesReadThroughTheTask)
{
    const struct {
        int zintType;
        const char* data;
        const char* formatId;
        std::string text;
    } symbols[] = {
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
            const cv::Mat gray = loctest::MadePicture(
                m_dir, "page",
                "zint -b " + std::to_string(s.zintType) + " --scale 1 --height 40 -d " +
                    symboltools::shellQuote(s.data) +
                    " --direct --filetype=png | convert png:- -colorspace gray -bordercolor white -border 40x30" +
                    c.steps + " -depth 8 -type Grayscale");
            ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
            cv::Mat page;
            cv::cvtColor(gray, page, cv::COLOR_GRAY2BGR);
            entity = MakeRef<KJQImage>();
            document = MakeRef<VT_QVLParameter>();
            ASSERT_TRUE(Init(R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_CONNECTED_BLOCKS"},
                                 {"Mode": "LM_SCAN_DIRECTLY"}, {"Mode": "LM_LINES"}], "BarcodeFormatIds": [")" +
                             std::string(s.formatId) + "\"]}"));
            ASSERT_EQ(0, Run(page));
            VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this);
            EXPECT_EQ(std::vector<std::string>{s.text}, DecodedTexts());
        }
    }
}

}  // namespace
