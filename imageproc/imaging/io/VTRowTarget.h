#pragma once
#include <cstddef>

namespace veltrosan {

// Rows a caller owns, for a decoder that can write its pixels where they are
// kept: the top row and the distance between rows for width x height pixels
// of components bytes each, or null when they cannot be had.
using VTRowTarget = unsigned char* (*)(void* context, int width, int height, int components, std::ptrdiff_t* step);

}  // namespace veltrosan
