#pragma once

#include <vector>

#include "ostrune/VTRef.h"
#include "falvex/VTMatrix.h"
#include "twod/pdf417/DecodeUnitSettings.h"
#include "twod/pdf417/PDF417DetectorResult.h"

namespace zxing {
namespace pdf417 {

// Finds the corners of a MicroPDF417 symbol in a located zone from the
// reach of its ink and its left and right row address patterns.
class MicroPDF417Detector {
public:
    // bounds holds the zone's top, bottom, left and right pixel (inclusive).
    // One list of corners:
    // (left, top), (right, top), (right, bottom), (left, bottom). A symbol
    // whose left edge carries no left row address pattern is looked for
    // again as the image would stand turned by 180 degrees; a symbol found
    // so has a turned copy as the result's bits. The image itself is left
    // alone.
    static veltrosan::VTRef<PDF417DetectorResult> detect(const veltrosan::VTRef<veltrosan::VTMatrix>& image, bool,
                                                         CImageParameters*, const int bounds[4], bool samplerFlag,
                                                         int zoneMode);
    // Columns searched beyond either side of a zone spanning left to right.
    // A zone cut at a data column leaves a row address column outside it;
    // a composite component keeps to its columns, which a linear symbol
    // shares.
    static int edgeReach(int left, int right, bool composite);
    static bool findRAPGuardPattern(const veltrosan::VTMatrix& image, int result[2], int column, int row, int limit,
                                    bool backward, int n, std::vector<int>& counters, int* shapeCounts);
};

}  // namespace pdf417
}  // namespace zxing
