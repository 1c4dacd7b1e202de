#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "falvex/VTMatrix.h"
#include "ostrune/VTRef.h"

namespace qrtest {

constexpr int kPixelsPerModule = 4;
constexpr int kMarginModules = 4;

// A qrencode symbol turned by some degrees, binarised to 255 dark / 0 light,
// with the transform that maps original pixel positions into it.
struct RotatedSymbol {
    veltrosan::VTRef<veltrosan::VTMatrix> image;
    cv::Mat transform;  // 2x3, original pixel index coordinates -> rotated ones
    int version = 0;
    int dimension = 0;  // modules per side
    int pixelsPerModule = kPixelsPerModule;
    int marginModules = kMarginModules;

    // Image position (pixel edges at integers) of a point given in module
    // units from the symbol's top-left corner.
    cv::Point2f modulePoint(float moduleX, float moduleY) const;
};

// How qrencode draws a symbol: pixels per module, quiet zone and level.
struct SymbolStyle {
    int pixelsPerModule = kPixelsPerModule;
    int marginModules = kMarginModules;
    char level = 'M';
};

// Writes a qrencode PNG (4 px per module, 4-module quiet zone unless the
// style says otherwise) of at least the given version; empty image when
// qrencode or the PNG reader fails. micro makes a Micro QR symbol (version
// 1..4, level L).
RotatedSymbol MakeSymbol(int version, double degrees, const std::string& text = "HELLO 12345",
                         bool micro = false, const SymbolStyle& style = SymbolStyle());

// A binary image of the size given, all light.
veltrosan::VTRef<veltrosan::VTMatrix> BlankImage(int width, int height);

// Paints a 7x7-module finder pattern whose top-left module is at (x, y).
void PaintFinder(veltrosan::VTMatrix& image, int x, int y, int module);

}  // namespace qrtest
