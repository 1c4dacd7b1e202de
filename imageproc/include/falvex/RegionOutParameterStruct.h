#pragma once

namespace veltrosan {

class VTMatrix;

// What the caller of region predetection passes besides the image and mode.
// Callers that have no transform may leave the last field out of an
// aggregate initialiser ({maxThreads, 0}).
struct RegionOutParameterStruct {
    // Workers for the block statistics; -1 returns the whole image as the
    // only region.
    int maxThreads = 1;
    // Nonzero selects the stricter single-code test for binary images.
    int verifySingleCode = 0;
    // 3x3 transform from the image's pixels to the source image, or null.
    // Size ranges are checked in source-image pixels through it.
    const VTMatrix* transformToSourceImage = nullptr;
};

}  // namespace veltrosan
