#pragma once

#include <vector>

#include "falvex/VTMatrix.h"

namespace zxing {
namespace pdf417 {

// Scoring services the PDF417 decoders share with the linear-code and
// module-sampling stages; kept here until those stages exist.
class PDF417ScoreHelpers {
public:
    // 0..100 fit of measured widths (x100) to reference module counts;
    // moduleWidth is in hundredths of a pixel.
    static int CalculateMatchScore(int moduleWidth, const std::vector<int>& widths, int count,
                                   const std::vector<int>& reference, int tolerance);
    static int CalCodeWordScoreByMultiRows(int sum, int rows);
    static int CalOneDorPDF417ScoreByCodeWordScore(const std::vector<int>& scores, float weight);
    static int CalFinalScoreByCheckDigit(int base, int weight, int factor, int divisor);
};

}  // namespace pdf417
}  // namespace zxing
