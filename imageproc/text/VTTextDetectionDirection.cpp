/*
 * Estimates the dominant text direction of an image by letting contours vote for an angle. The
 * scan walks the spatial index block by block: a long, thin contour votes with its own axis, while
 * a character-sized one is first combined into a line whose end-to-end angle is the vote. Votes
 * are weighted, and once enough have gathered the scan stops and passes them to a histogram of
 * one-degree bins, which updates the direction members. Candidate geometry and centre points have
 * to be prepared before the scan starts.
 */
#include <algorithm>
#include <vector>

#include "falvex/VTContourImgBase.h"
#include "falvex/VTStatisticalIndicator.h"
#include "falvex/VTTextDetection.h"
#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {

namespace {

// The remainder folds opposite headings together, because a text line has no head or tail here:
// 190 and 10 both give 10. A negative angle would stay negative, and the vote counting skips it.
int AngleOf(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return VT_LineSegmentEnhanced(a, b).CalcAngle() % 180;
}

VTPoint_<int> Mid(const ContourVertex& a, const ContourVertex& b)
{
    return VTPoint_<int>((a.x + b.x) / 2, (a.y + b.y) / 2);
}

}  // namespace

// Each pair adds its size to the bin of its angle, so a line of 12 characters outweighs a bar of
// weight 5. The smoothed copy only locates the peak; support is counted on the raw bins.
void VTTextDetection::RejudgeCharDirection(const std::vector<AngleRectSizeStruct>& pairs)
{
    int hist[180] = {}, smoothed[180] = {};
    int total = 0;
    for (const AngleRectSizeStruct& p : pairs) {
        if (static_cast<unsigned>(p.angle) >= 180)
            continue;
        hist[p.angle] += p.size;
        total += p.size;
    }
    VTStatisticalIndicator::EnhanceArray<int>(hist, smoothed, 180, 2, false);
    int peak = 0;
    // The strict comparison keeps the lowest angle on a tie, and an empty histogram gives peak 0.
    for (int i = 1; i < 180; ++i)
        if (smoothed[i] > smoothed[peak])
            peak = i;
    int support = 0;
    // The window wraps because 179 and 0 degrees are neighbours: with peak 3, k = -10 reads bin
    // 173.
    for (int k = -10; k <= 10; ++k)
        support += hist[(peak + k + 180) % 180];
    // Of a total weight of 50, 31 near the peak is enough and 29 is not. Without that majority the
    // horizontal flag keeps its old value, yet m_mostCharAngle is still updated.
    if (support > 0.6 * total) {
        m_charStringIsHor = peak < 46 || peak > 134 ? 1 : 0;
        GetCharStringAngleRange(peak);
    }
    m_mostCharAngle = peak;
}

