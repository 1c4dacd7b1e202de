#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "falvex/VTRotatedRect.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {

class VTMatrix;

// Contour-level primitives over VTMatrix and VTPoint_<int>. A hierarchy entry
// is (next, previous, first child, parent), -1 where absent.
class VT_API VTContour {
public:
    // False, outputs untouched, for a null image or a side outside 1..99999.
    // The caller's image is never changed. The last argument is not read.
    static bool FindContours(const VTMatrix* binImg, int mode, int method,
                             std::vector<std::vector<VTPoint_<int>>>& contours, std::vector<cv::Vec4i>& hierarchy,
                             bool flag = false);
    static bool FindContours(const VTMatrix* binImg, int mode, int method,
                             std::vector<std::vector<VTPoint_<int>>>& contours, bool flag = false);
    // Fills, in place, the region of the seed's value (flags: 4 or 8).
    static void FloodFill(VTMatrix* image, VTPoint_<int>& seed, int newValue, int flags);
    // Number of labels including the background; labels is given a 16-bit
    // label image. 0, labels untouched, for a null argument or when the labels
    // do not fit in 16 bits.
    static int FindConnectedComponents(VTMatrix* binImg, VTMatrix* labels, int connectivity);
    static double CalcContourArea(const std::vector<VTPoint_<int>>& contour, bool oriented);
    template <typename T>
    static VTRotatedRect MinRect(const std::vector<VTPoint_<T>>& points);

private:
    VTContour() = default;
};

}  // namespace veltrosan
