/*
 * Looks for a contour with one side so jagged that it holds far more points than its length needs,
 * as when bars run together along a common edge. The densest side is chosen, its stretch of points
 * is cut out and trimmed, and a second quad is fitted to that part. The part must have straight
 * flanks and lie mostly within the first quad before the record is flagged. Corner point indexes
 * tie the steps together: they refer to the whole contour at first and to the cut-out part after
 * the second fit.
 */
#include "falvex/KJQDataBarContourClassifier.h"

#include <cstdlib>

#include "ClassifierGeometry.h"
#include "falvex/VT_ContourLine.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {
namespace kjq {

using namespace classifier_geometry;

namespace {

void AppendWrapped(const std::vector<VTPoint_<int>>& points, std::vector<VTPoint_<int>>& part, int from, int to)
{
    // Both ends are included. If the stretch passes the end of the closed outline it is copied in
    // two pieces: with 100 points, from 90 to 9 gives 10 + 10.
    if (from < to) {
        part.insert(part.end(), points.begin() + from, points.begin() + to + 1);
        return;
    }
    part.insert(part.end(), points.begin() + from, points.end());
    part.insert(part.end(), points.begin(), points.begin() + to + 1);
}

}  // namespace

// Appends the outline from b forwards to e. With refine set, the flat runs at both ends are cut
// off, and the result is false if no turn is found at either end.
bool KJQDataBarContourClassifier::GetPartPointSet(const std::vector<VTPoint_<int>>& points,
                                                  std::vector<VTPoint_<int>>& part, int e, int b, bool refine)
{
    const int n = static_cast<int>(points.size());
    if (!refine) {
        AppendWrapped(points, part, b, e);
        return true;
    }
    const int ref = Angle180(points[e], points[b]);
    const int len = b < e ? e - b + 1 : n + e - b;
    // The stride is about one percent of the stretch but at least 3 points, so 500 points are
    // scanned in steps of 5.
    const int step = std::max(3, MathUtils::round(len * 0.01f));
    auto off = [&](int angle, int tolerance) { return std::abs(angle - ref) > tolerance; };
    // Offsets along the stretch from b; position of offset t is (b + t) mod n.
    auto at = [&](int t) { return (b + t) % n; };
    // End scan: backwards from e until the chord from e turns away.
    int endOffset = -1;
    for (int t = len - 1 - step; t > 0; t -= step) {
        // While the outline still follows the line between the two ends, the chord keeps its
        // direction. A turn of more than 10 degrees marks where the jagged part begins.
        if (off(Angle180(points[e], points[at(t)]), 10)) {
            endOffset = t;
            break;
        }
    }
    if (endOffset < 0)
        return false;
    // Start scan: forwards from b, short of the end found.
    int startOffset = -1;
    for (int t = step; t < endOffset; t += step) {
        if (off(Angle180(points[at(t)], points[b]), 10)) {
            startOffset = t;
            break;
        }
    }
    if (startOffset < 0)
        return false;
    int endPos = at(endOffset), startPos = at(startOffset);
    // Settle both ends point by point.
    for (int x = endPos + 1; x < std::min(n, endPos + step); ++x) {
        // The coarse scan can overshoot by up to one stride, so the point is moved back towards e
        // until the chord is within 5 degrees. The loop bounds keep x inside the array without
        // wrapping.
        if (!off(Angle180(points[e], points[x]), 5)) {
            endPos = x;
            break;
        }
    }
    for (int y = startPos - 1; y > std::max(-1, startPos - step); --y) {
        if (!off(Angle180(points[y], points[b]), 5)) {
            startPos = y;
            break;
        }
    }
    AppendWrapped(points, part, startPos, endPos);
    return true;
}

void KJQDataBarContourClassifier::VerifyDataBarBlock(std::vector<ContourInfo>& records, int i,
                                                     const std::vector<std::vector<VTPoint_<int>>>& contours,
                                                     std::vector<cv::Vec4i>&, int& side, int& angle, void*, int*,
                                                     VTRef<VTMatrix>)
{
    ContourInfo& r = records[i];
    auto fail = [&r] { r.typeFlags &= ~CTF_DATABAR_BLOCK; };
    const std::vector<VTPoint_<int>>& points = contours[i];
    const int n = static_cast<int>(points.size());
    // Needs three points per pixel of box width plus height: a 100 by 40 box takes at least 420.
    if (2 * n < 6 * (r.boundBox.width + r.boundBox.height))
        return fail();
    EnsureSides(r);
    const float* s = r.sideLengths;
    if (5.0f * n < 9.0f * (s[0] + s[1] + s[2] + s[3]))
        return fail();
    float density[4];
    int span[4];
    for (int k = 0; k < 4; ++k) {
        // Point indexes fall as corner numbers rise, so the difference is the number of points on
        // side k. Where the side crosses the start of the outline it is below 1 and n is added: 20
        // - 480 + 500 = 40.
        span[k] = r.quadVertices[k].pointIdx - r.quadVertices[(k + 1) % 4].pointIdx;
        if (span[k] < 1)
            span[k] += n;
        density[k] = static_cast<float>(span[k]) / s[k];
        // Zero stands for a straightness not worked out yet; the call fills it in for the checks
        // below.
        if (r.sideStraightness[k] == 0)
            contourImg->CalcContourVertexIsApproximateStrLine(i, k);
    }
    int best = -1;
    float top = -1.0f;
    for (int k = 0; k < 4; ++k) {
        const int o = (k + 2) % 4;
        // A side qualifies if it is at least as long as its opposite or about as dense. This keeps
        // a short side from winning by density when the two differ strongly.
        if ((s[o] <= s[k] || std::fabs(density[k] - density[o]) >= 1.5f) && density[k] > top) {
            best = k;
            top = density[k];
        }
    }
    // Set before the remaining checks, so the caller may use it only when the flag is present.
    side = best;
    if (best < 0 || r.sideStraightness[best] == 1 || density[best] < 3.0f)
        return fail();
    const int opposite = (best + 2) % 4;
    if (r.sideStraightness[opposite] == 1 && density[opposite] < 1.5f)
        return fail();
    std::vector<VTPoint_<int>> part;
    if (!GetPartPointSet(points, part, r.quadVertices[best].pointIdx, r.quadVertices[(best + 1) % 4].pointIdx, true))
        return fail();
    const int last = static_cast<int>(part.size()) - 1;
    if (last < 1)
        return fail();
    ContourInfo fitted;
    contourImg->GetContourQuadVerticesByPointSet(part, fitted, -1, false, &r.quadFromCorners);
    auto nearest = [&fitted](const VTPoint_<int>& p) {
        int bestK = 0;
        double bestD = 0;
        for (int k = 0; k < 4; ++k) {
            const double d = Distance(Pt(fitted.quadVertices[k]), p);
            if (k == 0 || d < bestD) {
                bestK = k;
                bestD = d;
            }
        }
        return bestK;
    };
    const int e0 = nearest(part.front());
    // The fitted corners nearest to the two ends are replaced by the end points themselves, with
    // indexes counted within part.
    fitted.quadVertices[e0] = {part.front().x, part.front().y, 0};
    const int e1 = nearest(part.back());
    fitted.quadVertices[e1] = {part.back().x, part.back().y, last};
    bool forward = false;
    // The two ends must fall on neighbouring corners. Their order tells which way the quad runs
    // relative to the points, and the line and corner choices below depend on it.
    if (e1 == (e0 + 1) % 4)
        forward = true;
    else if (e1 != (e0 + 3) % 4)
        return fail();
    double lengths[4];
    bool straight[4];
    for (int j = 0; j < 4; ++j) {
        const ContourVertex& a = fitted.quadVertices[j];
        const ContourVertex& b = fitted.quadVertices[(j + 1) % 4];
        lengths[j] = Distance(a, b);
        VT_ContourLine line = forward ? VT_ContourLine(Pt(b), Pt(a), b.pointIdx, a.pointIdx, last + 1)
                                      : VT_ContourLine(Pt(a), Pt(b), a.pointIdx, b.pointIdx, last + 1);
        const int step = std::max(2, MathUtils::round(line.GetPixelLength() * 0.065f));
        straight[j] = line.IsAliasingStrLine(part, step, false, true);
    }
    int q = 0;
    for (int j = 1; j < 4; ++j) {
        const int pj = fitted.quadVertices[j].pointIdx, pq = fitted.quadVertices[q].pointIdx;
        if (forward ? pj < pq : pj > pq)
            q = j;
    }
    // These are the two sides next to side q. Both must have a length and be straight, and their
    // mean becomes the depth m.
    const int a = (q + 1) % 4, z = (q + 3) % 4;
    if (lengths[a] == 0 || lengths[z] == 0 || !straight[a] || !straight[z])
        return fail();
    const int m = MathUtils::round(static_cast<float>((lengths[a] + lengths[z]) * 0.5));
    // The jagged side must hold enough points for its depth: with m = 40 and a density of 4 it
    // needs 144.
    if (MathUtils::round(m * 3.5f + top) > span[best])
        return fail();
    VTPoint_<int> corners[4];
    for (int k = 0; k < 4; ++k)
        corners[k] = Pt(r.quadVertices[k]);
    const VT_Quad quad(corners);
    int samples = 0, outside = 0;
    // One point in 50 is enough for the check. The part has at least two points, so samples is at
    // least 1 and the division below is defined.
    for (size_t k = 0; k < part.size(); k += 50) {
        ++samples;
        if (quad.CalcPointPositionRelation(part[k], 1) == 5)
            ++outside;
    }
    if (static_cast<float>(outside) / static_cast<float>(samples) > 0.3f)
        return fail();
    // An assignment, not an or: flags set by earlier tests, such as the character flag, are
    // dropped from the record.
    r.typeFlags = CTF_DATABAR_BLOCK;
    const int half = static_cast<int>(m * 0.5);
    // The direction is measured at both ends over half the depth, capped so that the index stays
    // within a short part.
    const int h = std::min(half, last);
    const int a1 = Angle180(part[0], part[static_cast<size_t>(h)]);
    const int a2 = Angle180(part[static_cast<size_t>(last - h)], part[static_cast<size_t>(last)]);
    angle = (a1 + a2) / 2;
    r.blockAngle = (angle + 90) % 180;
}

}  // namespace kjq
}  // namespace veltrosan
