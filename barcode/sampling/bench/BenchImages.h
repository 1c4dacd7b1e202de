#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "falvex/VTMatrix.h"
#include "ostrune/VTRef.h"

namespace samplingbench {

// A generator's symbol as grey image and binarised (255 dark).
struct BenchImage {
    cv::Mat grey;
    veltrosan::VTRef<veltrosan::VTMatrix> binary;
    veltrosan::VTRef<veltrosan::VTMatrix> greyImage;
    bool empty() const { return grey.empty(); }
};

// Runs "head -o <file> tail" in a scratch folder and reads the PNG back;
// empty when the generator fails.
BenchImage RenderSymbol(const std::string& head, const std::string& tail);

// A zint MaxiCode of pixelsPerModule pixels a column with exact hexagons
// (zint's vector output drawn by ImageMagick) and a light margin of two
// columns.
BenchImage RenderMaxiCode(const std::string& options, const std::string& text, int pixelsPerModule);

}  // namespace samplingbench
