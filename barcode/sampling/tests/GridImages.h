#pragma once

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"

// Module grids drawn upright into images, for cases a generator cannot make.
namespace samplingtest {

struct GridImage {
    veltrosan::VTRef<veltrosan::VTMatrix> binary;  // 255 dark
    veltrosan::VTRef<veltrosan::VTMatrix> grey;    // 0 dark, 255 light
    int pixelsPerModule = 0;
    int quiet = 0;  // quiet zone in pixels
    int dimension = 0;

    // The zone of the symbol with QR finder records at the three corners
    // (only the top-left one for Micro QR).
    veltrosan::kjq::KJQ_CodeArea zone(bool qr) const;
};

GridImage RenderGrid(const zxing::BitMatrix& grid, int pixelsPerModule, int quietModules = 4);

// qrencode's module grid of the text (micro: Micro QR).
veltrosan::VTRef<zxing::BitMatrix> QrencodeGrid(const std::string& text, int version, char level, bool micro);

}  // namespace samplingtest
