#include "falvex/KJQPdf417ContourClassifier.h"

#include <cstdlib>

#include "ClassifierGeometry.h"

namespace veltrosan {
namespace kjq {

using namespace classifier_geometry;

bool KJQPdf417ContourClassifier::TwoPointsIsStraight(const VTPoint_<int>& p, const VTPoint_<int>& q, int count)
{
    const int d = std::max(std::abs(p.x - q.x), std::abs(p.y - q.y)) + 1;
    if (strictMode)
        return count - d < std::max(2, static_cast<int>(d * 0.08 + 0.5));
    return count - d <= std::max(2, static_cast<int>(d * 0.1 + 0.5));
}

bool KJQPdf417ContourClassifier::IsStrLine(ContourVertex& from, ContourVertex& to, int count,
                                           const std::vector<VTPoint_<int>>& points, int n)
{
    bool straight = TwoPointsIsStraight(Pt(from), Pt(to), count);
    if (count >= 30 && straight) {
        // Three sub-chords along the stretch must be straight as well.
        const int step = static_cast<int>(count * 0.333);
        int k = from.pointIdx;
        VTPoint_<int> cur = Pt(from);
        for (int t = 0; t < 3; ++t) {
            k += step;
            if (k >= n)
                k -= n;
            straight = TwoPointsIsStraight(cur, points[k], step);
            if (!straight)
                break;
            cur = points[k];
        }
    }
    return straight;
}

int KJQPdf417ContourClassifier::VerifyPDF417Block(std::vector<ContourInfo>& records, int i,
                                                  const std::vector<std::vector<VTPoint_<int>>>& contours,
                                                  int& angle, int refLength)
{
    ContourInfo& r = records[i];
    r.typeFlags &= ~CTF_PDF417_BLOCK;
    EnsureSides(r);
    const std::vector<VTPoint_<int>>& points = contours[i];
    const int n = static_cast<int>(points.size());
    const float* s = r.sideLengths;
    bool straight[4];
    int span[4];
    int best = -1, bestAngle = 0;
    for (int k = 0; k < 4; ++k) {
        span[k] = SideSpan(r, k, n);
        straight[k] = IsStrLine(r.quadVertices[(k + 1) % 4], r.quadVertices[k], span[k] + 1, points, n);
        if (straight[k] && (best < 0 || s[k] > s[best]))
            best = k;
    }
    if (best < 0)
        return -1;
    if (strictMode) {
        bestAngle = Angle180(Pt(r.quadVertices[(best + 1) % 4]), Pt(r.quadVertices[best]));
        if (s[best] < refLength * 0.8f || bestAngle < 80 || bestAngle > 100)
            return -1;
    }
    const int o = (best + 2) % 4, a1 = (best + 1) % 4, a3 = (best + 3) % 4;
    if (straight[o] || s[o] > s[best] * (strictMode ? 1.2f : 1.1f))
        return best;
    const float h = std::max(s[a1], s[a3]) / s[best];
    if (h > 1.5f)
        return best;
    const float m = static_cast<float>(n - (span[best] + 1)) / static_cast<float>(span[best] + 1);
    const bool ragged = strictMode ? (m > 2 && m / h > 3) : (m > 3 && m / h > 5);
    if (!ragged)
        return best;
    r.typeFlags |= CTF_PDF417_BLOCK;
    // A plain rectangle is not a block.
    if (straight[a1] && straight[a3] && std::abs(s[a1] - s[a3]) / std::min(s[a1], s[a3]) < 0.2f &&
        std::abs(s[best] - s[o]) / std::min(s[best], s[o]) < 0.1f && h > 0.5f)
        r.typeFlags &= ~CTF_PDF417_BLOCK;
    if ((r.typeFlags & CTF_PDF417_BLOCK) && s[a1] > s[best] * 0.5f && s[a3] > s[best] * 0.5f) {
        const VTPoint_<int> vb = Pt(r.quadVertices[best]), va1 = Pt(r.quadVertices[a1]);
        const VTPoint_<int> vo = Pt(r.quadVertices[o]), va3 = Pt(r.quadVertices[a3]);
        const int u = VT_LineSegmentEnhanced(va1, vb).CalcAngleBetweenLines(VT_LineSegmentEnhanced(va1, vo), VAD_180);
        const int t = VT_LineSegmentEnhanced(vb, va1).CalcAngleBetweenLines(VT_LineSegmentEnhanced(vb, va3), VAD_180);
        if (u + t > 160 && std::max(u, t) > 100)
            angle = std::abs(u - 90) <= std::abs(t - 90) ? t : 180 - u;
    }
    return best;
}

}  // namespace kjq
}  // namespace veltrosan
