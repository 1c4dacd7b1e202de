#pragma once

#include "ZintSymbols.h"
#include "twod/common/DecoderResult.h"
#include "twod/pdf417/PDF417Common.h"
#include "twod/pdf417/PDF417DecodeInfo.h"
#include "twod/pdf417/PDF417ScanningDecoder.h"

namespace pdf417test {

// What the scanning decoder read from one symbol and how.
struct Decoded {
    veltrosan::VTRef<zxing::DecoderResult> result;
    veltrosan::VTRef<zxing::pdf417::DetectionResult> detection;
    zxing::pdf417::CodewordList codewords;
    veltrosan::VTRef<zxing::PDF417DecodeInfo> info;
};

// Reads a PDF417 module grid through the test sampler at one pixel per
// module (three pixel rows per row, a quiet zone of two).
Decoded decodeGrid(const Grid& grid, bool compact);

}  // namespace pdf417test
