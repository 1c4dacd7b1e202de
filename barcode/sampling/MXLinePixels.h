#pragma once

#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// The pixels of the lines a MaxiCode border search probes and what it
// measures along them, in a binary image.

// The pixels of a fitted line, clipped to the image.
void fittedPixels(const VTMatrix& binary, const VT_LineSegmentEnhanced& fitted, std::vector<VTPoint_<int>>& pixels);

// The pixels of the line through the two ends, clipped to the image.
void linePixels(const VTMatrix& binary, const VTPoint_<int> line[2], std::vector<VTPoint_<int>>& pixels);
std::vector<VTPoint_<int>> linePixels(const VTMatrix& binary, const VTPoint_<int> line[2]);

// The pixel at p.
unsigned char pixelAt(const VTMatrix& m, const VTPoint_<int>& p);

// The dark value: the sum of the pixels over 100; 0 for fewer than two
// pixels.
int pixelValue(const VTMatrix& binary, const std::vector<VTPoint_<int>>& pixels);

// The longest run of white (0) pixels as a share of all; 0 for fewer than
// two pixels.
float whiteLength(const VTMatrix& binary, const std::vector<VTPoint_<int>>& pixels);

// The runs of black (255) pixels more than half a pitch and less than one
// and a half pitches long, each ended by another pixel; 0 for fewer than
// two pixels.
int blackSegments(const VTMatrix& binary, const std::vector<VTPoint_<int>>& pixels, float pitch);

}  // namespace kjq
}  // namespace veltrosan
