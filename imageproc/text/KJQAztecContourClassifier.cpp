/*
 * Tests whether a contour is one ring of a concentric square pattern by comparing it with its
 * largest child, its parent and its largest grandchild. Point counts serve as a quick measure of
 * relative size, and quad areas are computed only when a count ratio is too high to be trusted
 * alone. The remaining ratios are combined into a score that sets or clears the ring flag.
 */
#include "falvex/KJQAztecContourClassifier.h"

#include <climits>
#include <cmath>

#include "ClassifierGeometry.h"

namespace veltrosan {

using namespace classifier_geometry;

void KJQAztecContourClassifier::VerifyAztecBlock(std::vector<ContourInfo>& records, int i,
                                                 const std::vector<std::vector<VTPoint_<int>>>& contours,
                                                 std::vector<cv::Vec4i>& hierarchy, char)
{
    ContourInfo& r = records[i];
    if (!FirstVerification(r, CVF_AZTEC) || (r.typeFlags & CTF_TABLE))
        return;
    EnsureSides(r);
    auto fail = [&r] { r.typeFlags &= ~CTF_AZTEC_RING; };
    if (!NeighbourSidesBalanced(r))
        return fail();
    const float* s = r.sideLengths;
    const double S = static_cast<double>(std::max(s[0], s[2])) * std::max(s[1], s[3]);
    const float n = static_cast<float>(contours[i].size());
    if (r.childCount == -1)
        TraverseChildContour(records, i, contours, hierarchy, INT_MAX);
    const int child = r.childCount > 0 ? r.largestChild : -1;
    if (child < 0)
        return fail();
    // Point counts grow with length and areas with its square. The child should have about 0.6 of
    // the points, so the area check expects 0.36, give or take a fifth: 0.288 to 0.432. The parent
    // and grandchild checks follow the same pattern.
    const float f = static_cast<float>(contours[child].size()) / n;
    if (f < 0.48f)
        return fail();
    if (f > 0.72f) {
        const double a = QuadArea(contourImg, records, child) / S;
        if (!(a > 0.288 && a < 0.432))
            return fail();
    }
    const int parent = hierarchy[i][3];
    // Without an enclosing contour there is no outer ratio to judge, and the ring flag stays as it
    // was.
    if (parent < 0)
        return;
    const float parentPoints = static_cast<float>(contours[parent].size());
    const float fp = n / parentPoints;
    if (fp < 0.5712f)
        return fail();
    if (parentPoints > 0 && fp > 0.8568f) {
        const double a = S / QuadArea(contourImg, records, parent);
        if (!(a > 0.408 && a < 0.612))
            return fail();
    }
    if (r.grandchildCount == -1)
        TraverseGrandchildernContour(records, i, contours, hierarchy, INT_MAX);
    const int g = r.largestGrandchild;
    if (g < 0)
        return fail();
    // The grandchild may not have been visited yet, so its corners are fitted before the centres
    // are compared.
    if (!records[g].quadReady)
        contourImg->GetContourQuadVertices(g);
    VTPoint_<int> ci(0, 0), cg(0, 0);
    for (int k = 0; k < 4; ++k) {
        ci.x += r.quadVertices[k].x;
        ci.y += r.quadVertices[k].y;
        cg.x += records[g].quadVertices[k].x;
        cg.y += records[g].quadVertices[k].y;
    }
    ci = VTPoint_<int>(ci.x / 4, ci.y / 4);
    cg = VTPoint_<int>(cg.x / 4, cg.y / 4);
    // The centres may drift apart by a tenth of the two longer sides added up, so 6 pixels for a
    // 30 by 30 ring.
    if (Distance(ci, cg) > (std::max(s[0], s[2]) + std::max(s[1], s[3])) * 0.1)
        return fail();
    const float fg = static_cast<float>(contours[g].size()) / n;
    if (fg > 0.26f) {
        const double a = QuadArea(contourImg, records, g) / S;
        if (!(a > 0.032 && a < 0.048))
            return fail();
    }
    // Short outlines are judged by their diagonals, longer ones by the straightness of their
    // sides.
    if (contours[i].size() < 76) {
        if (!DiagonalsFillBox(r))
            return fail();
    } else if (!AllSidesStraight(contourImg, records, i)) {
        return fail();
    }
    // Exact ratios give 30 + 25 + 15 + 30 = 100. A grandchild ratio of 0.1 instead of 0.2 halves
    // its part and leaves 92.5.
    const float score = static_cast<float>(1 - std::fabs(f - 0.6) / 0.6) * 100 * 0.3f + 25 +
                        static_cast<float>(1 - std::fabs(fg - 0.2) / 0.2) * 100 * 0.15f +
                        static_cast<float>(1 - std::fabs(fp - 0.714) / 0.714) * 100 * 0.3f;
    SetFlag(r, CTF_AZTEC_RING, score > 80);
}

void ContourVerifyAztecBlock(VTRef<VTObjectBase> classifier, std::vector<ContourInfo>& records, int i,
                             const std::vector<std::vector<VTPoint_<int>>>& contours, std::vector<cv::Vec4i>& hierarchy,
                             char unused)
{
    // A classifier of another type, or an empty reference, makes this a no-op.
    auto* aztec = dynamic_cast<KJQAztecContourClassifier*>(classifier.get());
    if (aztec)
        aztec->VerifyAztecBlock(records, i, contours, hierarchy, unused);
}

}  // namespace veltrosan
