// DataMatrix symbols seen strongly sheared or foreshortened on a white box
// face, with the box's dark edges close beside them: the axis-aligned window
// round the zone cannot leave out those edges without cutting the symbol's
// slanted corners off, so the corner search must see the zone alone.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BarcodeTaskRunFixture.h"
#include "LocalizationImages.h"
#include "testsupport/ShellTools.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

struct ShearedSymbol {
    const char* data;
    int modules;   // rows and columns of the square symbol dmtxwrite makes
    int module;    // pixels
    float shear;   // the bottom edge moved right, in symbol widths
    float fore;    // the top edge shortened, in symbol widths
    float blur;
};

class ShearedDataMatrixRun : public BarcodeTaskRun {
protected:
    // The page: the symbol distorted onto a parallelogram-like quadrilateral,
    // a dark band along its lower left and a dark line beyond its right side,
    // each a twentieth of the symbol's width away.
    cv::Mat MakePage(const ShearedSymbol& s, const std::string& name)
    {
        const float w = static_cast<float>(s.modules * s.module);
        const float h = 0.75f * w, gap = 0.05f * w, sx = s.shear * w;
        const int margin = 2 * s.module + 20;
        const int width = static_cast<int>(w * (2.0f + std::abs(s.shear))) + 2 * margin;
        const int height = static_cast<int>(h) + 2 * margin + 40;
        const float x = static_cast<float>(margin) + w * std::max(0.0f, -s.shear) + 60.0f + 0.4f * w;
        const float y = static_cast<float>(margin);
        const float to[4][2] = {{x + w * s.fore / 2, y},
                                {x + w * (1 - s.fore / 2), y + 0.05f * w},
                                {x + sx + w, y + h},
                                {x + sx, y + h}};
        const float from[4][2] = {{x, y}, {x + w, y}, {x + w, y + w}, {x, y + w}};
        std::string points;
        char buffer[160];
        for (int i = 0; i < 4; ++i) {
            std::snprintf(buffer, sizeof buffer, "%.1f,%.1f %.1f,%.1f ", from[i][0], from[i][1], to[i][0], to[i][1]);
            points += buffer;
        }
        const float bx = std::min(to[0][0], to[3][0]) - gap;
        const float rx = std::max(to[1][0], to[2][0]) + gap;
        const float bandTop = y + 0.5f * h;
        std::snprintf(buffer, sizeof buffer, "polygon %.0f,%.0f %.0f,%.0f %.0f,%d %.0f,%d", bx - 50, bandTop, bx,
                      bandTop, bx + 0.3f * w, height, bx - 50 + 0.3f * w, height);
        std::string bands = buffer;
        std::snprintf(buffer, sizeof buffer, " polygon %.0f,0 %.0f,0 %.0f,%d %.0f,%d", rx, rx + 8, rx + 8 + 0.5f * w,
                      height, rx + 0.5f * w, height);
        bands += buffer;
        const std::string m = std::to_string(s.module);
        return loctest::MadePicture(
            m_dir, name,
            "printf %s " + symboltools::shellQuote(s.data) + " | dmtxwrite -d " + m + " -m " + m +
                " | convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                " xc:white \\( png:- -trim +repage \\) -geometry +" + std::to_string(static_cast<int>(x)) + "+" +
                std::to_string(static_cast<int>(y)) + " -composite -virtual-pixel white -distort Perspective '" +
                points + "' -fill gray20 -draw '" + bands + "' -blur 0x" + std::to_string(s.blur) +
                " -colorspace Gray -depth 8 -type Grayscale");
    }
};

TEST_F(ShearedDataMatrixRun, ShearedSymbolsBesideDarkEdgesReadThroughTheTask)
{
    const ShearedSymbol symbols[] = {
        {"KIT-88-SHEAR", 16, 8, 0.30f, 0.0f, 0.6f},
        {"http://datamatrixcode.net", 22, 10, 0.45f, 0.10f, 1.2f},
        {"http://datamatrixcode.net", 22, 8, 0.45f, 0.10f, 1.2f},
        {"PERSPECTIVE SHEAR TEST 0123456789", 26, 12, -0.40f, 0.20f, 1.2f},
    };
    int n = 0;
    for (const ShearedSymbol& s : symbols) {
        SCOPED_TRACE(std::string(s.data) + " module " + std::to_string(s.module) + " shear " +
                     std::to_string(s.shear));
        const cv::Mat gray = MakePage(s, "sheared" + std::to_string(n++));
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        ASSERT_EQ(0, RunAfresh(gray, R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_CONNECTED_BLOCKS"},
                                        {"Mode": "LM_SCAN_DIRECTLY"}, {"Mode": "LM_LINES"}],
                                        "BarcodeFormatIds": ["BF_DATAMATRIX"]})"));
        EXPECT_EQ(std::vector<std::string>{s.data}, DecodedTexts());
        VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this);
    }
}

}  // namespace