// RejudgeCharDirection is reached only through the stop test inside the loop, so a scan that ends
// with fewer votes leaves the direction as it was.
void VTTextDetection::StatisticDirectionOfCharContours(std::vector<ContourInfo>& records)
{
    if (!contourImg || !contourImg->GetSpatialIndexOfContours() || contourImg->GetSpatialIndexOfContours()->IsInvalid())
        return;
    if (m_peakCharWidth <= 0 || m_peakCharHeight <= 0)
        return;  // no character size to measure strings with
    const std::vector<int>& candidates = contourImg->GetOutContourIdxSet();
    const size_t n = candidates.size();
    PrepareCandidateGeometry(records);
    CenterPointSetStruct points = CenterPoints();
    if (m_gridCells <= 0)
        return;
    std::vector<char> visited(n, 0), blockDone(static_cast<size_t>(m_gridCells), 0);
    std::vector<unsigned char> blockDirection(static_cast<size_t>(m_gridCells), 0xFF);
    std::vector<AngleRectSizeStruct> pairs;
    pairs.reserve(20);
    const VTSpatialIndexOfContours& index = *contourImg->GetSpatialIndexOfContours();
    const int code = m_pretreatmentCode, k = m_sideCode;
    const float side0 = static_cast<float>(m_peakSide0), side3 = static_cast<float>(m_peakSide3);
    const float pw = static_cast<float>(m_peakCharWidth), ph = static_cast<float>(m_peakCharHeight);
    std::vector<int> ids;
    for (int row = 0; row < m_gridRows; ++row) {
        for (int col = 0; col < m_gridCols; ++col) {
            index.GetContourSetInBlock(0, row, col, ids);
            for (int p : ids) {
                const size_t pk = static_cast<size_t>(p);
                ContourInfo& r = records[static_cast<size_t>(candidates[pk])];
                float w = static_cast<float>(m_outerRectSet[pk].width + 1);
                float h = static_cast<float>(m_outerRectSet[pk].height + 1);
                float s = 0, l = 0;
                const bool longPairIs02 = CalculateShortAndLongOppositeSides(r, s, l);
                // A slanted shape fills little of its upright box, so its side lengths replace the
                // box size. A 100 by 5 bar at 45 degrees has a box of about 74 by 74, a fill near
                // 0.09.
                const float fill = s * l / (w * h);
                if (fill < 0.3f) {
                    h = s;
                    w = l;
                }
                const bool vertical = (code == 1 && k != 2) || (code == 1 && k == 2 && h >= w);
                const bool horizontal = !vertical && code == 2 && k != 1;
                const bool longIsH = vertical || (!horizontal && h >= w);
                const float lo = longIsH ? h : w, sh = longIsH ? w : h;
                const float aspect = sh > 0 ? lo / sh : 0;
                if (!visited[pk]) {
                    if (aspect >= 4) {
                        const float across = side0 > 0 ? sh / side0 : 0;
                        if (side3 > 0 && lo / side3 > 4 && across > 0.5f && across < 2 && !(r.typeFlags & CTF_ONED_BAR)) {
                            VTPoint_<int> a, b;
                            const VTRect_<int>& box = m_outerRectSet[pk];
                            if (fill >= 0.3f) {
                                // A well-filled box is taken as upright, so one box edge gives the
                                // direction.
                                a = VTPoint_<int>(box.x, box.y);
                                b = longIsH ? VTPoint_<int>(box.x, box.y + box.height - 1)
                                            : VTPoint_<int>(box.x + box.width - 1, box.y);
                            } else if (!longPairIs02) {
                                // sides 0 and 2 are the short pair
                                a = Mid(r.quadVertices[0], r.quadVertices[1]);
                                b = Mid(r.quadVertices[2], r.quadVertices[3]);
                            } else {
                                a = Mid(r.quadVertices[1], r.quadVertices[2]);
                                b = Mid(r.quadVertices[0], r.quadVertices[3]);
                            }
                            pairs.push_back({AngleOf(a, b), static_cast<int>(lo / side3)});
                        }
                        visited[pk] = 1;
                    } else {
                        float ratio = code == 1 ? w / pw : code == 2 ? h / ph : (w + h) / (pw + ph);
                        if (ratio > 2) {
                            if (code == 1 && h / w > 4 && h / pw > 4)
                                ratio = static_cast<float>(CalculateWidthOrHeightRatioForRect(r, true));
                            else if (code == 2 && w / h > 4 && w / ph > 4)
                                ratio = static_cast<float>(CalculateWidthOrHeightRatioForRect(r, false));
                            else if (code != 1 && code != 2)
                                continue;
                        }
                        // Fresh copies for each contour keep the peak members out of reach of the
                        // call.
                        int refW = m_peakCharWidth, refH = m_peakCharHeight;
                        const std::vector<int> line = CombineCharOnSameLine(p, points, visited.data(), blockDone.data(),
                                                                            blockDirection.data(), ratio, refW, refH, true);
                        if (line.size() > 3)
                            pairs.push_back({AngleOf(points.centre[static_cast<size_t>(line.front())],
                                                     points.centre[static_cast<size_t>(line.back())]),
                                             static_cast<int>(line.size())});
                        visited[pk] = 1;
                    }
                }
                int sum = 0;
                for (const AngleRectSizeStruct& a : pairs)
                    if (static_cast<unsigned>(a.angle) < 180)
                        sum += a.size;
                // The sum counts only angles the histogram accepts, so a vote with an unusable
                // angle cannot stop the scan through its weight.
                if (pairs.size() > 19 || sum > 55) {
                    RejudgeCharDirection(pairs);
                    return;
                }
            }
        }
    }
}

}  // namespace veltrosan
