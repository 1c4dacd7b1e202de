#pragma once

#include <array>

#include "falvex/VTContourImg.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRef.h"
#include "twod/common/MirrorMode.h"
#include "twod/common/Result.h"

class CImageParameters;

namespace veltrosan {
namespace kjq {

struct DecodeUnitSettings;

// Reads a DotCode symbol the ordinary reader missed, typically a blurred
// one. The constructor does the whole read and leaves the result (null
// when nothing was read) in `result`. Until the DotCode deblurring is
// built it reads nothing.
class DeblurDotCode {
public:
    // Replaces the read for tests of the callers; gets the object with its
    // inputs filled in and may set its result.
    using Runner = bool (*)(DeblurDotCode& deblur);

    // corners: four points clockwise from the top-left (the caller passes
    // the zone's bounding box clipped to the image).
    DeblurDotCode(const VTMatrix* image, const VTPoint_<int>* corners, float moduleSize,
                  const CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                  VTContourImg* contourImage);

    static void SetRunner(Runner runner);

    // False when no result was produced.
    bool Deblur();

    float moduleSizeX;
    float moduleSizeY;
    MirrorMode mirrorMode;
    const VTMatrix* image;
    std::array<VTPoint_<int>, 4> callerCorners;
    const CImageParameters* imageParameters;
    const DecodeUnitSettings* settings;
    VTContourImg* contourImage;
    int imageWidth;
    int imageHeight;
    int areaWidth;
    int areaHeight;
    VTRef<zxing::Result> result;
};

}  // namespace kjq
}  // namespace veltrosan
