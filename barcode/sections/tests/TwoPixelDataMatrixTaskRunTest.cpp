// DataMatrix symbols of two pixels a module, keystoned, turned and blurred:
// a light module between dark ones blurs to a grey that the zone's
// binarisation calls dark, so the grid sampled through the right corners
// carries more wrong modules than the error correction mends.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// One symbol and the distortions put on it. Rows and columns count modules; together they must be
// a size in the version table when zint draws it.
struct SmallSymbol {
    const char* data;
    int rows, columns;
    bool zint;       // else dmtxwrite
    float keystone;  // the far side shortened by this share of its length
    bool bottom;     // the bottom side is the far one, else the right side
    float turn;      // degrees
    float blur;
};

class TwoPixelDataMatrixRun : public MadePageTaskRun {
protected:
    cv::Mat MakePage(const SmallSymbol& s, const std::string& name)
    {
        // zint names the sizes by version.
        static const int kVersions[][3] = {{10, 10, 1}, {12, 12, 2},  {14, 14, 3},  {16, 16, 4},  {18, 18, 5},
                                           {20, 20, 6}, {22, 22, 7},  {24, 24, 8},  {26, 26, 9},  {8, 18, 25},
                                           {8, 32, 26}, {12, 26, 27}, {12, 36, 28}, {16, 36, 29}, {16, 48, 30}};
        // Stays 0 when no entry matches, which only matters to zint, as dmtxwrite is given the
        // size as text.
        int version = 0;
        for (const auto& v : kVersions)
            if (v[0] == s.rows && v[1] == s.columns)
                version = v[2];
        const std::string size = std::to_string(s.rows) + "x" + std::to_string(s.columns);
        // Both ways end in the same bare symbol, 2 * columns by 2 * rows pixels: zint draws two
        // pixels a module at scale 1, and the two-pixel margin of dmtxwrite is shaved off. Each
        // ends in an open convert command, to which the shared steps are added.
        const std::string symbol = s.zint ? "zint -b 71 --vers=" + std::to_string(version) +
                                                " --scale=1 --direct --filetype=png -d " +
                                                symboltools::shellQuote(s.data) + " | convert png:-"
                                          : "printf %s " + symboltools::shellQuote(s.data) + " | dmtxwrite -s " +
                                                size + " -d 2 -m 2 | convert png:- -shave 2x2";
        const int border = 12;
        // Width and height of the picture with its border, which the corner list must match: 18
        // columns give 36 + 24 = 60 pixels.
        const float w = static_cast<float>(2 * s.columns + 2 * border);
        const float h = static_cast<float>(2 * s.rows + 2 * border);
        // Half of what the far side loses, taken off at each end. For 18x18 with a keystone of
        // 0.15 at the bottom, d = 0.15 * 60 / 2 = 4.5, so the bottom runs from 4.5 to 55.5 and is
        // 51 long, 85% of 60.
        const float d = s.keystone * (s.bottom ? w : h) / 2.0f;
        char corners[200];
        // Pairs of source and target points, clockwise from the top left. The two corners of the
        // near side map to themselves; those of the far side move towards each other by d.
        if (s.bottom)
            std::snprintf(corners, sizeof corners, "0,0 0,0 %g,0 %g,0 %g,%g %g,%g 0,%g %g,%g", w, w, w, h, w - d, h, h,
                          d, h);
        else
            std::snprintf(corners, sizeof corners, "0,0 0,0 %g,0 %g,%g %g,%g %g,%g 0,%g 0,%g", w, w, d, w, h, w, h - d,
                          h, h);
        char steps[120];
        std::snprintf(steps, sizeof steps, " -background white -rotate %.1f -blur 0x%.2f", s.turn, s.blur);
        // The border must come before the distortion, because the corners are those of the
        // bordered picture. The turn follows the keystone, and the blur comes last so that it acts
        // on the final pixels. The corner list holds spaces and is quoted for the shell.
        return loctest::MadePicture(m_dir, name,
                                    symbol + " -colorspace gray -bordercolor white -border " + std::to_string(border) +
                                        " -virtual-pixel white -distort Perspective '" + corners + "'" + steps +
                                        " -depth 8 -type Grayscale");
    }
};

TEST_F(TwoPixelDataMatrixRun, BlurredKeystonedSymbolsOfTwoPixelModulesRead)
{
    // Square and rectangular sizes from both generators, with the far side at the bottom or at the
    // right.
    const SmallSymbol symbols[] = {
        {"3dFcYEgk", 18, 18, false, 0.15f, true, -33.7f, 0.6f},
        {"WAAPVdg5V", 16, 16, true, 0.2f, true, 23.5f, 0.6f},
        {"WRUVP1Q", 12, 36, false, 0.2f, true, 10.1f, 0.6f},
        {"MBT", 12, 12, false, 0.3f, false, -21.5f, 0.45f},
        {"BFCneH7bSeJCZF9AVYEFa50PV0", 24, 24, false, 0.15f, true, 34.6f, 0.6f},
        {"edRTPQ0C3SA2WPPX", 16, 36, true, 0.3f, true, -22.5f, 0.45f},
        {"e94kJP6VMmVP7KGXJ4Wb", 26, 26, true, 0.15f, false, -12.8f, 0.6f},
        {"2dRdaU2gea559C2LJ717GfK74TEaHkMBa", 16, 48, true, 0.15f, false, 30.0f, 0.45f},
    };
    int n = 0;
    for (const SmallSymbol& s : symbols) {
        SCOPED_TRACE(std::string(s.data) + " " + std::to_string(s.rows) + "x" + std::to_string(s.columns) +
                     " turned " + std::to_string(s.turn));
        const cv::Mat gray = MakePage(s, "small" + std::to_string(n++));
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        // The whole list is compared, so a second reading fails the test as much as a missing one.
        EXPECT_EQ(std::vector<std::string>{s.data},
                  ReadGreyPage(gray, R"({"Name": "t", "BarcodeFormatIds": ["BF_DATAMATRIX"]})"));
    }
}

}  // namespace
