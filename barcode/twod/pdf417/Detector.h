#pragma once

#include <vector>

#include "ostrune/VTRef.h"
#include "twod/common/ResultPoint.h"
#include "falvex/VTMatrix.h"
#include "twod/pdf417/DecodeUnitSettings.h"
#include "twod/pdf417/HalfTurnRows.h"
#include "api/KJQ_CodeArea.h"
#include "twod/pdf417/PDF417DetectorResult.h"

namespace zxing {
namespace pdf417 {

using veltrosan::kjq::KJQ_CodeArea;

// Finds the start and stop patterns of a PDF417 symbol in a binary image
// and returns the eight vertices of the symbol and of its codeword area.
class Detector {
public:
    using Points = PDF417DetectorResult::Points;

    static const int START_PATTERN[8];
    static const int STOP_PATTERN[9];
    static const int INDEXES_START_PATTERN[4];
    static const int INDEXES_STOP_PATTERN[4];

    // Searches the image as if turned by 180 degrees when the first search
    // finds no stop pattern; that wins when it shows one or the first search
    // found nothing, and a turned copy is then the result's bits. The image
    // itself is left alone.
    static veltrosan::VTRef<PDF417DetectorResult> detect(const veltrosan::VTRef<veltrosan::VTMatrix>& image,
                                                         bool multiple, CImageParameters* imageParameters,
                                                         const KJQ_CodeArea* area, const DecodeUnitSettings* settings);
    static std::vector<Points> detect(bool multiple, const HalfTurnRows& image,
                                      CImageParameters* imageParameters, const KJQ_CodeArea* area,
                                      const DecodeUnitSettings* settings, float& difference);
    static Points findVertices(const HalfTurnRows& image, int row, int column, const KJQ_CodeArea* area,
                               float& difference);
    static Points findRowsWithPattern(const HalfTurnRows& image, int height, int width, int startRow,
                                      int startColumn, const int* pattern, int patternLength, bool leftToRight);
    static bool findGuardPattern(const HalfTurnRows& image, int result[2], int column, int row, int limit,
                                 const int* pattern, int patternLength, std::vector<int>& counters, bool forward,
                                 int score);
    static int patternMatchVariance(const std::vector<int>& counters, int n, const int* pattern,
                                    int maxIndividualVariance, bool forward, int score);
    static void copyToResult(Points& result, const Points& tmp, const int* indexes, int n);
};

}  // namespace pdf417
}  // namespace zxing
