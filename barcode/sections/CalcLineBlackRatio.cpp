/*
 * Measures the dark share of a line by listing its pixels and counting those equal to 255.
 */
#include "sections/CalcLineBlackRatio.h"

#include <vector>

namespace veltrosan {
namespace kjq {

float CalcLineBlackRatio(const VTMatrix* image, const VT_LineSegmentEnhanced& line)
{
    if (!image || image->empty())
        return 0.0f;
    const int length = line.GetPixelLength();
    std::vector<VTPoint_<int>> points;
    // A length of 127 is walked pixel by pixel, 200 in steps of 3, so long lines cost little more
    // than short ones.
    line.Pixelate(points, VPM_SAMPLED_LINE, length >= 128 ? length / 64 : 1, -1);
    if (points.empty())
        return 0.0f;
    int dark = 0;
    for (const VTPoint_<int>& p : points)
        if (p.x >= 0 && p.y >= 0 && p.x < image->cols() && p.y < image->rows() &&
            image->GetMat().at<unsigned char>(p.y, p.x) == 255)
            ++dark;
    return static_cast<float>(dark) / static_cast<float>(points.size());
}

}  // namespace kjq
}  // namespace veltrosan
