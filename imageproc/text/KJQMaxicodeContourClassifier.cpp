/*
 * Recognises MaxiCode finder rings from contours and merges the blocks found. The circle check
 * scores a contour as a circle, then walks its nesting inward and outward and counts the round
 * contours it meets. The crescent check cuts one contour with six scan lines and compares the wall
 * widths between crossings. Both leave a verdict in CTF_MAXICODE_RING besides their return value.
 * The two merging methods work on CodeConnBlock lists: one removes overlapping circle blocks, the
 * other joins crescent blocks of similar size into union boxes and grades them. The circle check
 * reads CTF_QR_RING, so QR flags count only if set before it runs.
 */
#include "falvex/KJQMaxicodeContourClassifier.h"

#include <algorithm>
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
    // Below 50 points a pixel of noise is too large a share of a side, so small contours are never
    // called flat.
    if (n < 50)
        return false;
    float sumD = 0, sumLen = 0;
    int close = 0;
    for (int k = 0; k < 4; ++k) {
        const ContourVertex& from = r.quadVertices[(k + 1) % 4];
        const ContourVertex& to = r.quadVertices[k];
        // The contour point halfway along the side; the modulo is needed because a side may run
        // past the end of the point list.
        const int mid = (from.pointIdx + (SideSpan(r, k, n) + 1) / 2) % n;
        const float d = std::fabs(VT_LineSegmentEnhanced(Pt(from), Pt(to)).CalcDistanceToPoint(points[mid]));
        const float len = r.sideLengths[k];
        // Two flat sides settle it. With a side of 40 the limit is 2 pixels.
        if (d <= 0.05f * len && ++close == 2)
            return true;
        sumD += d;
        sumLen += len;
    }
    // Without two flat sides, the contour still counts as flat when the four bulges together stay
    // within 5% of the four lengths.
    return sumD <= 0.05f * sumLen;
}

// Returns the radius of the outermost accepted ring, or -1. The centre and best score come from
// whichever ring scored highest, so they may belong to another contour than the radius and ringId.
// The out parameters are left untouched by the early rejections but are already written when the
// final ring count rejects, so the return value alone tells success.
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
    // A ring's quad has sides of similar length; sides of 30 and 61 already fail.
    if (2 * smallest < largest)
        return -1;
    if (largest > 50) {
        // Long straight sides: a square, not a ring.
        int straightish = 0;
        for (int k = 0; k < 4; ++k) {
            const ContourVertex& a = r.quadVertices[k];
            const ContourVertex& b = r.quadVertices[(k + 1) % 4];
            const int t = std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)) + 1;
            // Contour points beyond the fewest an 8-connected line between the two corners needs:
            // near zero for a straight side, growing with the bulge.
            const int excess = SideSpan(r, k, n) + 1 - t;
            // One long side is enough to reject: at t = 100 up to 5 extra points count as
            // straight. Shorter sides get the looser 10% limit below, but three of them must
            // agree.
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
    // Sizes of the last accepted ring in each direction; both walks start from contour i, so
    // neither depends on how far the other went.
    size_t innerRef = contours[i].size(), outerRef = innerRef;
    bool walkEnded = false;
    for (int inward = 1; inward >= 0 && !walkEnded; --inward) {
        int cur = i;
        for (;;) {
            int x = -1;
            if (inward) {
                // A count of -1 means the children have not been gathered yet; largestChild is
                // read only after that.
                if (records[cur].childCount == -1)
                    TraverseChildContour(records, cur, contours, hierarchy, INT_MAX);
                x = records[cur].childCount > 0 ? records[cur].largestChild : -1;
                // The child must itself have a child, so the innermost contour is not counted as a
                // ring. The size test of an eighth is a cheap exit before the circle scoring; the
                // stricter quarter test follows it.
                if (x < 0 || hierarchy[x][2] < 0 || 8 * contours[x].size() < contours[cur].size())
                    break;
            } else {
                x = hierarchy[cur][3];
                if (x < 0 || 8 * contours[cur].size() < contours[x].size())
                    break;
                if (!records[x].quadReady)
                    contourImg->GetContourQuadVertices(x);
                // The flatness test reads the side lengths, which in turn need the quad, hence
                // this order.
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
            // The same threshold of 50 that contour i had to reach.
            if (s2 <= 49)
                break;
            if (inward) {
                if (contours[x].size() < innerRef * 0.25)
                    break;
                innerRef = contours[x].size();
            } else {
                // Neighbouring rings may differ at most fourfold in points: from 100 points the
                // walk accepts a parent of 400 but stops at 401.
                if (contours[x].size() > 4 * outerRef) {
                    walkEnded = true;
                    break;
                }
                outerRef = contours[x].size();
                // Only the outward walk moves ringId and the radius, which keeps them on the
                // outermost ring.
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
    // A lone round contour proves nothing, and a QR finder pattern can supply two nested ones by
    // itself, so a QR flag along the walk raises the need to three.
    if (ringCount == 1 || (ringCount == 2 && sawQR))
        return -1;
    return result;
}

// When the centre of one block lies inside the contour box of another, both are taken for the same
// symbol and the one with the smaller length goes; on a tie it is p, the block whose box was
// tested.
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
            // Erasing at or before p shifts later blocks down, so p steps back to avoid skipping
            // one. With p = 2 and q = 0 erased, p becomes 1 and the loop goes on at 2, the former
            // block 3.
            if (erased <= p)
                --p;
            // Leaving the inner loop is required: indices have shifted and c refers into the
            // changed vector.
            break;
        }
    }
}

