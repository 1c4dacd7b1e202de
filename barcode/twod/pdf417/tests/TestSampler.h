#pragma once

#include <vector>

#include "ostrune/VTRef.h"
#include "twod/common/ResultPoint.h"
#include "falvex/VTMatrix.h"
#include "twod/pdf417/DetectionResult.h"

namespace pdf417test {

using Points = std::vector<veltrosan::VTRef<zxing::ResultPoint>>;

// A plain row-by-row module sampler for the tests: reads every image row
// between the codeword-area corners (vertices 4 to 7) and builds the
// detection result the way the production sampler would.
veltrosan::VTRef<zxing::pdf417::DetectionResult> samplePdf417(const veltrosan::VTRef<veltrosan::VTMatrix>& image,
                                                              const Points& vertices);

// The same for MicroPDF417 from the four outer corners (left, top),
// (right, top), (right, bottom), (left, bottom).
veltrosan::VTRef<zxing::pdf417::DetectionResult> sampleMicroPdf417(
    const veltrosan::VTRef<veltrosan::VTMatrix>& image, const Points& corners);

}  // namespace pdf417test
