#pragma once

// Patch-code sheets drawn by ImageMagick from the bar table: a 1700 x 2200
// page with the mark near its left border, optionally mirrored onto the
// right one, then turned. Tests that use it link opencv_imgcodecs.
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "falvex/VTMatrix.h"
#include "oned/KJQPatchCodeFragmentDecoder.h"
#include "testsupport/ShellTools.h"

namespace onedtest {

constexpr int kPatchPageWidth = 1700;
constexpr int kPatchPageHeight = 2200;

// Element widths of a patch-code type in units: bars from the table, spaces 2.
inline std::vector<int> MarkUnits(int row)
{
    using namespace veltrosan::kjq;
    std::vector<int> units;
    for (int b = 0; b < kPatchCodeBars; ++b) {
        units.push_back(PATCHCODE_PATTERNS[row * kPatchCodeBars + b]);
        if (b + 1 < kPatchCodeBars)
            units.push_back(PATCHCODE_PATTERNS_SPACE[b]);
    }
    return units;
}

// The ImageMagick draw commands of a mark whose first bar starts at x, bars
// running from y 150 to 1250.
inline std::string MarkDraw(int row, int unit, int x, bool mirrored)
{
    std::string draw;
    const std::vector<int> units = MarkUnits(row);
    for (size_t e = 0; e < units.size(); ++e) {
        const int w = units[e] * unit;
        if (e % 2 == 0) {
            const int x0 = mirrored ? kPatchPageWidth - 1 - x - (w - 1) : x;
            draw += " -draw 'rectangle " + std::to_string(x0) + ",150 " + std::to_string(x0 + w - 1) + ",1250'";
        }
        x += w;
    }
    return draw;
}

// The page of type row in file (bars 255), turned clockwise by rotate
// degrees; null when ImageMagick failed.
inline veltrosan::VTRef<veltrosan::VTMatrix> PatchCodePage(const std::string& file, int row, int unit, int rotate,
                                                           bool bothSides = false, int x = 60)
{
    std::string draw = MarkDraw(row, unit, x, false);
    if (bothSides)
        draw += MarkDraw(row, unit, x, true);
    symboltools::runChecked("convert -size " + std::to_string(kPatchPageWidth) + "x" +
                            std::to_string(kPatchPageHeight) + " xc:white -fill black" + draw + " -rotate " +
                            std::to_string(rotate) + " " + symboltools::shellQuote(file));
    cv::Mat grey = cv::imread(file, cv::IMREAD_GRAYSCALE);
    if (grey.empty())
        return {};
    cv::Mat bars = grey < 128;
    return veltrosan::MakeRef<veltrosan::VTMatrix>(bars);
}

}  // namespace onedtest