namespace {

// Crossings of the six scan lines, sorted per line; false at a fifth one.
bool CollectCrossings(const ContourInfo& r, const std::vector<VTPoint_<int>>& points, std::vector<int> crossings[6])
{
    const VTRect_<int>& b = r.boundBox;
    // Three vertical lines, then three horizontal ones, at a quarter, half and three quarters of
    // the box.
    const int lines[6] = {b.x + b.width / 4,  b.x + b.width / 2,  b.x + static_cast<int>(b.width * 0.75),
                          b.y + b.height / 4, b.y + b.height / 2, b.y + static_cast<int>(b.height * 0.75)};
    // Starting at -2 makes point 0 a new crossing; with -1 it would pass for the continuation of a
    // run.
    int lastHit[2] = {-2, -2};  // last point on any vertical, any horizontal line
    for (int k = 0; k < static_cast<int>(points.size()); ++k) {
        const VTPoint_<int>& p = points[k];
        for (int l = 0; l < 6; ++l) {
            const int kind = l < 3 ? 0 : 1;
            if ((kind == 0 ? p.x : p.y) != lines[l])
                continue;
            // Consecutive points on a line are one crossing, so a contour that runs along the line
            // is counted once rather than per pixel.
            if (k != lastHit[kind] + 1) {
                if (crossings[l].size() == 4)
                    return false;
                crossings[l].push_back(kind == 0 ? p.y : p.x);
            }
            lastHit[kind] = k;
        }
    }
    for (int l = 0; l < 6; ++l)
        std::sort(crossings[l].begin(), crossings[l].end());
    return true;
}

}  // namespace

// The result encodes the finding: 0 when a line has too many crossings, a positive width when a
// ring was seen across its gap, a negative width when only single walls agree, and -1 for no
// match. The flag, cleared first, tells whether the evidence sufficed, as a positive width may
// come back without it.
float KJQMaxicodeContourClassifier::VerifyMaxicodeCrescentBlock(ContourInfo& r, std::vector<VTPoint_<int>>& points)
{
    r.typeFlags &= ~CTF_MAXICODE_RING;
    std::vector<int> crossings[6];
    if (!CollectCrossings(r, points, crossings))
        return 0;
    int ringLines = 0;
    float ringWidth = 0;
    std::vector<float> walls;
    for (const std::vector<int>& c : crossings) {
        // Four crossings read as wall, gap, wall. Crossings 10, 17, 40, 47 give walls of 8 and a
        // gap of 24, which counts as a ring line of width 8.
        if (c.size() == 4) {
            const float a = static_cast<float>(c[1] - c[0] + 1), b = static_cast<float>(c[3] - c[2] + 1);
            const float g = static_cast<float>(c[2] - c[1] + 1);
            const float wider = std::max(a, b), narrower = std::min(a, b), half = wider / 2;
            const bool gapFits = half > 5 ? half <= g : g >= 5;
            if (gapFits && narrower / wider > 0.6f) {
                const float width = (a + b) / 2;
                // A running mean in which the latest line weighs half: widths 8, 10, 12 give 9,
                // then 10.5.
                ringWidth = ringLines == 0 ? width : (ringWidth + width) / 2;
                ++ringLines;
            } else if (g >= std::max(5.0f, 4 * narrower)) {
                walls.push_back(wider);
            }
        } else if (c.size() == 2) {
            walls.push_back(static_cast<float>(c[1] - c[0] + 1));
        } else if (c.size() == 3) {
            const float u = static_cast<float>(c[1] - c[0] + 1), v = static_cast<float>(c[2] - c[1] + 1);
            if (std::max(u, v) >= std::max(5.0f, 2 * std::min(u, v)))
                walls.push_back(std::min(u, v));
        }
    }
    if (ringLines >= 2) {
        r.typeFlags |= CTF_MAXICODE_RING;
        return ringWidth;
    }
    // One ring line needs support from at least three single walls within the 0.6 ratio of its
    // width.
    if (ringLines == 1) {
        int close = 0;
        for (float w : walls)
            if (std::min(w, ringWidth) / std::max(w, ringWidth) > 0.6f)
                ++close;
        if (close >= 3)
            r.typeFlags |= CTF_MAXICODE_RING;
        return ringWidth;
    }
    if (walls.size() == 6) {
        std::sort(walls.begin(), walls.end());
        // The thinnest and thickest walls are ignored as outliers. Sorted walls 5, 8, 8, 9, 10, 30
        // compare 8 with 10 and return -8.75.
        if (walls[1] / walls[4] > 0.6f) {
            r.typeFlags |= CTF_MAXICODE_RING;
            return -(walls[1] + walls[2] + walls[3] + walls[4]) / 4;
        }
    }
    return -1;
}

