#include "falvex/KJQMaxicodeContourClassifier.h"

#include <climits>
#include <cstdlib>

#include "ClassifierGeometry.h"
#include "falvex/VT_ImageProcess.h"

namespace veltrosan {
namespace kjq {

using namespace classifier_geometry;

bool KJQMaxicodeContourClassifier::ContourInfoSideMidPtIsTooCloseToSide(const ContourInfo& r,
                                                                        const std::vector<VTPoint_<int>>& points)
{
    const int n = static_cast<int>(points.size());
    if (n < 50)
        return false;
    float sumD = 0, sumLen = 0;
    int close = 0;
    for (int k = 0; k < 4; ++k) {
        const ContourVertex& from = r.quadVertices[(k + 1) % 4];
        const ContourVertex& to = r.quadVertices[k];
        const int mid = (from.pointIdx + (SideSpan(r, k, n) + 1) / 2) % n;
        const float d = std::fabs(VT_LineSegmentEnhanced(Pt(from), Pt(to)).CalcDistanceToPoint(points[mid]));
        const float len = r.sideLengths[k];
        if (d <= 0.05f * len && ++close == 2)
            return true;
        sumD += d;
        sumLen += len;
    }
    return sumD <= 0.05f * sumLen;
}

float KJQMaxicodeContourClassifier::VerifyMaxicodeCircleBlock(std::vector<ContourInfo>& records, int i,
                                                              const std::vector<std::vector<VTPoint_<int>>>& contours,
                                                              std::vector<cv::Vec4i>& hierarchy, char,
                                                              VTPoint_<int>& center, int& bestScore, int& ringId,
                                                              int& ringCount)
{
    ContourInfo& r = records[i];
    EnsureSides(r);
    const int n = static_cast<int>(contours[i].size());
    const float* s = r.sideLengths;
    const float smallest = std::min(std::min(s[0], s[1]), std::min(s[2], s[3]));
    const float largest = std::max(std::max(s[0], s[1]), std::max(s[2], s[3]));
    if (2 * smallest < largest)
        return -1;
    if (largest > 50) {
        // Long straight sides: a square, not a ring.
        int straightish = 0;
        for (int k = 0; k < 4; ++k) {
            const ContourVertex& a = r.quadVertices[k];
            const ContourVertex& b = r.quadVertices[(k + 1) % 4];
            const int t = std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)) + 1;
            const int excess = SideSpan(r, k, n) + 1 - t;
            if (t > 99 && excess <= std::max(2, static_cast<int>(t * 0.05 + 0.5)))
                return -1;
            if (excess <= std::max(2, static_cast<int>(t * 0.1 + 0.5)) && ++straightish == 3)
                return -1;
        }
    }
    if (ContourInfoSideMidPtIsTooCloseToSide(r, contours[i]))
        return -1;
    VTPoint_<int> centre;
    float radius = 0;
    const int score = VT_ImageProcess::CalcScoreOfContourPtsAssembledCircle(r.boundBox, contours[i], centre, &radius);
    if (score < 50)
        return -1;
    ringCount = 1;
    ringId = i;
    bestScore = score;
    center = centre;
    float result = radius;
    bool sawQR = (r.typeFlags & CTF_QR_RING) != 0;
    r.typeFlags |= CTF_MAXICODE_RING;
    size_t innerRef = contours[i].size(), outerRef = innerRef;
    bool walkEnded = false;
    for (int inward = 1; inward >= 0 && !walkEnded; --inward) {
        int cur = i;
        for (;;) {
            int x = -1;
            if (inward) {
                if (records[cur].childCount == -1)
                    TraverseChildContour(records, cur, contours, hierarchy, INT_MAX);
                x = records[cur].childCount > 0 ? records[cur].largestChild : -1;
                if (x < 0 || hierarchy[x][2] < 0 || 8 * contours[x].size() < contours[cur].size())
                    break;
            } else {
                x = hierarchy[cur][3];
                if (x < 0 || 8 * contours[cur].size() < contours[x].size())
                    break;
                if (!records[x].quadReady)
                    contourImg->GetContourQuadVertices(x);
                EnsureSides(records[x]);
                if (ContourInfoSideMidPtIsTooCloseToSide(records[x], contours[x]))
                    break;
            }
            if (!records[x].quadReady)
                contourImg->GetContourQuadVertices(x);
            VTPoint_<int> c2;
            float r2 = 0;
            const int s2 = VT_ImageProcess::CalcScoreOfContourPtsAssembledCircle(records[x].boundBox, contours[x], c2,
                                                                                 &r2);
            if (s2 <= 49)
                break;
            if (inward) {
                if (contours[x].size() < innerRef * 0.25)
                    break;
                innerRef = contours[x].size();
            } else {
                if (contours[x].size() > 4 * outerRef) {
                    walkEnded = true;
                    break;
                }
                outerRef = contours[x].size();
                ringId = x;
                result = r2;
            }
            records[x].typeFlags |= CTF_MAXICODE_RING;
            sawQR = sawQR || (records[x].typeFlags & CTF_QR_RING);
            if (s2 > bestScore) {
                bestScore = s2;
                center = c2;
            }
            ++ringCount;
            cur = x;
        }
    }
    if (ringCount == 1 || (ringCount == 2 && sawQR))
        return -1;
    return result;
}

void KJQMaxicodeContourClassifier::IntegrateMaxicodeCircleBlocks(std::vector<ContourInfo>& records,
                                                                 const std::vector<std::vector<VTPoint_<int>>>&,
                                                                 std::vector<cv::Vec4i>&,
                                                                 std::vector<CodeConnBlock>& blocks)
{
    for (int p = 0; p < static_cast<int>(blocks.size()); ++p) {
        const VTRect_<int>& box = records[blocks[p].contourIdx].boundBox;
        for (int q = 0; q < static_cast<int>(blocks.size()); ++q) {
            if (q == p)
                continue;
            const VTPoint_<int>& c = blocks[q].center;
            if (c.x < box.x || c.x > box.x + box.width || c.y < box.y || c.y > box.y + box.height)
                continue;
            const int erased = blocks[p].length <= blocks[q].length ? p : q;
            blocks.erase(blocks.begin() + erased);
            if (erased <= p)
                --p;
            break;
        }
    }
}

}  // namespace kjq
}  // namespace veltrosan
