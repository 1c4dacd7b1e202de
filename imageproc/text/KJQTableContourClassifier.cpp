/*
 * Flags a contour as a table when it is long, lies in a large image and has more than 30
 * grandchildren; a contour failing the first check keeps its flag.
 */
#include "falvex/KJQTableContourClassifier.h"

#include "ClassifierGeometry.h"

namespace veltrosan {

using namespace classifier_geometry;

void KJQTableContourClassifier::VerifyTableBlock(std::vector<ContourInfo>& records, int i,
                                                 const std::vector<std::vector<VTPoint_<int>>>& contours,
                                                 std::vector<cv::Vec4i>& hierarchy)
{
    ContourInfo& r = records[i];
    if (!FirstVerification(r, CVF_TABLE))
        return;
    const int n = static_cast<int>(contours[i].size());
    r.pointCount = n;
    r.pointsWithChildren = n;
    const int w = contourImg->GetBinImgWidth(), h = contourImg->GetBinImgHeight();
    // In a 1000 by 800 image the contour needs over 1800 points.
    if (n > w + h && h > 700 && w > 700) {
        // The budget keeps tables with thousands of cells cheap.
        TraverseGrandchildernContour(records, i, contours, hierarchy, 31);
        if (r.grandchildCount > 30) {
            // VerifyQRBlock rejects flagged contours, so tables must be judged first.
            r.typeFlags |= CTF_TABLE;
            return;
        }
    }
    r.typeFlags &= ~CTF_TABLE;
}

}  // namespace veltrosan
