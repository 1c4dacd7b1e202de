#pragma once

#include <string>
#include <vector>

#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"
#include "twod/pdf417/BinaryImage.h"

namespace pdf417test {

// Output of a shell command; empty when it fails.
std::string run(const std::string& command);
std::string shellQuote(const std::string& text);

// One row of modules per symbol row, true for a bar.
using Grid = std::vector<std::vector<bool>>;

// zint's --dump of a symbol; widths derived from the row format.
Grid zintDump(const std::string& options, const std::string& data);
// Grid row width for a PDF417 dump (17 * columns + 69) or a MicroPDF417 one.
Grid trimPdf417(const Grid& raw, bool compact);
Grid trimMicro(const Grid& raw);

veltrosan::VTRef<zxing::BitMatrix> toBitMatrix(const Grid& grid);
bool sameGrid(const Grid& grid, const zxing::BitMatrix& matrix);

// Renders the grid with `scale` pixels per module and a quiet zone, 255 for bars.
veltrosan::VTRef<zxing::pdf417::BinaryImage> render(const Grid& grid, int scale, int rowHeight, int quiet);

// A fresh directory for generated files.
std::string tempDir();
// Writes a PNG of a symbol with zint and loads it as a binary image (bars 255).
veltrosan::VTRef<zxing::pdf417::BinaryImage> zintPng(const std::string& options, const std::string& data,
                                                     int rotate);

}  // namespace pdf417test
