#pragma once

#include <vector>

#include "falvex/VTMatrix.h"

namespace zxing {
namespace pdf417 {

// Codeword width scores of the PDF417 decoders; the codeword and row
// scores they share with the linear codes are DecodeCommon's.
class PDF417ScoreHelpers {
public:
    // 0..100 fit of measured widths (x100) to reference module counts;
    // moduleWidth is in hundredths of a pixel.
    static int CalculateMatchScore(int moduleWidth, const std::vector<int>& widths, int count,
                                   const std::vector<int>& reference, int tolerance);
};

}  // namespace pdf417
}  // namespace zxing
