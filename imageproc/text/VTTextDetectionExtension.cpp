/*
 * Finds character strings by growing them from seed contours along a known text direction, and
 * marks their members in a mask. A seed is either one elongated contour with its own axis or a
 * line of combined characters; from both ends of it, walks search the spatial index for boxes of
 * fitting size that lie on the line. The grown string is reduced to contours sharing one parent,
 * checked for length, masked and, if recording is on, stored. Boxes, mask and visited flags are
 * indexed by candidate position, whereas contour records need the contour number looked up from
 * that position. A final optional step fills gaps inside stored strings.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "falvex/VTContourImgBase.h"
#include "falvex/VTTextDetection.h"
#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {

// One directed search along a string's line: from the current end point
// towards the image border, with the reference character size.
struct VTTextDetection::Walk {
    double x = 0, y = 0;    // current end point
    double dx = 0, dy = 0;  // unit direction of the walk
    bool horizontal = true;
    float size = 0;  // reference size: the height of horizontal text, the width of vertical text
};

namespace {

// Integer halves round down, so an even-sized box has its centre on the pixel just past the
// middle: x = 10 and width 4 give 12.
VTPoint_<int> Centre(const VTRect_<int>& r)
{
    return VTPoint_<int>(r.x + r.width / 2, r.y + r.height / 2);
}

VTPoint_<int> Mid(const ContourVertex& a, const ContourVertex& b)
{
    return VTPoint_<int>((a.x + b.x) / 2, (a.y + b.y) / 2);
}

// Where the line from a through b meets the border it runs to: x = 0 or
// x = width - 1 (horizontal), y = 0 or y = height - 1 (vertical).
VTPoint_<int> ToBorder(const VTPoint_<int>& a, const VTPoint_<int>& b, bool horizontal, bool forward, int width,
                       int height)
{
    // The caller has to rule out a zero divisor: dx must be nonzero for horizontal text, dy for
    // vertical. With a = (10, 20), b = (30, 24) and width 101, the forward border is x = 100 and y
    // = 20 + 90 * 4 / 20 = 38.
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (horizontal) {
        const double x = forward ? width - 1 : 0;
        return VTPoint_<int>(static_cast<int>(x), static_cast<int>(std::lround(a.y + (x - a.x) * dy / dx)));
    }
    const double y = forward ? height - 1 : 0;
    return VTPoint_<int>(static_cast<int>(std::lround(a.x + (y - a.y) * dx / dy)), static_cast<int>(y));
}

bool Outside(const VTPoint_<int>& p, int width, int height)
{
    return p.x < 0 || p.x >= width || p.y < 0 || p.y >= height;
}

}  // namespace

// Compares the size across the text with the peak size, but allows more the longer the contour is,
// since a slightly tilted word has a taller box. The reference parameters are only read. A result
// of -1 means that the short side is too large or a peak size is missing.
float VTTextDetection::RecalucCharWidthOrHeightRatio(int& width, int& height, int contour, int& peakWidth,
                                                     int& peakHeight)
{
    std::vector<ContourInfo>& records = contourImg->GetContourInfoSet();
    float s = 0, l = 0;
    CalculateShortAndLongOppositeSides(records[static_cast<size_t>(contour)], s, l);
    // The value -1 marks side statistics that have not been gathered yet, so the count runs before
    // the limits below use them.
    if (m_peakSide0 == -1)
        m_sideCode = CountAllContourWith4Vertices(records, m_peakSide0, m_peakSide3);
    if (m_charStringIsHor == 1) {
        if (s > 2.5f * m_peakSide3 || peakWidth <= 0 || peakHeight <= 0)
            return -1;
        // With width 200, peakWidth 20, height 60 and peakHeight 30, the divisor is (1 + 1) * 30,
        // so the ratio is 1.0 instead of the plain 2.0.
        return static_cast<float>(height / ((width * 0.1 / peakWidth + 1) * peakHeight));
    }
    if (m_charStringIsHor == 0) {
        if (s > 2.5f * m_peakSide0 || peakWidth <= 0 || peakHeight <= 0)
            return -1;
        return static_cast<float>(width / ((height * 0.1 / peakHeight + 1) * peakWidth));
    }
    return 2.5f;
}

// Writes two points, the midpoints of the shorter pair of opposite sides, so the line between them
// runs along the contour's length even when it is tilted. Their order follows the vertex order and
// not the reading direction; AcrossCharString swaps them when needed.
void VTTextDetection::GetLeftRightCenterPoint(int contour, VTPoint_<int>* axis)
{
    ContourInfo& r = contourImg->GetContourInfoSet()[static_cast<size_t>(contour)];
    ContourInfoCalcSideLengths(r);
    if (r.sideLengths[0] <= r.sideLengths[1]) {
        axis[0] = Mid(r.quadVertices[0], r.quadVertices[1]);
        axis[1] = Mid(r.quadVertices[2], r.quadVertices[3]);
    } else {
        axis[0] = Mid(r.quadVertices[0], r.quadVertices[3]);
        axis[1] = Mid(r.quadVertices[1], r.quadVertices[2]);
    }
}

void VTTextDetection::JustHorExtendCharString()
{
    SetHorDirectionOfCharContours();
    m_recordStrings = true;
    // The mask is local and dropped at the end; what remains are the recorded strings. Without a
    // contour image it is empty, and ExtendCharString returns before reading it.
    std::vector<char> own(contourImg ? contourImg->GetOutContourIdxSet().size() : 0, 0);
    ExtendCharString(own.data(), false);
}

bool VTTextDetection::SizeFits(int pos, float size, bool horizontal)
{
    const VTRect_<int>& r = m_outerRectSet[static_cast<size_t>(pos)];
    int w = r.width + 1, h = r.height + 1;
    // Measures across the text: height for horizontal, width for vertical. The size must be above
    // zero, which AcrossCharString ensures before it starts a walk.
    float ratio = (horizontal ? h : w) / size;
    if (!m_loaderMode)
        return ratio >= 0.45f && ratio <= 2.2f;
    // A box too large against the walk size gets a second chance against the peak size, with the
    // tolerance for long contours. Without this, tilted words would end a string. The peaks go in
    // as local copies because the parameters are non-const references.
    if (ratio > m_sizeRatioHigh) {
        int pw = m_peakCharWidth, ph = m_peakCharHeight;
        ratio = RecalucCharWidthOrHeightRatio(w, h, contourImg->GetOutContourIdxSet()[static_cast<size_t>(pos)], pw,
                                              ph);
    }
    return ratio >= m_sizeRatioLow && ratio <= m_sizeRatioHigh;
}

// Makes one search step from the walk's end point: collect candidates from the cells under the
// line, filter them by position, size and offset, sort them by distance and keep the leading
// unbroken run. The walk is moved to the far edge of the last box kept; if nothing is kept it
// stays where it was.
std::vector<IdxDisUint> VTTextDetection::GetAcrossSingleRectIdxDisUnit(Walk& walk, char* mask)
{
    std::vector<IdxDisUint> found;
    const VTSpatialIndexOfContours& index = *contourImg->GetSpatialIndexOfContours();
    const int width = contourImg->GetBinImgWidth(), height = contourImg->GetBinImgHeight();
    const float search = walk.size * m_searchDistanceFactor;
    const VTPoint_<int> from(static_cast<int>(walk.x), static_cast<int>(walk.y));
    VTPoint_<int> to(static_cast<int>(std::lround(walk.x + walk.dx * search)),
                     static_cast<int>(std::lround(walk.y + walk.dy * search)));
    // Keeps the search segment from ending outside the image when the end point is near a border.
    to.x = std::clamp(to.x, 0, width - 1);
    to.y = std::clamp(to.y, 0, height - 1);
    std::vector<VTPoint_<int>> cells;
    index.CalcSpatialIndexsThroughLine(cells, VT_LineSegmentEnhanced(from, to), 0);
    // Large text needs a wider band of cells, spread across the walk: size 130 gives 2 extra cells
    // on each side, while sizes below 64 give none.
    const int spread = walk.size >= 64 ? static_cast<int>(walk.size) / 64 : 0;
    std::vector<int> ids, cellIds;
    for (const VTPoint_<int>& c : cells)
        for (int k = -spread; k <= spread; ++k) {
            const int col = walk.horizontal ? c.x : c.x + k, row = walk.horizontal ? c.y + k : c.y;
            index.GetContourSetInBlock(0, row, col, cellIds);
            ids.insert(ids.end(), cellIds.begin(), cellIds.end());
        }
    // The same id can arrive from several cells, for instance where widened bands overlap. A
    // repeat left in would be stored twice in the result.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (int id : ids) {
        const size_t k = static_cast<size_t>(id);
        if ((m_regionRestricted && m_regionMask && !m_regionMask[id]) || mask[k])
            continue;
        const VTRect_<int>& r = m_outerRectSet[k];
        // near edge beyond the end point, along the walk
        const double nearX = walk.dx >= 0 ? r.x : r.x + r.width - 1, nearY = walk.dy >= 0 ? r.y : r.y + r.height - 1;
        // Distance from the end point to the box's near edge, positive in the walking direction.
        // Going right from x = 30, a box at x = 33 gives 3, while one starting at 30 or before is
        // dropped as not being ahead.
        const double along = walk.horizontal ? (nearX - walk.x) * (walk.dx >= 0 ? 1 : -1)
                                             : (nearY - walk.y) * (walk.dy >= 0 ? 1 : -1);
        if (along <= 0 || along > search)
            continue;
        if (!SizeFits(id, walk.size, walk.horizontal))
            continue;
        const VTPoint_<int> c = Centre(r);
        // The direction is a unit vector, so this cross product is the distance of the box centre
        // from the line. Comparing it with half the box's own extent demands that the line really
        // passes through the box, so a neighbouring text row is not picked up.
        const double off = std::abs((c.x - walk.x) * walk.dy - (c.y - walk.y) * walk.dx);
        const double ownAcross = (walk.horizontal ? r.height + 1 : r.width + 1) / 2.0;
        if (off >= walk.size || off > ownAcross)
            continue;
        found.push_back({id, static_cast<int>(along), 0});
    }
    std::sort(found.begin(), found.end(), [](const IdxDisUint& a, const IdxDisUint& b) { return a.distance < b.distance; });
    // Keep the run of characters whose gaps stay within the step of a string.
    const double maxGap = search - walk.size + walk.size / 2;
    const float side = static_cast<float>(walk.horizontal ? m_peakSide0 : m_peakSide3);
    std::vector<IdxDisUint> kept;
    double lastFar = 0;
    float lastShort = -1;
    std::vector<ContourInfo>& records = contourImg->GetContourInfoSet();
    for (const IdxDisUint& e : found) {
        const VTRect_<int>& r = m_outerRectSet[static_cast<size_t>(e.idx)];
        const double extent = walk.horizontal ? r.width : r.height;
        if (e.distance - lastFar > maxGap)
            break;
        float s = 0, l = 0;
        CalculateShortAndLongOppositeSides(records[static_cast<size_t>(contourImg->GetOutContourIdxSet()[static_cast<size_t>(e.idx)])], s, l);
        // A jump in the short side ends the run, as it suggests a different kind of shape: with
        // side 20, a change of more than 14. The first box has no predecessor, and a side of zero
        // or less turns the test off.
        if (lastShort >= 0 && side > 0 && std::abs(s - lastShort) > 0.7f * side)
            break;
        lastShort = s;
        // The maximum stops a small box nested within a longer one from pulling the edge back and
        // inflating the next gap.
        lastFar = std::max(lastFar, e.distance + extent);
        kept.push_back(e);
    }
    if (!kept.empty()) {
        const VTRect_<int>& r = m_outerRectSet[static_cast<size_t>(kept.back().idx)];
        if (walk.horizontal) {
            // The next step has to start beyond the boxes just taken, at mid-height of the last
            // one, so the walk follows a line that drifts.
            walk.x = walk.dx >= 0 ? r.x + r.width : r.x;
            walk.y = r.y + r.height / 2;
        } else {
            walk.x = r.x + r.width / 2;
            walk.y = walk.dy >= 0 ? r.y + r.height : r.y;
        }
    }
    return kept;
}

// Repeats the single step and joins the finds in walking order. Each distance counts from the end
// point of its own step, so distances from different steps cannot be compared.
std::vector<IdxDisUint> VTTextDetection::GetAcrossRectIdxDisUnit(Walk& walk, char* mask)
{
    std::vector<IdxDisUint> result, afterFirst;
    std::vector<char> seen(m_outerRectSet.size(), 0);
    int pass = 0;
    for (; pass < 11; ++pass) {
        const double x0 = walk.x, y0 = walk.y;
        std::vector<IdxDisUint> step = GetAcrossSingleRectIdxDisUnit(walk, mask);
        // Boxes from earlier steps do not count as progress; without this filter the walk could
        // keep going on the same finds.
        step.erase(std::remove_if(step.begin(), step.end(), [&](const IdxDisUint& e) { return seen[static_cast<size_t>(e.idx)]; }),
                   step.end());
        if (step.empty())
            break;
        for (const IdxDisUint& e : step)
            seen[static_cast<size_t>(e.idx)] = 1;
        if (!m_loaderMode) {
            double sum = 0;
            for (const IdxDisUint& e : step) {
                const VTRect_<int>& r = m_outerRectSet[static_cast<size_t>(e.idx)];
                sum += walk.horizontal ? r.height + 1 : r.width + 1;
            }
            // The reference follows the text just found, so a string whose characters slowly grow
            // or shrink stays within the size limits. In loader mode the size stays fixed.
            walk.size = static_cast<float>(sum / step.size());
        }
        result.insert(result.end(), step.begin(), step.end());
        if (pass == 0)
            afterFirst = result;
        // Re-aim through the new end point.
        const VTPoint_<int> anchor = step.size() < 3 ? VTPoint_<int>(static_cast<int>(x0), static_cast<int>(y0))
                                                     : Centre(m_outerRectSet[static_cast<size_t>(step.front().idx)]);
        const double ax = walk.x - anchor.x, ay = walk.y - anchor.y, len = std::sqrt(ax * ax + ay * ay);
        // The new direction is taken only if it is long enough to normalise and still runs mainly
        // along the text axis; otherwise the old one stays.
        if (len >= 2 && (walk.horizontal ? std::abs(ax) >= std::abs(ay) : std::abs(ay) >= std::abs(ax))) {
            walk.dx = ax / len;
            walk.dy = ay / len;
        }
    }
    // Eleven steps that all found something count as a runaway walk, and only the finds of the
    // first step are trusted. A walk that ended by itself returns everything.
    return pass == 11 ? afterFirst : result;
}

// Extends a seed string in both directions. The axis is read only when single is set, so it may be
// null otherwise. The caller's string can come back reversed, but it does not receive the added
// members; those reach the caller through mask, visited and the recorded strings.
void VTTextDetection::AcrossCharString(std::vector<int>& string, VTPoint_<int>* axis, char* mask,
                                       std::vector<char>& visited, int& width, int& height, bool single)
{
    if (!contourImg->GetSpatialIndexOfContours() || string.empty())
        return;
    // An undecided direction of -1 is handled as horizontal here.
    const bool horizontal = m_charStringIsHor != 0;
    VTPoint_<int> a, b;
    double mean = 0;
    if (!single) {
        for (int p : string) {
            const VTRect_<int>& r = m_outerRectSet[static_cast<size_t>(p)];
            mean += horizontal ? r.height + 1 : r.width + 1;
        }
        mean /= string.size();
        auto along = [&](int p) {
            const VTPoint_<int> c = Centre(m_outerRectSet[static_cast<size_t>(p)]);
            return horizontal ? c.x : c.y;
        };
        // The front has to be the left or top end, because the backward walk starts from the first
        // entry and the forward walk from the last.
        if (along(string.back()) < along(string.front()))
            std::reverse(string.begin(), string.end());
        a = Centre(m_outerRectSet[static_cast<size_t>(string.front())]);
        b = Centre(m_outerRectSet[static_cast<size_t>(string.back())]);
    } else {
        a = axis[0];
        b = axis[1];
    }
    // A seed line that leans more than 45 degrees from the text axis contradicts the direction and
    // is dropped. Together with the distance test below, this keeps the divisor in ToBorder from
    // being zero.
    if (horizontal ? std::abs(b.x - a.x) < std::abs(b.y - a.y) : std::abs(b.y - a.y) < std::abs(b.x - a.x))
        return;
    // Six or more boxes give a mean worth using; shorter strings rely on the size passed in.
    const float ref = !single && string.size() >= 6 ? static_cast<float>(mean) : static_cast<float>(horizontal ? height : width);
    if (horizontal ? a.x > b.x : a.y > b.y)
        std::swap(a, b);
    if (a.DistanceTo(b) < 2 || ref <= 0)
        return;
    const int iw = contourImg->GetBinImgWidth(), ih = contourImg->GetBinImgHeight();
    // The line must reach both borders along its axis while staying in the image. A horizontal
    // line that would leave through the top or bottom first is rejected.
    if (Outside(ToBorder(a, b, horizontal, false, iw, ih), iw, ih) || Outside(ToBorder(a, b, horizontal, true, iw, ih), iw, ih))
        return;

    std::vector<IdxDisUint> entries;
    for (int p : string)
        entries.push_back({p, 0, 0});
    VTPoint_<int> backFrom = a, backTo = b, fwdFrom = a, fwdTo = b;
    auto startWalk = [&](const VTPoint_<int>& from, const VTPoint_<int>& to, const VTRect_<int>& endRect, bool forward) {
        Walk w;
        const double dx = to.x - from.x, dy = to.y - from.y, len = std::sqrt(dx * dx + dy * dy);
        w.dx = (forward ? dx : -dx) / len;
        w.dy = (forward ? dy : -dy) / len;
        w.horizontal = horizontal;
        w.size = ref;
        if (horizontal) {
            w.x = forward ? endRect.x + endRect.width : endRect.x;
            w.y = endRect.y + endRect.height / 2;
        } else {
            w.x = endRect.x + endRect.width / 2;
            w.y = forward ? endRect.y + endRect.height : endRect.y;
        }
        return w;
    };
    // Each pass walks outwards from the current ends and re-aims from the enlarged string. It ends
    // after five passes, when neither side brings anything new, or beyond 16 entries.
    for (int pass = 0; pass < 5; ++pass) {
        Walk back = startWalk(backFrom, backTo, m_outerRectSet[static_cast<size_t>(entries.front().idx)], false);
        Walk fwd = startWalk(fwdFrom, fwdTo, m_outerRectSet[static_cast<size_t>(entries.back().idx)], true);
        // Rebuilt in each pass, since the walks know nothing of the entries and may find them
        // again.
        std::vector<char> inList(m_outerRectSet.size(), 0);
        for (const IdxDisUint& e : entries)
            inList[static_cast<size_t>(e.idx)] = 1;
        std::vector<IdxDisUint> before = GetAcrossRectIdxDisUnit(back, mask);
        std::vector<IdxDisUint> after = GetAcrossRectIdxDisUnit(fwd, mask);
        auto drop = [&](std::vector<IdxDisUint>& v) {
            v.erase(std::remove_if(v.begin(), v.end(), [&](const IdxDisUint& e) { return inList[static_cast<size_t>(e.idx)] != 0; }),
                    v.end());
        };
        drop(before);
        drop(after);
        // The backward walk lists the nearest box first, so it is reversed to keep entries in
        // order along the text.
        std::reverse(before.begin(), before.end());
        entries.insert(entries.begin(), before.begin(), before.end());
        entries.insert(entries.end(), after.begin(), after.end());
        if ((before.empty() && after.empty()) || entries.size() > 16)
            break;
        auto centreOf = [&](size_t i) { return Centre(m_outerRectSet[static_cast<size_t>(entries[i].idx)]); };
        const size_t n = entries.size();
        // With six or more entries each end takes its direction from its outer five, so a bent
        // string is followed locally. For n = 7 these are entries 0 to 4 and 2 to 6.
        if (n >= 6) {
            backFrom = centreOf(0);
            backTo = centreOf(4);
            fwdFrom = centreOf(n - 5);
            fwdTo = centreOf(n - 1);
        } else {
            backFrom = fwdFrom = centreOf(0);
            backTo = fwdTo = centreOf(n - 1);
        }
        // startWalk divides by this length, so nearly coinciding points end the growth.
        if (backFrom.DistanceTo(backTo) < 2 || fwdFrom.DistanceTo(fwdTo) < 2)
            break;
    }
    // This has to run before marking, so that boxes dropped for a different parent are neither
    // marked visited here nor masked.
    DropOutIdxDisRectWithDiffFather(entries);
    for (const IdxDisUint& e : entries)
        visited[static_cast<size_t>(e.idx)] = 1;
    // Local copies carry the reference size across the text to the length check and leave the
    // caller's width and height alone.
    int w = horizontal ? width : static_cast<int>(ref), h = horizontal ? static_cast<int>(ref) : height;
    EraseByLineChar(entries, mask, !horizontal, w, h);
}

// Keeps only the entries whose contours share the most common parent, element 3 of an OpenCV
// hierarchy record, with -1 for none. Parents 7, 7, 4 lose the last entry. On a tie the first
// entry's parent wins, because a rival needs a strictly higher count.
void VTTextDetection::DropOutIdxDisRectWithDiffFather(std::vector<IdxDisUint>& entries)
{
    if (entries.empty())
        return;
    const std::vector<cv::Vec4i>& hierarchy = contourImg->GetContourHierarchySet();
    const std::vector<int>& candidates = contourImg->GetOutContourIdxSet();
    auto parentOf = [&](const IdxDisUint& e) { return hierarchy[static_cast<size_t>(candidates[static_cast<size_t>(e.idx)])][3]; };
    std::map<int, int> counts;
    for (const IdxDisUint& e : entries)
        ++counts[parentOf(e)];
    int best = parentOf(entries.front());
    for (const auto& c : counts)
        if (c.second > counts[best])
            best = c.first;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const IdxDisUint& e) { return parentOf(e) != best; }),
                  entries.end());
}

void VTTextDetection::EraseByLineChar(std::vector<IdxDisUint>& entries, char* mask, bool vertical, int& width,
                                      int& height)
{
    if (entries.empty())
        return;
    // A string fails only if it has too few members and also spans too little. With a minimum of 4
    // and size 20, three boxes spanning 80 pass, while three spanning 70 fail; this lets a few
    // wide words count as a string.
    auto tooShort = [&](const std::vector<IdxDisUint>& v) {
        int lo = INT32_MAX, hi = INT32_MIN;
        for (const IdxDisUint& e : v) {
            const VTRect_<int>& r = m_outerRectSet[static_cast<size_t>(e.idx)];
            lo = std::min(lo, vertical ? r.y : r.x);
            hi = std::max(hi, vertical ? r.y + r.height : r.x + r.width);
        }
        const int size = vertical ? width : height;
        return static_cast<int>(v.size()) < m_minStringLength && hi - lo < m_minStringLength * size;
    };
    if (tooShort(entries))
        return;
    // The mask is set before recording, so it does not depend on m_recordStrings or on the second
    // length test.
    for (const IdxDisUint& e : entries)
        mask[e.idx] = 1;
    if (!m_recordStrings)
        return;
    std::vector<IdxRectCenterPointStruct> sorted;
    for (const IdxDisUint& e : entries) {
        const VTPoint_<int> c = Centre(m_outerRectSet[static_cast<size_t>(e.idx)]);
        sorted.push_back({e.idx, c.x, c.y});
    }
    std::sort(sorted.begin(), sorted.end(), [vertical](const auto& a, const auto& b) {
        return vertical ? a.cy < b.cy : a.cx < b.cx;
    });
    // removeDuplicateRects
    sorted.erase(std::unique(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.idx == b.idx; }),
                 sorted.end());
    std::vector<IdxDisUint> unique;
    for (const auto& s : sorted)
        unique.push_back({s.idx, 0, 0});
    // Tested again because removing repeated entries can lower the member count.
    if (tooShort(unique))
        return;
    std::vector<VTPoint_<int>> points;
    std::vector<int> members;
    for (const auto& s : sorted) {
        points.emplace_back(s.cx, s.cy);
        members.push_back(s.idx);
    }
    // Both lists grow together, so the same index refers to the same string in each.
    m_stringPoints.push_back(std::move(points));
    m_stringMembers.push_back(std::move(members));
}

// Looks for skipped characters in the wide gaps between neighbours of a horizontal string, which
// must be ordered from left to right. The string grows in place and accepted boxes are masked.
void VTTextDetection::FillPossibleMissingTextRects(std::vector<int>& string, int step, char* mask)
{
    if (m_peakCharHeight <= 0 || !contourImg->GetSpatialIndexOfContours())
        return;
    const VTSpatialIndexOfContours& index = *contourImg->GetSpatialIndexOfContours();
    std::vector<VTPoint_<int>> cells;
    std::vector<int> ids;
    for (size_t i = 0; i + 1 < string.size(); ++i) {
        const VTRect_<int> A = m_outerRectSet[static_cast<size_t>(string[i])];
        const VTRect_<int> B = m_outerRectSet[static_cast<size_t>(string[i + 1])];
        const int gap = B.x - A.x - A.width;
        // With step 30, gaps from 30 to 300 are searched; smaller ones are normal spacing and
        // larger ones count as a real break.
        if (gap < step || gap > 10 * step)
            continue;
        const VTPoint_<int> ca = Centre(A), cb = Centre(B);
        index.CalcSpatialIndexsThroughLine(cells, VT_LineSegmentEnhanced(ca, cb), 0);
        std::vector<int> added, marked;
        for (const VTPoint_<int>& c : cells) {
            index.GetContourSetInBlock(0, c.y, c.x, ids);
            for (int q : ids) {
                const size_t k = static_cast<size_t>(q);
                if (mask[k] != 0)
                    continue;
                const VTRect_<int>& r = m_outerRectSet[k];
                const int cx = r.x + r.width / 2;
                if (cx < A.x + A.width - 1 || cx > B.x)
                    continue;
                // The value 2 is a temporary mark, so a box met in several cells is examined once.
                // It is set before the remaining tests so that rejected boxes are not examined
                // again either.
                mask[k] = 2;
                marked.push_back(q);
                const double ratio = static_cast<double>(r.height) / m_peakCharHeight;
                if (r.width <= 0 || ratio < 0.35 || ratio > 2.5 || cb.x == ca.x)
                    continue;
                // Height of the line between the two centres at column x, rounded by adding one
                // half.
                auto yAt = [&](int x) {
                    return static_cast<int>(ca.y + static_cast<double>(x - ca.x) * (cb.y - ca.y) / (cb.x - ca.x) + 0.5);
                };
                const int y0 = yAt(r.x), y1 = yAt(r.x + r.width - 1);
                // The line has to cross the box at both its left and right edge; touching it at
                // one side is not enough.
                if (y0 >= r.y && y0 <= r.y + r.height - 1 && y1 >= r.y && y1 <= r.y + r.height - 1)
                    added.push_back(q);
            }
        }
        // Temporary marks are cleared first, because accepted boxes are among them and must end up
        // as 1.
        for (int q : marked)
            mask[q] = 0;
        for (int q : added)
            mask[q] = 1;
        std::sort(added.begin(), added.end(), [&](int a, int b) {
            return m_outerRectSet[static_cast<size_t>(a)].x < m_outerRectSet[static_cast<size_t>(b)].x;
        });
        string.insert(string.begin() + static_cast<long>(i) + 1, added.begin(), added.end());
        // Jumps over the inserted boxes, so the next pair starts at B and the new, smaller gaps
        // are not searched again.
        i += added.size();
    }
}

// Tries each candidate as a seed at most once, in block order. The mask needs one entry per
// candidate; entries already set are left out, and those of new strings are set to 1.
void VTTextDetection::ExtendCharString(char* mask, bool fillMissing)
{
    if (!contourImg || !mask || !contourImg->GetSpatialIndexOfContours() ||
        contourImg->GetSpatialIndexOfContours()->IsInvalid())
        return;
    if (!m_loaderMode) {
        // Size limits are fetched once, with -1 meaning not yet known. A value still negative
        // afterwards means that no limits are available, so nothing can be extended.
        if (m_maxSize == -1)
            m_maxSize = contourImg->GetCharLargerSize();
        if (m_minSize == -1)
            m_minSize = contourImg->GetCharSmallSize();
        if (m_maxSize < 0 || m_minSize < 0)
            return;
    }
    if (m_charStringAngleRange <= 0)
        return;  // no string direction
    std::vector<ContourInfo>& records = contourImg->GetContourInfoSet();
    const std::vector<int>& candidates = contourImg->GetOutContourIdxSet();
    const size_t n = candidates.size();
    PrepareCandidateGeometry(records);
    CenterPointSetStruct points = CenterPoints();
    if (m_combinationDir == -1)
        GetCombinationDir();
    if (m_gridCells <= 0)
        return;
    std::vector<char> visited(n, 0), blockDone(static_cast<size_t>(m_gridCells), 0);
    // A known combination direction is preset for all blocks, and 0xFF stands for undecided.
    const unsigned char initial = m_combinationDir == 0 ? 0 : m_combinationDir == 1 ? 1 : 0xFF;
    std::vector<unsigned char> blockDirection(static_cast<size_t>(m_gridCells), initial);
    const bool vertical = m_charStringIsHor == 0, horizontal = m_charStringIsHor == 1;
    const VTSpatialIndexOfContours& index = *contourImg->GetSpatialIndexOfContours();
    int w = m_peakCharWidth, h = m_peakCharHeight;
    std::vector<int> ids;
    for (int row = 0; row < m_gridRows; ++row) {
        for (int col = 0; col < m_gridCols; ++col) {
            index.GetContourSetInBlock(0, row, col, ids);
            for (int p : ids) {
                const size_t k = static_cast<size_t>(p);
                if (visited[k])
                    continue;
                if ((m_regionRestricted && m_regionMask && !m_regionMask[p]) || mask[k]) {
                    // Candidates outside the region or already in a string are marked visited, so
                    // they are ruled out as seeds for good.
                    visited[k] = 1;
                    continue;
                }
                const VTRect_<int>& r = m_outerRectSet[k];
                const int W = r.width + 1, H = r.height + 1;
                bool single = false;
                float ratio = 0;
                if (!m_loaderMode) {
                    const int measured = vertical ? W : H;
                    if (measured < m_minSize || measured > m_maxSize) {
                        visited[k] = 1;
                        continue;
                    }
                    w = W;
                    h = H;
                    if (vertical && H / W > 2.7) {
                        single = true;
                        // The long dimension of a whole word says nothing about one character, so
                        // the short one replaces it.
                        h = w;
                    } else if (horizontal && static_cast<double>(W) / H > 2.7) {
                        single = true;
                        w = h;
                    }
                } else {
                    const int pw = m_peakCharWidth, ph = m_peakCharHeight;
                    // Without a direction or a usable peak size the ratio falls to 0 and is left
                    // to the lower limit.
                    ratio = vertical && pw > 0 ? static_cast<float>(W) / pw : horizontal && ph > 0 ? static_cast<float>(H) / ph : 0;
                    if (ratio > m_sizeRatioHigh) {
                        int pW = pw, pH = ph, rw = W, rh = H;
                        ratio = RecalucCharWidthOrHeightRatio(rw, rh, candidates[k], pW, pH);
                    }
                    if (ratio < m_sizeRatioLow || ratio > m_sizeRatioHigh) {
                        visited[k] = 1;
                        continue;
                    }
                    single = vertical ? pw > 0 && H / pw > 2.7 : horizontal && ph > 0 && static_cast<double>(W) / ph > 2.7;
                }
                if (single) {
                    // One elongated contour already shows its direction, so it skips the combining
                    // step and its axis replaces the line through several centres.
                    VTPoint_<int> axis[2];
                    GetLeftRightCenterPoint(candidates[k], axis);
                    std::vector<int> word{p};
                    AcrossCharString(word, axis, mask, visited, w, h, true);
                } else {
                    std::vector<int> line = CombineCharOnSameLine(p, points, visited.data(), blockDone.data(),
                                                                  blockDirection.data(), ratio, w, h, false);
                    // One member already masked discards the whole line, which keeps a finished
                    // string from being grown a second time.
                    const bool fresh = std::none_of(line.begin(), line.end(), [&](int q) { return mask[q] != 0; });
                    if (static_cast<int>(line.size()) >= m_minCombinedCount && fresh) {
                        if (!m_loaderMode) {
                            long long sum = 0;
                            // The seed alone may be untypical, so the mean of the line replaces
                            // its size across the text: heights 20, 22 and 24 give 22.
                            for (int q : line)
                                sum += vertical ? m_outerRectSet[static_cast<size_t>(q)].width
                                                : m_outerRectSet[static_cast<size_t>(q)].height;
                            (vertical ? w : h) = static_cast<int>(sum / static_cast<long long>(line.size()));
                        }
                        AcrossCharString(line, nullptr, mask, visited, w, h, false);
                    }
                }
                visited[k] = 1;
            }
            // The block's seeds are used up, and combining receives these flags for later lines.
            // With an undecided direction the flag is not set here.
            if (m_charStringIsHor != -1)
                blockDone[static_cast<size_t>(row * m_gridCols + col)] = 1;
        }
    }
    // Runs last because it works on the recorded strings, and the mask must by then show which
    // boxes are taken. A peak width of 20 makes the smallest gap to fill 30.
    if (fillMissing)
        for (std::vector<int>& members : m_stringMembers)
            FillPossibleMissingTextRects(members, static_cast<int>(1.5 * m_peakCharWidth), mask);
}

}  // namespace veltrosan
