#pragma once

#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// How the block statistics of an image are taken and searched.
struct PixelStatisticModeParameter {
    // kLuminance: near-gray pixels counted in 23 luminance steps (colour index only).
    enum Mode : int { kBinary = 0, kGray = 1, kColour = 2, kHsv = 3, kLuminance = 6 };

    int mode = kBinary;
    int blockSizeExponent = 5;  // a level-0 block is 2^value pixels square
    int maxThreads = 1;  // -1: no statistics, the whole image is the region
    bool verifySingleCode = false;  // binary mode: stricter single-code test
    std::vector<std::vector<int>> colours;  // (first, second, tolerance) each
    // Width min/max, height min/max, aspect min/max (height * 100 / width),
    // in source-image pixels; null when sizes are not limited.
    const int* sizeRanges = nullptr;
    bool acceptSinglePeak = false;  // HSV: a block with one hue may match
    bool findAccurateBoundary = false;  // HSV: refine boxes on the pixels
    VTRef<VTMatrix> transform;  // image pixels to source image, may be empty
};

}  // namespace veltrosan
