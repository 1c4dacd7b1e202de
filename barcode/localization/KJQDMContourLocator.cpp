/*
 * Filters the image's DataMatrix candidate contours down to those whose quadrilateral shows a
 * solid L. Each candidate passes size limits first, then its corner is scored from side
 * straightness, side lengths and the angle between the legs. The score decides the contour's
 * DataMatrix flag, and that flag in turn decides whether a block is kept. Quad, lengths and
 * straightness are worked out on demand and stored in the contour info, so judging a contour also
 * changes the image's shared data.
 */
#include "localization/KJQDMContourLocator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "falvex/VTContourTypeClassifierBase.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

// With the formula at the end of ScoreLCorner this asks for a corner of roughly 47 degrees or
// more: 45 degrees scores 79 and fails, 60 degrees scores 86 and passes.
constexpr int kAcceptedScore = 81;

float Distance(const ContourVertex& a, const ContourVertex& b)
{
    return static_cast<float>(std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y)));
}

// Angle between the lines p-a and p-b, folded into 0..90 degrees.
float AngleBetween(const ContourVertex& p, const ContourVertex& a, const ContourVertex& b)
{
    const double first = std::atan2(static_cast<double>(a.y - p.y), static_cast<double>(a.x - p.x));
    const double second = std::atan2(static_cast<double>(b.y - p.y), static_cast<double>(b.x - p.x));
    // The two directions may lie on either side of the atan2 wrap: 170 and -170 degrees differ by
    // 340, which becomes 160 and then 20.
    double degrees = std::fmod(std::fabs(first - second) * 180.0 / MathUtils::kPi, 180.0);
    if (degrees > 90.0)
        degrees = 180.0 - degrees;
    return static_cast<float>(degrees);
}

void SetDataMatrixFlag(ContourInfo& info, bool set)
{
    if (set)
        info.typeFlags |= CTF_DATAMATRIX;
    else
        info.typeFlags &= ~static_cast<uint32_t>(CTF_DATAMATRIX);
}

}  // namespace

bool sortByContourPixelNum(const CodeConnBlock& a, const CodeConnBlock& b)
{
    return a.contourPixelNum > b.contourPixelNum;
}

// The zone base is a virtual base, so this class must initialise it itself when it is the most
// derived one; the initialiser inside the contour locator is then ignored.
KJQDMContourLocator::KJQDMContourLocator(VTContourImg* image)
    : KJQBarcodeZoneLocatorBase(image), KJQBarcodeZoneContourLocator(image)
{
}

std::vector<CodeConnBlock>* KJQDMContourLocator::GetAllDatamatrixContour()
{
    VTContourImg* image = m_contourImg;
    if (!image || !image->GetContourptsAndHierarchySet())
        return &dmBlocks;
    std::vector<std::vector<VTPoint_<int>>>& contours = image->GetContourSet(true);
    std::vector<ContourInfo>& infos = image->GetContourInfoSet();
    const int minPoints = image->GetMinimalDataMatrixSize();
    const int minSize = image->GetSmallDatamatrixWidthOrHeight();
    std::vector<CodeConnBlock> accepted;
    for (int c : image->GetDatamatrixConnBlockIdxSet()) {
        // The index is used on both the infos and the contours, so it has to fit each of them.
        if (c < 0 || c >= static_cast<int>(infos.size()) || c >= static_cast<int>(contours.size()))
            continue;
        ContourInfo& info = infos[static_cast<std::size_t>(c)];
        // A negative pointCount means no stored count, and the contour's own length stands in.
        const int points =
            info.pointCount >= 0 ? info.pointCount : static_cast<int>(contours[static_cast<std::size_t>(c)].size());
        if (points < minPoints)
            continue;
        // A minimum below 1 switches the size test off; otherwise the box is calculated before it
        // is read.
        if (minSize >= 1) {
            image->CalcContourBoundBox(c);
            if (info.boundBox.height < minSize || info.boundBox.width < minSize)
                continue;
        }
        CodeConnBlock block;
        RejudgeDataMatrix(info, contours[static_cast<std::size_t>(c)], c, block);
        if (info.typeFlags & CTF_DATAMATRIX) {
            // RejudgeDataMatrix fills the vertices and the point count but not the index.
            block.contourIdx = c;
            accepted.push_back(block);
        }
    }
    // Stable: equal point counts keep the candidates' order.
    std::stable_sort(accepted.begin(), accepted.end(), sortByContourPixelNum);
    // Only this call's blocks are sorted; after a second call the whole list need not be in size
    // order, and contours accepted twice appear twice.
    dmBlocks.insert(dmBlocks.end(), accepted.begin(), accepted.end());
    return &dmBlocks;
}

