/*
 * Measures a finder pattern in a zone's own frame: the transform that takes the zone's corners to
 * the unit square is applied to the pattern's vertices. A mapped side length is then the share of
 * the zone that the pattern spans.
 */
#include "api/MicroQRZoneFrame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "falvex/VTTransform.h"

namespace veltrosan {
namespace kjq {

bool SmallForPatternInZoneFrame(const KJQ_CodeArea& zone, const QRLocationPattern& pattern)
{
    std::vector<VTPoint_<float>> corners;
    for (int k = 0; k < 4; ++k)
        corners.emplace_back(static_cast<float>(zone.GetVertex(k).x), static_cast<float>(zone.GetVertex(k).y));
    const std::vector<VTPoint_<float>> square = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    VTRef<VTMatrix> toSquare = VTTransform::GetPerspectiveTransform(corners, square);
    if (!toSquare)
        return false;
    std::vector<VTPoint_<float>> vertices, mapped;
    for (const VTPoint_<int>& v : pattern.vertices)
        vertices.emplace_back(static_cast<float>(v.x), static_cast<float>(v.y));
    VTTransform::VTPerspectiveTransform(vertices, mapped, toSquare.get());
    if (mapped.size() != 4)
        return false;
    auto side = [&](int k) {
        const VTPoint_<float>& a = mapped[k];
        const VTPoint_<float>& b = mapped[(k + 1) % 4];
        return std::hypot(a.x - b.x, a.y - b.y);
    };
    const float across = (side(1) + side(3)) / 2;
    const float along = (side(0) + side(2)) / 2;
    // A share of 0.4 gives 2.65 * 0.4 = 1.06 and passes, 0.35 gives 0.9275 and does not. Taking
    // the smaller share means both directions have to pass.
    return std::isfinite(across) && std::isfinite(along) && kMicroQRSpan * std::min(across, along) > 1.0f;
}

}  // namespace kjq
}  // namespace veltrosan
