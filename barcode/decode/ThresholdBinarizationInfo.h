#pragma once

namespace veltrosan {
namespace kjq {

// The grey statistics a zone's threshold binarization is chosen from.
// Rows and columns are clipped to the image.
struct ThresholdBinarizationInfo {
    int innerTop = 0;     // lower y of the two upper vertices
    int innerBottom = 0;  // upper y of the two lower vertices
    int outerTop = 0;
    int outerBottom = 0;
    int outerLeft = 0;
    int outerRight = 0;
    int rowStep = 1;  // histogram row sampling, (innerBottom - innerTop) / 16, at least 1
    // The light and dark peak levels the critical-grey search reports.
    int statA = 0;
    int statB = 0;
    int firstCriticalGrey = 0;
    int secondCriticalGrey = 0;
    int statFlag = 0;
};

}  // namespace kjq
}  // namespace veltrosan
