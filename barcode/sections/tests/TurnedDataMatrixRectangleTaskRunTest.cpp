// Rectangular DataMatrix symbols turned well off the axes: a thin symbol
// fills only a small share of its bounding rectangle then, and the
// connected-block mode must still keep its block for decoding.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BarcodeTaskRunFixture.h"
#include "LocalizationImages.h"
#include "testsupport/ShellTools.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// One symbol to draw and read back. The size is matched as text, so it must be spelled as the
// version table and dmtxwrite have it, such as 8x32.
struct TurnedRectangle {
    const char* data;
    const char* size;  // rows x columns
    bool zint;         // else dmtxwrite
    int module;        // pixels
    float turn;        // degrees
    float blur;
};

class TurnedDataMatrixRectangleRun : public BarcodeTaskRun {
protected:
    cv::Mat MakePage(const TurnedRectangle& s, const std::string& name)
    {
        // zint names the rectangles by version: 8x18 is 25, the next 8x32 and so on.
        static const char* const kVersions[][2] = {{"8x18", "25"},  {"8x32", "26"},  {"12x26", "27"},
                                                   {"12x36", "28"}, {"16x36", "29"}, {"16x48", "30"}};
        // Stays empty for a size outside the table, so a zint case needs one of these six;
        // dmtxwrite takes the size itself.
        std::string version;
        for (const auto& v : kVersions)
            if (std::string(v[0]) == s.size)
                version = v[1];
        const std::string m = std::to_string(s.module);
        // zint draws two pixels a module at scale 1, so the scale is half the module: 3 pixels
        // give 1.5. dmtxwrite takes pixels directly and reads the data from its input, where
        // printf %s adds no newline that would be encoded too.
        const std::string symbol =
            s.zint ? "zint -b 71 --vers=" + version + " --scale=" + std::to_string(s.module / 2.0) + " --direct -d " +
                         symboltools::shellQuote(s.data)
                   : "printf %s " + symboltools::shellQuote(s.data) + " | dmtxwrite -s " + s.size + " -d " + m +
                         " -m " + m;
        // The border goes on before the turn and is 8 modules wide, 24 pixels for a module of 3;
        // the white background fills the corners that the turn opens.
        return loctest::MadePicture(m_dir, name,
                                    symbol + " | convert png:- -bordercolor white -border " +
                                        std::to_string(8 * s.module) + " -background white -rotate " +
                                        std::to_string(s.turn) + " -blur 0x" + std::to_string(s.blur) +
                                        " -colorspace Gray -depth 8 -type Grayscale");
    }
};

TEST_F(TurnedDataMatrixRectangleRun, ThinTurnedRectanglesReadThroughConnectedBlocks)
{
    // Each turn lies at least 32 degrees from the nearest axis: 148 is 32 short of a half turn,
    // 214 is 34 past it.
    const TurnedRectangle symbols[] = {
        {"TURN8X32", "8x32", false, 3, 214.0f, 0.1f},
        {"Kit0832", "8x32", true, 2, 148.0f, 0.3f},
        {"Rect12x36turn", "12x36", false, 3, 40.0f, 0.15f},
        {"Sixteen by 48 turned", "16x48", false, 4, 50.0f, 0.3f},
        {"RECT1648Z", "16x48", true, 3, 322.0f, 0.2f},
    };
    int n = 0;
    for (const TurnedRectangle& s : symbols) {
        SCOPED_TRACE(std::string(s.data) + " " + s.size + " turned " + std::to_string(s.turn));
        const cv::Mat gray = MakePage(s, "turned" + std::to_string(n++));
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        cv::Mat page;
        cv::cvtColor(gray, page, cv::COLOR_GRAY2BGR);
        // One fixture object runs all the symbols, so each gets a new image and parameter object
        // before Init.
        entity = MakeRef<KJQImage>();
        document = MakeRef<VT_QVLParameter>();
        ASSERT_TRUE(Init(R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_CONNECTED_BLOCKS"}],
                             "BarcodeFormatIds": ["BF_DATAMATRIX"]})"));
        ASSERT_EQ(0, Run(page));
        EXPECT_EQ(std::vector<std::string>{s.data}, DecodedTexts());
        // Drops what is cached for this fixture before the next symbol; a failed ASSERT leaves the
        // test without coming here.
        VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this);
    }
}

}  // namespace