int KJQDMContourLocator::RejudgeDataMatrix(ContourInfo& info, std::vector<VTPoint_<int>>& points, int contourIndex,
                                           CodeConnBlock& block)
{
    int k = 0;
    const int score = ScoreLCorner(info, contourIndex, k);
    // Written on both outcomes, so a rejected contour loses a flag it had before.
    SetDataMatrixFlag(info, score >= kAcceptedScore);
    if (score < kAcceptedScore)
        return score;
    // The L corner last, the others in their cyclic order before it.
    for (int i = 0; i < 4; ++i) {
        // The corner is vertex k + 1, reached at i = 3. For k = 3 the order is 1, 2, 3, 0.
        const ContourVertex& q = info.quadVertices[(k + 2 + i) % 4];
        block.vertices[i] = VTPoint_<int>(q.x, q.y);
    }
    block.contourPixelNum = info.pointCount >= 0 ? info.pointCount : static_cast<int>(points.size());
    return score;
}

int KJQDMContourLocator::ScoreLCorner(ContourInfo& info, int contourIndex, int& k)
{
    VTContourImg* image = m_contourImg;
    const bool hasSet = image && image->GetContourptsAndHierarchySet();
    // The quadrilateral comes first because the straightness checks and the corner geometry below
    // work on its sides and vertices.
    if (!info.quadReady && hasSet)
        image->GetContourQuadVertices(contourIndex);
    if (info.sideLengths[0] == -1.0f)
        ContourInfoCalcSideLengths(info);
    bool straight[4];
    int n = 0;
    for (int s = 0; s < 4; ++s) {
        // 0 stands for a side not judged yet; without a contour set it stays 0 and counts as not
        // straight.
        if (info.sideStraightness[s] == 0 && hasSet)
            image->CalcContourVertexIsApproximateStrLine(contourIndex, s);
        straight[s] = info.sideStraightness[s] == 1;
        n += straight[s] ? 1 : 0;
    }

    // k: the first of the two straight sides k and k + 1.
    k = -1;
    if (n == 1 || n == 4)
        return 0;
    if (n == 2) {
        // Two straight sides that face each other leave k at -1 and fail; sides 3 and 0 are
        // adjacent across the wrap and give k = 3.
        for (int s = 0; s < 4; ++s)
            if (straight[s] && straight[(s + 1) % 4])
                k = s;
        if (k < 0)
            return 0;
    } else {
        // None or three straight: one side much shorter than its opposite
        // is the straight one that does not belong to the L.
        const float* len = info.sideLengths;
        int dropped = -1;
        for (int first = 0; first < 2 && dropped < 0; ++first) {
            const float a = len[first], b = len[first + 2];
            // Lengths 100 and 35 differ by 65, more than 60, so the 35 side is dropped; 100 and 45
            // are too alike. The second pair is tried only if the first drops nothing.
            if (std::fabs(a - b) > 0.6f * std::max(a, b))
                dropped = a < b ? first : first + 2;
        }
        // With no straight side at all this test fails, so only the three-sided case goes on.
        if (dropped < 0 || !straight[dropped])
            return 0;
        straight[dropped] = false;
        static const int kPairs[4] = {3, 0, 2, 1};  // 3-0, 0-1, 2-3, 1-2
        // Exactly two straight sides remain, so at most one pair can match; if they are opposite,
        // none does.
        for (int first : kPairs)
            if (straight[first] && straight[(first + 1) % 4]) {
                k = first;
                break;
            }
        if (k < 0)
            return 0;
    }

    const ContourVertex* v = info.quadVertices;
    const ContourVertex& p = v[(k + 1) % 4];
    const ContourVertex& a = v[k];
    const ContourVertex& b = v[(k + 2) % 4];
    const ContourVertex& o = v[(k + 3) % 4];
    const float legs = Distance(p, a) + Distance(p, b);
    const float perimeter = legs + Distance(a, o) + Distance(b, o);
    // A square has a share of 0.5. Legs of 40 and 40 against far sides of 60 and 50 give 80 / 190,
    // about 0.42, and fail. The perimeter test also prevents a division by zero when the vertices
    // coincide.
    if (perimeter <= 0.0f || legs / perimeter < 0.45f)
        return 0;
    const float theta = AngleBetween(p, a, b);
    // A right angle gives 100 and 0 degrees gives 59. At 60 degrees the inner value is cut to 73,
    // and 50 + 36.5 is cut to 86.
    return static_cast<int>(50.0f + 0.5f * static_cast<float>(static_cast<int>(100.0f - 0.889f * (90.0f - theta))));
}

}  // namespace kjq
}  // namespace veltrosan
