#pragma once

#include <string>
#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTRef.h"
#include "testsupport/ModuleGrids.h"
#include "twod/common/BitMatrix.h"

namespace pdf417test {

using symboltools::Grid;
using symboltools::sameGrid;
using symboltools::toBitMatrix;

// zint's --dump of a symbol, every bit of its rows.
Grid zintDump(const std::string& options, const std::string& data);
// Grid row width for a PDF417 dump (17 * columns + 69) or a MicroPDF417 one.
Grid trimPdf417(const Grid& raw, bool compact);
Grid trimMicro(const Grid& raw);

// Renders the grid with `scale` pixels per module and a quiet zone, 255 for bars.
veltrosan::VTRef<veltrosan::VTMatrix> render(const Grid& grid, int scale, int rowHeight, int quiet);

// Writes a PNG of a symbol with zint and loads it as a binary image (bars 255).
veltrosan::VTRef<veltrosan::VTMatrix> zintPng(const std::string& options, const std::string& data, int rotate);

}  // namespace pdf417test