// Starts a group at each block that still has score 20 and gathers matching blocks from all lists.
// The lists are changed on the way: a gathered block takes the union box and its centre, which
// later groups then see.
void KJQMaxicodeContourClassifier::InterateMaxicodeCrescentBlocks(std::vector<ContourInfo>&,
                                                                  const std::vector<std::vector<VTPoint_<int>>>&,
                                                                  std::vector<cv::Vec4i>& hierarchy,
                                                                  std::vector<CodeConnBlock>& out,
                                                                  std::vector<CodeConnBlock>* lists, int listCount)
{
    auto parentOf = [&hierarchy](int contour) {
        // Contours without a parent and indices outside the hierarchy both yield -1, so two such
        // blocks pass as siblings.
        return contour >= 0 && contour < static_cast<int>(hierarchy.size()) ? hierarchy[contour][3] : -1;
    };
    for (int li = 0; li < listCount; ++li) {
        for (CodeConnBlock& b : lists[li]) {
            if (b.score != 20)
                continue;
            const float r = b.sizeEstimate;
            // A copy, so the starting block b keeps its own centre and size as the fixed reference
            // while the box grows.
            CodeConnBlock acc = b;
            int count = 1;
            bool turned = false;
            for (int lj = 0; lj < listCount; ++lj) {
                for (CodeConnBlock& d : lists[lj]) {
                    if (d.contourIdx == b.contourIdx)
                        continue;
                    if (!b.outerBoundary && parentOf(b.contourIdx) != parentOf(d.contourIdx))
                        continue;
                    // For r = 10 this admits sizes above 6 and below about 16.7; an outer block
                    // must also have its centre less than 80 away.
                    if (std::min(r, d.sizeEstimate) / std::max(r, d.sizeEstimate) <= 0.6f)
                        continue;
                    if (b.outerBoundary && Distance(b.center, d.center) >= 8 * r)
                        continue;
                    // The union box of the accumulator and d, given to both.
                    const int left = std::min(std::min(acc.vertices[0].x, acc.vertices[3].x),
                                              std::min(d.vertices[0].x, d.vertices[3].x));
                    const int top = std::min(std::min(acc.vertices[0].y, acc.vertices[1].y),
                                             std::min(d.vertices[0].y, d.vertices[1].y));
                    const int right = std::max(std::max(acc.vertices[1].x, acc.vertices[2].x),
                                               std::max(d.vertices[1].x, d.vertices[2].x));
                    const int bottom = std::max(std::max(acc.vertices[2].y, acc.vertices[3].y),
                                                std::max(d.vertices[2].y, d.vertices[3].y));
                    const VTPoint_<int> box[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
                    for (int k = 0; k < 4; ++k)
                        acc.vertices[k] = d.vertices[k] = box[k];
                    const VTPoint_<int> centre((box[0].x + box[2].x) / 2, (box[0].y + box[2].y) / 2);
                    acc.center = d.center = centre;
                    if (d.score == 20) {
                        // Lowering the score keeps d from starting a group of its own later.
                        d.score = 10;
                        turned = true;
                    }
                    // The longest member lends the group its identity; d already holds the union
                    // box, so nothing gathered is lost.
                    if (d.length > acc.length)
                        acc = d;
                    ++count;
                }
            }
            const bool strong = count > 2 || turned;
            // Grades: 5 and 3 for outer blocks, 4 and 2 for the rest, the higher one when three
            // blocks met or a score-20 block was absorbed. A single outer block is dropped, while
            // a single inner one is kept with 2.
            acc.extraInfo = b.outerBoundary ? (strong ? 5 : 3) : (strong ? 4 : 2);
            if (!(b.outerBoundary && count == 1))
                out.push_back(acc);
        }
    }
}

}  // namespace kjq
}  // namespace veltrosan
