// AztecSampler: the bull's-eye corners refitted through the edges of its
// rings, so that a strong perspective does not pull them off their modules.
#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "falvex/VTTransform.h"
#include "sampling/AztecSampler.h"

namespace veltrosan {
namespace kjq {

using zxing::ResultPoint;

namespace {

// Intersection of two lines kept as (direction x, direction y, point x, point y),
// the form line fits come in.
bool intersect(const cv::Vec4f& a, const cv::Vec4f& b, cv::Point2f& out)
{
    const float den = a[0] * b[1] - a[1] * b[0];
    if (std::fabs(den) < 1e-3f)
        return false;
    const float t = ((b[2] - a[2]) * b[1] - (b[3] - a[3]) * b[0]) / den;
    out = cv::Point2f(a[2] + t * a[0], a[3] + t * a[1]);
    return true;
}

}  // namespace

bool AztecSampler::refineBullEyeCorners(ResultPointList& bull)
{
    // The corners from the diagonal walks sit where the image diagonals
    // cross the rings, which under a strong perspective is not the rings'
    // corners. The outermost light ring of the bull's eye lies between two
    // dark ones: the middle of its two edges, found on many rays, is free of
    // the binarisation's dark bleeding; its four sides, fitted as lines, give
    // that square's corners, and a perspective map through them carries the
    // mode-message corner modules two rings further out.
    // The fit keeps a fraction of a pixel of the edges' quantisation, which
    // the extrapolation to the symbol corners multiplies: below 3 px a module,
    // or out to more than twice the bull's-eye corners' distance, that
    // outweighs what the walks are off by.
    if (bull.size() != 4 || nbCenterLayers <= 2 || lineModuleSize < 3.0f)
        return false;
    const float n = static_cast<float>(nbCenterLayers);
    if (0.5f * static_cast<float>(AztecDimension(compact, nbLayers)) > 2.0f * n)
        return false;
    const float ring = n - 2.0f;  // the outermost light ring, in modules from the centre
    std::vector<cv::Point2f> eye;
    for (const VTRef<ResultPoint>& p : bull)
        eye.emplace_back(p->getX(), p->getY());
    cv::Point2f centre;
    if (!intersect(cv::Vec4f(eye[2].x - eye[0].x, eye[2].y - eye[0].y, eye[0].x, eye[0].y),
                   cv::Vec4f(eye[3].x - eye[1].x, eye[3].y - eye[1].y, eye[1].x, eye[1].y), centre))
        return false;

    constexpr int samples = 15;
    cv::Vec4f sides[4];
    for (int k = 0; k < 4; ++k) {
        const cv::Point2f a = eye[static_cast<std::size_t>(k)], b = eye[static_cast<std::size_t>((k + 1) % 4)];
        std::vector<cv::Point2f> found;
        for (int i = 0; i < samples; ++i) {
            const float t = 0.25f + 0.5f * static_cast<float>(i) / static_cast<float>(samples - 1);
            const cv::Point2f ray = (a + t * (b - a) - centre) * (1.0f / n);  // one module along the ray
            const float len = std::hypot(ray.x, ray.y);
            if (!(len > 0.5f))
                return false;
            // From the middle of the dark ring inside out to the middle of the
            // dark one outside, a pixel at a time.
            const float step = 1.0f / (2.0f * len);
            int edges = 0;
            bool wasDark = true;
            bool started = false;
            cv::Point2f last, inner;
            for (float r = ring - 1.0f; r <= ring + 1.0f && edges < 2; r += step) {
                const cv::Point2f p = centre + r * ray;
                const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
                if (x < 0 || y < 0 || x >= imageWidth || y >= imageHeight)
                    break;
                const bool isDark = dark(x, y);
                if (!isDark && !started)
                    break;  // not inside the dark ring: no clean edges here
                started = true;
                if (isDark != wasDark) {
                    if (++edges == 1)
                        inner = 0.5f * (p + last);
                    else
                        found.push_back(0.5f * (inner + 0.5f * (p + last)));
                }
                wasDark = isDark;
                last = p;
            }
        }
        if (found.size() < static_cast<std::size_t>(samples * 2 / 3))
            return false;
        cv::fitLine(found, sides[k], cv::DIST_HUBER, 0, 0.01, 0.01);
    }
    // Corner k of the walks lies between side k - 1 and side k.
    std::vector<VTPoint_<float>> square, corners;
    const float unit[4][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    for (int k = 0; k < 4; ++k) {
        cv::Point2f q;
        if (!intersect(sides[(k + 3) % 4], sides[k], q))
            return false;
        corners.emplace_back(q.x, q.y);
        square.emplace_back(unit[k][0] * ring, unit[k][1] * ring);
    }
    VTRef<VTMatrix> onto = VTTransform::GetPerspectiveTransform(square, corners);
    if (!onto || onto->empty())
        return false;
    std::vector<VTPoint_<float>> grid, mapped;
    for (int k = 0; k < 4; ++k)
        grid.emplace_back(unit[k][0] * n, unit[k][1] * n);
    VTTransform::VTPerspectiveTransform(grid, mapped, onto.get());
    if (mapped.size() != 4)
        return false;
    // A fit that moves a corner by more than a module found something else.
    const float limit = std::max(2.0f, lineModuleSize);
    ResultPointList refined;
    for (int k = 0; k < 4; ++k) {
        const VTPoint_<float>& m = mapped[static_cast<std::size_t>(k)];
        const int x = static_cast<int>(std::lround(m.x)), y = static_cast<int>(std::lround(m.y));
        if (!isValid(x, y) || std::hypot(m.x - eye[static_cast<std::size_t>(k)].x,
                                         m.y - eye[static_cast<std::size_t>(k)].y) > limit)
            return false;
        refined.push_back(MakeRef<ResultPoint>(m.x, m.y));
    }
    // The refitted corners must read the same mode message.
    const bool keptCompact = compact;
    const int keptLayers = nbLayers, keptBlocks = nbDataBlocks, keptShift = shift;
    const float keptModule = lineModuleSize;
    if (!extractParameters(refined) || compact != keptCompact || nbLayers != keptLayers ||
        nbDataBlocks != keptBlocks || shift != keptShift) {
        compact = keptCompact;
        nbLayers = keptLayers;
        nbDataBlocks = keptBlocks;
        shift = keptShift;
        lineModuleSize = keptModule;
        return false;
    }
    bull = refined;
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
