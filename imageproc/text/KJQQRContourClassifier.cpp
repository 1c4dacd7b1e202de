#include "falvex/KJQQRContourClassifier.h"

#include <climits>
#include <cstdlib>

#include "ClassifierGeometry.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {

using namespace classifier_geometry;

namespace {

// The least ratio of neighbouring ring sides. In a symbol seen in strong
// perspective a finder pattern's sides can differ by more than half; the
// hole and stone tests below still hold the ring to finder shape.
constexpr float kFinderSideBalance = 0.4f;

// Hole sizes d0..d3 against the ring's sides: the hole of a finder pattern
// is five modules of seven.
bool HoleFitsRing(const ContourInfo& r, float f, const double d[4])
{
    const float* s = r.sideLengths;
    const float A = std::max(s[0], s[2]), B = std::max(s[1], s[3]);
    if (f >= 0.857f) {
        const double a = std::max(d[0], d[2]) * std::max(d[1], d[3]) / (B * A);
        return std::min(a, 0.51) / std::max(a, 0.51) > 0.8;
    }
    const double P = (s[0] + s[2]) / 2.0, Q = (s[1] + s[3]) / 2.0;
    const double p = (d[0] + d[2]) / 2, q = (d[1] + d[3]) / 2;
    const double lo = std::min(p, q) / std::min(P, Q), hi = std::max(p, q) / std::max(P, Q);
    return lo >= 0.536 && lo <= 0.893 && hi >= 0.536 && hi <= 0.893;
}

// Vertex distances (+ 1) of the hole whose corners are its points nearest
// the ring's corners: an inset corner is nearest its outer corner whatever
// the shear.
void HoleSidesInRingFrame(const ContourInfo& r, const std::vector<VTPoint_<int>>& hole, double d[4])
{
    VTPoint_<int> corner[4];
    for (int k = 0; k < 4; ++k) {
        const ContourVertex& v = r.quadVertices[k];
        long long best = -1;
        for (const VTPoint_<int>& pt : hole) {
            const long long dx = pt.x - v.x, dy = pt.y - v.y, dd = dx * dx + dy * dy;
            if (best < 0 || dd < best) {
                best = dd;
                corner[k] = pt;
            }
        }
    }
    for (int k = 0; k < 4; ++k)
        d[k] = Distance(corner[k], corner[(k + 1) % 4]) + 1.0;
}

}  // namespace

bool KJQQRContourClassifier::JudgePtsIsCircle(const std::vector<VTPoint_<int>>& points, const VTPoint_<int>& center)
{
    const size_t step = std::max<size_t>(1, points.size() >> 7);
    float smallest = 9999.0f, largest = 0.0f;
    for (size_t k = 0; k < points.size(); k += step) {
        const float d = static_cast<float>(Distance(points[k], center));
        smallest = std::min(smallest, d);
        largest = std::max(largest, d);
    }
    return smallest * 0.3f > largest - smallest;
}

int KJQQRContourClassifier::VerifyQRBlock(std::vector<ContourInfo>& records, int i,
                                          const std::vector<std::vector<VTPoint_<int>>>& contours,
                                          std::vector<cv::Vec4i>& hierarchy, char)
{
    ContourInfo& r = records[i];
    if (!FirstVerification(r, CVF_QR) || (r.typeFlags & CTF_TABLE))
        return 0;
    EnsureSides(r);
    auto fail = [&r] {
        r.typeFlags &= ~CTF_QR_RING;
        return 0;
    };
    if (!NeighbourSidesBalanced(r, kFinderSideBalance))
        return fail();
    const float n = static_cast<float>(contours[i].size());
    if (r.childCount == -1)
        TraverseChildContour(records, i, contours, hierarchy, INT_MAX);
    const int child = r.largestChild;
    if (child < 0 || r.childCount <= 0)
        return fail();
    const float f = static_cast<float>(contours[child].size()) / n;
    if (f < 0.57f)
        return fail();
    double d[4];
    QuadDistances(contourImg, records, child, d);
    // A sheared hole can put two of its axis extremes on one corner; its
    // corners taken in the ring's own frame measure it then.
    if (!HoleFitsRing(r, f, d)) {
        HoleSidesInRingFrame(r, contours[child], d);
        if (!HoleFitsRing(r, f, d))
            return fail();
    }
    if (r.grandchildCount == -1)
        TraverseGrandchildernContour(records, i, contours, hierarchy, INT_MAX);
    const int g = r.largestGrandchild;
    if (g < 0)
        return fail();
    const float fg = static_cast<float>(contours[g].size()) / n;
    if (fg < 0.214f || fg > 0.643f)
        return fail();
    if (records[g].childCount == -1)
        TraverseChildContour(records, g, contours, hierarchy, INT_MAX);
    const int x = records[g].childCount > 0 ? records[g].largestChild : -1;
    if (x >= 0) {
        if (static_cast<float>(contours[x].size()) / static_cast<float>(contours[g].size()) > 0.48f &&
            hierarchy[x][2] >= 0) {
            // Nested squares deeper than a finder pattern: an Aztec bullseye.
            if (!records[x].quadReady)
                contourImg->GetContourQuadVertices(x);
            int aligned = 0;
            for (int k = 0; k < 4; ++k) {
                if (records[x].sideStraightness[k] == 0)
                    contourImg->CalcContourVertexIsApproximateStrLine(x, k);
                if (records[x].sideStraightness[k] != 1)
                    continue;
                const ContourInfo& rx = records[x];
                const int ax = Angle180(Pt(rx.quadVertices[k]), Pt(rx.quadVertices[(k + 1) % 4]));
                const int ai = Angle180(Pt(r.quadVertices[k]), Pt(r.quadVertices[(k + 1) % 4]));
                const int diff = std::abs(ax - ai);
                if (diff <= 10 || diff >= 170 || (diff >= 80 && diff <= 100))
                    ++aligned;
            }
            if (aligned > 2)
                return fail();
        }
        if (r.traversalOwner != -1) {
            const VTPoint_<int> centre(r.boundBox.x + r.boundBox.width / 2, r.boundBox.y + r.boundBox.height / 2);
            if (JudgePtsIsCircle(contours[i], centre) && JudgePtsIsCircle(contours[r.traversalOwner], centre))
                return fail();
        }
    }
    if (contours[i].size() < 80) {
        if (!DiagonalsFillBox(r))
            return fail();
    } else if (!AllSidesStraight(contourImg, records, i)) {
        return fail();
    }
    const float r1 = f < 0.7143f ? f / 0.7143f : 0.7143f / f;
    const float r2 = fg < 0.4286f ? fg / 0.4286f : 0.4286f / fg;
    const float score = r1 * 111 * 0.3f + r2 * 111 * 0.3f + 30.000002f + 10;
    SetFlag(r, CTF_QR_RING, score > 80);
    return std::min(100, MathUtils::round(score));
}

}  // namespace veltrosan
