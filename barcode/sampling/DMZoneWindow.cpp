/*
 * Blanks the binary image outside a slightly enlarged code quadrilateral when that quadrilateral
 * sticks out of the caller's box. The four bounds are read as the current box and overwritten only
 * on success; an empty result leaves them as they were.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "sampling/DMSampler.h"

namespace veltrosan {
namespace kjq {

VTRef<VTMatrix> DMSampler::zoneOnlyImage(const KJQ_CodeArea* codeArea, float moduleSize, int& left, int& right,
                                         int& top, int& bottom) const
{
    if (!codeArea || !image || image->empty())
        return VTRef<VTMatrix>();
    const VTPoint_<int>* q = codeArea->GetVertices();
    const float pad = std::max(moduleSize, 2.0f);
    bool cut = false;
    // A vertex counts only when more than pad beyond a side: with left 100 and pad 5, x = 94 cuts,
    // x = 95 does not.
    for (int i = 0; i < 4; ++i)
        cut = cut || static_cast<float>(q[i].x) < static_cast<float>(left) - pad ||
              static_cast<float>(q[i].x) > static_cast<float>(right) + pad ||
              static_cast<float>(q[i].y) < static_cast<float>(top) - pad ||
              static_cast<float>(q[i].y) > static_cast<float>(bottom) + pad;
    if (!cut)
        return VTRef<VTMatrix>();

    // Each vertex moves a module away from the zone's centre, so that the
    // corner modules and a little quiet zone stay in.
    float cx = 0.0f, cy = 0.0f;
    for (int i = 0; i < 4; ++i) {
        cx += static_cast<float>(q[i].x) * 0.25f;
        cy += static_cast<float>(q[i].y) * 0.25f;
    }
    std::vector<cv::Point> grown;
    for (int i = 0; i < 4; ++i) {
        const float dx = static_cast<float>(q[i].x) - cx, dy = static_cast<float>(q[i].y) - cy;
        const float n = std::sqrt(dx * dx + dy * dy);
        // Offset (30, 40) has n = 50, so pad 5 gives s = 0.1 and a shift of (3, 4); a vertex on
        // the centre stays put.
        const float s = n > 0.0f ? pad / n : 0.0f;
        grown.emplace_back(static_cast<int>(std::lround(static_cast<float>(q[i].x) + s * dx)),
                           static_cast<int>(std::lround(static_cast<float>(q[i].y) + s * dy)));
    }
    const cv::Mat& binary = image->GetMat();
    cv::Mat mask = cv::Mat::zeros(binary.size(), CV_8UC1);
    cv::fillConvexPoly(mask, grown, cv::Scalar(255));
    // Full image size, so pixel positions match the source.
    cv::Mat only = cv::Mat::zeros(binary.size(), binary.type());
    binary.copyTo(only, mask);
    // Grown vertices may lie off the image, hence the clipping.
    const cv::Rect box = cv::boundingRect(grown) & cv::Rect(0, 0, binary.cols, binary.rows);
    if (box.width < 2 || box.height < 2)
        return VTRef<VTMatrix>();
    left = box.x;
    // Bounds are inclusive: x = 10, width 10 gives 19.
    right = box.x + box.width - 1;
    top = box.y;
    bottom = box.y + box.height - 1;
    return MakeRef<VTMatrix>(only);
}

}  // namespace kjq
}  // namespace veltrosan
