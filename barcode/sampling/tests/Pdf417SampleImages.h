#pragma once

#include <string>
#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTRef.h"
#include "twod/common/DecoderResult.h"
#include "twod/pdf417/DetectionResult.h"
#include "twod/pdf417/PDF417Common.h"
#include "twod/pdf417/PDF417DecodeInfo.h"
#include "twod/pdf417/PDF417DetectorResult.h"

namespace veltrosan {
namespace kjq {
class KJQ_CodeArea;
}
}  // namespace veltrosan

namespace pdf417sampling {

// A zint symbol at `pixels` pixels a module, changed by ImageMagick's
// `convert` options (none when empty), as a binary image (bars 255). The
// PNG stays at *png until the program ends.
veltrosan::VTRef<veltrosan::VTMatrix> symbolImage(const std::string& zintOptions, const std::string& data, int pixels,
                                                  const std::string& convertOptions, std::string* png = nullptr);

// What the samplers and the scanning decoders read of one image.
struct Read {
    veltrosan::VTRef<zxing::pdf417::PDF417DetectorResult> detector;
    std::vector<veltrosan::VTRef<zxing::pdf417::DetectionResult>> detections;
    veltrosan::VTRef<zxing::DecoderResult> result;  // of the first detection that decodes
    veltrosan::VTRef<zxing::pdf417::DetectionResult> decoded;
    zxing::pdf417::CodewordList codewords;
};

// zone: the code area the symbol was located in (null for the whole image).
Read readPdf417(const veltrosan::VTRef<veltrosan::VTMatrix>& image, const veltrosan::kjq::KJQ_CodeArea* zone = nullptr);
// zone: the code area of a composite component (null for a whole symbol).
Read readMicroPdf417(const veltrosan::VTRef<veltrosan::VTMatrix>& image, bool composite = false,
                     const veltrosan::kjq::KJQ_CodeArea* zone = nullptr);

// The codeword a detection result votes into each symbol cell (-1 where
// nothing was read), row after row, data columns only.
std::vector<int> votedCodewords(zxing::pdf417::DetectionResult& detection);

}  // namespace pdf417sampling
