/*
 * Types a contour line as bar edge, QR finder side, DataMatrix side or rejected, by the roughly
 * perpendicular lines that meet its two ends. For each end the index cells around it are searched,
 * then a short stretch of the contour is walked, and the neighbours are compared with the line in
 * length. A lone short neighbour also starts a search for the rest of a side broken by a gap. Too
 * many neighbours at an end or a time-out rejects the line, and a time-out also sets the caller's
 * line id to -1.
 */
#include <algorithm>
#include <cmath>

#include "localization/KJQLineSegsLocatorBase.h"
#include "localization/LineSegsCommon.h"
#include "ostrune/PerThread.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {
namespace kjq {

using namespace linesegs;

namespace {

// The cell of a line's end and its neighbours, lent to one search: every
// line of an image is typed, once for each end. Nine cells at most.
struct EndCells {
    std::vector<VTPoint_<int>> cells;
};

// The neighbours found at a line's two ends, lent to one typing. The search
// stops at four per end, and a walk along the contour adds ten at most.
struct EndNeighbours {
    std::vector<NearbyLinePropety> found[2];
};

// One line can be listed in several cells and be met again on the contour; this check keeps it
// from counting twice as a neighbour.
bool Collected(const std::vector<NearbyLinePropety>& found, int id)
{
    return std::any_of(found.begin(), found.end(), [id](const NearbyLinePropety& n) { return n.lineId == id; });
}

// Grade 0 is nearest to a right angle. Both callers drop deviations of 45 or more first, so grade
// 2 covers 20 to 44.
std::uint8_t Grade(int deviation)
{
    return static_cast<std::uint8_t>(deviation < 10 ? 0 : (deviation < 20 ? 1 : 2));
}

// Walks ten contour points outward from the main line's end and records the
// lines starting or ending there; this finds neighbours whose ends miss the
// main line's end by more than a pixel.
void WalkContourFromEnd(VTContourImg* image, const VT_ContourLine& main, int mainId, int end,
                        std::vector<NearbyLinePropety>& found)
{
    std::vector<std::vector<ContourPtInfo>>& table = image->GetContourPtInfoSet();
    const int contour = end == 0 ? main.GetStartContourId() : main.GetEndContourId();
    if (table.empty() || contour < 0 || contour >= static_cast<int>(table.size()))
        return;
    const std::vector<ContourPtInfo>& points = table[static_cast<std::size_t>(contour)];
    const int n = static_cast<int>(points.size());
    int outStart = 0, outEnd = 0;
    main.GetStartEndContourIndexOutDir(outStart, outEnd);
    // Outward means away from the line itself, which can be either index direction, so the sign is
    // taken separately for each end.
    const int step = (end == 0 ? outStart : outEnd) < 0 ? -1 : 1;
    int i = end == 0 ? main.GetStartIndexOfContour() : main.GetEndIndexOfContour();
    if (n == 0 || i < 0 || i >= n)
        return;
    const std::vector<VT_ContourLine>& lines = Lines(image);
    const VTPoint_<int>& e = end == 0 ? main.startPoint : main.endPoint;
    const int alpha = main.CalcAngle();
    for (int s = 0; s < 10; ++s) {
        if (i < 0 || i >= n) {
            // With 100 points and a forward walk from 97, the steps visit 97, 98 and 99, wrap
            // once, then visit 0 to 5: nine points in ten steps.
            i = i < 0 ? n - 1 : 0;  // the wrap uses up the step
            continue;
        }
        const int id = step < 0 ? points[static_cast<std::size_t>(i)].first : points[static_cast<std::size_t>(i)].second;
        i += step;
        if (id < 0 || id >= static_cast<int>(lines.size()) || id == mainId || Collected(found, id))
            continue;
        const VT_ContourLine& other = lines[static_cast<std::size_t>(id)];
        const int deviation = PerpendicularDeviation(other.CalcAngle(), alpha);
        if (deviation >= 45)
            continue;
        NearbyLinePropety n2;
        n2.lineId = id;
        // The end need not touch the corner here, so the nearer one is taken as the meeting end
        // and exactTouch stays false.
        n2.startTouches = other.startPoint.DistanceTo(e) < other.endPoint.DistanceTo(e);
        n2.exactTouch = false;
        n2.perpendicularGrade = Grade(deviation);
        found.push_back(n2);
    }
}

// The missing half of a DataMatrix side broken by a gap: a line beyond the
// short neighbour's far end, parallel to it, reaching about the main line's
// length from the corner. The id or -1; startNearGap tells which of its ends
// faces the gap.
int JudgeDisconnectedDataMatrix(VTContourImg* image, const VT_ContourLine& main, const NearbyLinePropety& shortOne,
                                bool& startNearGap)
{
    const std::vector<VT_ContourLine>& lines = Lines(image);
    const VT_ContourLine& s = lines[static_cast<std::size_t>(shortOne.lineId)];
    const float length = main.GetRealLength();
    // The tolerance scales with the main line: a length of 100 gives t = 8, a search strip
    // reaching 8.9 beyond the far end, and 4 to either side of it.
    const float t = std::max(0.08f * length, 1.0f);
    const VTPoint_<int>& nearEnd = shortOne.startTouches ? s.startPoint : s.endPoint;
    const VTPoint_<int>& far = shortOne.startTouches ? s.endPoint : s.startPoint;
    const float sLength = s.GetRealLength();
    if (sLength <= 0)
        return -1;
    const float ux = static_cast<float>(far.x - nearEnd.x) / sLength;
    const float uy = static_cast<float>(far.y - nearEnd.y) / sLength;
    const float grow = 1.05f * t + 0.5f;
    const VTPoint_<int> grown(MathUtils::round(static_cast<float>(far.x) + ux * grow),
                              MathUtils::round(static_cast<float>(far.y) + uy * grow));

    const float mainLength = std::max(length, 1.0f);
    const float mx = static_cast<float>(main.endPoint.x - main.startPoint.x) / mainLength;
    const float my = static_cast<float>(main.endPoint.y - main.startPoint.y) / mainLength;
    const int ahead = static_cast<int>(t / 2 + 0.5f);
    const int back = static_cast<int>(t + 0.5f);
    auto shift = [](const VTPoint_<int>& p, float vx, float vy, int d) {
        return VTPoint_<int>(MathUtils::round(static_cast<float>(p.x) + vx * static_cast<float>(d)),
                             MathUtils::round(static_cast<float>(p.y) + vy * static_cast<float>(d)));
    };
    // The strip continues the short neighbour past its far end; its width runs along the main
    // line, which is roughly perpendicular to that neighbour.
    VTPoint_<int> quad[4];
    quad[0] = shift(far, mx, my, ahead);
    quad[1] = shift(grown, mx, my, ahead);
    quad[2] = shift(quad[1], -mx, -my, back);
    quad[3] = shift(quad[0], -mx, -my, back);
    const long long cross = static_cast<long long>(quad[1].x - quad[0].x) * (quad[2].y - quad[1].y) -
                            static_cast<long long>(quad[1].y - quad[0].y) * (quad[2].x - quad[1].x);
    // Exchanging two opposite corners reverses the turning direction, so the quadrilateral has the
    // same orientation whichever way the two lines run.
    if (cross < 1)
        std::swap(quad[0], quad[2]);

    VTSpatialIndexOfLines* index = LineIndex(image);
    std::vector<VTPoint_<int>> cells;
    VT_Quad(quad).GetAllPixels(cells, VPM_CONNECTED_LINE, index->blockExp, image->GetBinImgWidth(),
                               image->GetBinImgHeight());
    const int sAngle = s.CalcAngle();
    const float sideTolerance = std::max(1.0f, t / 4);
    for (const VTPoint_<int>& c : cells) {
        const LinesInfoForSpatialIndex* cell = Cell(index, 0, c);
        if (!cell)
            continue;
        for (const LineInfoContainedInBlock& entry : cell->lines) {
            if (entry.positions == 0 || entry.lineId == shortOne.lineId)
                continue;
            const VT_ContourLine& candidate = lines[static_cast<std::size_t>(entry.lineId)];
            if (LineAngleDifference(candidate.CalcAngle(), sAngle) >= 11)
                continue;
            // The candidate's farther end, measured from the corner, shows how long the whole side
            // would be. For a main line of 100 it must lie strictly between 70 and 130, as the two
            // sides of the L are about equal.
            const float reach = static_cast<float>(
                std::max(candidate.startPoint.DistanceTo(nearEnd), candidate.endPoint.DistanceTo(nearEnd)));
            if (reach <= 0.7f * length || reach >= 1.3f * length)
                continue;
            const float toStart = static_cast<float>(candidate.startPoint.DistanceTo(far));
            const float toEnd = static_cast<float>(candidate.endPoint.DistanceTo(far));
            const bool startNearer = toStart < toEnd;
            const VTPoint_<int>& nearer = startNearer ? candidate.startPoint : candidate.endPoint;
            // The gap must be under 3 * t and the near end almost on the short line's axis: under
            // 24 and within 2 for a main line of 100. The first match is returned, with no search
            // for a better one.
            if (3 * t > std::min(toStart, toEnd) && std::fabs(s.CalcDistanceToPoint(nearer)) <= sideTolerance) {
                startNearGap = startNearer;
                return entry.lineId;
            }
        }
    }
    return -1;
}

}  // namespace

// A false result can leave found partly filled. Only a time-out changes lineId, which lets a
// caller tell it from a crowded end or an invalid id. The contour walk adds to the same list, so
// neighbours from both searches count towards the limit of four.
bool GetOtherPerpendicularLinesInNineNeighborhoodsOfMainLine(VTContourImg* image, const VTPoint_<int>& cell,
                                                             int& lineId, int end,
                                                             std::vector<NearbyLinePropety>& found, bool)
{
    VTSpatialIndexOfLines* index = LineIndex(image);
    const std::vector<VT_ContourLine>& lines = Lines(image);
    if (!index || lineId < 0 || lineId >= static_cast<int>(lines.size()))
        return false;
    const VT_ContourLine& main = lines[static_cast<std::size_t>(lineId)];
    const int rows = index->GetLevelRowsByLevel(0), cols = index->GetLevelColsByLevel(0);

    PerThreadLoan<EndCells> loan;
    std::vector<VTPoint_<int>>& cells = loan.value.cells;
    cells.clear();
    cells.reserve(9);  // the cell and its eight neighbours
    cells.push_back(cell);
    if (const LinesInfoForSpatialIndex* home = Cell(index, 0, cell)) {
        for (const LineInfoContainedInBlock& entry : home->lines) {
            if (entry.lineId != lineId)
                continue;
            const int g = entry.positions;
            // Each half of the byte is handled separately, and a half of 0 or 15 adds no cells.
            // For example 0x35 asks for neighbours with 3 and with 5, while 0xF3 asks only with 3.
            if (g != 240 && g != 15 && g != 255) {
                if (g > 15 && g < 240)
                    CalcBoundaryNearbyBlockIndexs(g >> 4, cell, cells, rows, cols);
                if ((g & 15) != 0 && (g & 15) != 15)
                    CalcBoundaryNearbyBlockIndexs(g & 15, cell, cells, rows, cols);
            }
            break;
        }
    }

    const VTPoint_<int>& e = end == 0 ? main.startPoint : main.endPoint;
    const int alpha = main.CalcAngle();
    int examined = 0;
    for (const VTPoint_<int>& c : cells) {
        const LinesInfoForSpatialIndex* listed = Cell(index, 0, c);
        if (!listed)
            continue;
        for (const LineInfoContainedInBlock& entry : listed->lines) {
            if (PollTimeout(image, examined)) {
                lineId = -1;
                return false;
            }
            if (entry.positions == 0 || entry.lineId == lineId || Collected(found, entry.lineId))
                continue;
            const VT_ContourLine& other = lines[static_cast<std::size_t>(entry.lineId)];
            // If both ends touch, the start wins.
            const bool atStart = Touches(other.startPoint, e);
            if (!atStart && !Touches(other.endPoint, e))
                continue;
            const int deviation = PerpendicularDeviation(other.CalcAngle(), alpha);
            if (deviation >= 45)
                continue;
            NearbyLinePropety n;
            n.lineId = entry.lineId;
            n.startTouches = atStart;
            n.exactTouch = (atStart ? other.startPoint : other.endPoint) == e;
            n.perpendicularGrade = Grade(deviation);
            found.push_back(n);
            if (found.size() == 4)
                return false;
        }
    }
    // Lines shorter than 10 rely on the cell search alone.
    if (main.GetRealLength() >= 10)
        WalkContourFromEnd(image, main, lineId, end, found);
    // The walk does not stop at four by itself, so the limit is tested again here.
    return found.size() < 4;
}

// The entries of nearby are written while neighbours are being compared, so they may be filled
// even when the result is a rejection, and an end without a fitting neighbour keeps what the
// caller passed in. Use them only together with the returned type.
unsigned char GetBarcodeTypeOfLine(VTContourImg* image, int& lineId, NearbyLinePropety* nearby, bool vectorLine)
{
    VTSpatialIndexOfLines* index = LineIndex(image);
    const std::vector<VT_ContourLine>& lines = Lines(image);
    if (!index || lineId < 0 || lineId >= static_cast<int>(lines.size()))
        return LINE_MARK_REJECTED;
    const VT_ContourLine& main = lines[static_cast<std::size_t>(lineId)];
    std::vector<VTPoint_<int>> scratch;
    const std::vector<VTPoint_<int>>& cells = LineCells(index, main, lineId, scratch);
    if (cells.empty())
        return LINE_MARK_REJECTED;
    PerThreadLoan<EndNeighbours> loan;
    std::vector<NearbyLinePropety>(&found)[2] = loan.value.found;
    found[0].clear();
    found[1].clear();
    // The first cell serves the start and the last one the end. Since lineId is passed on by
    // reference, a time-out inside the search reaches the caller as -1 beside the rejected mark.
    if (!GetOtherPerpendicularLinesInNineNeighborhoodsOfMainLine(image, cells.front(), lineId, 0, found[0],
                                                                 vectorLine) ||
        !GetOtherPerpendicularLinesInNineNeighborhoodsOfMainLine(image, cells.back(), lineId, 1, found[1],
                                                                 vectorLine))
        return LINE_MARK_REJECTED;

    const float length = main.GetRealLength();
    // The ratios below divide by this length.
    if (length <= 0)
        return LINE_MARK_REJECTED;
    int similar = 0, medium = 0, longOnes = 0, shortOnes = 0;
    int similarAt[2] = {0, 0}, mediumAt[2] = {0, 0};
    int shortEnd = -1, mediumEnd = -1;
    float mediumRatio = 0.0f;
    for (int end = 0; end < 2; ++end) {
        for (const NearbyLinePropety& n : found[end]) {
            const float r = lines[static_cast<std::size_t>(n.lineId)].GetRealLength() / length;
            // This count is independent of the classes below. For a line of 100, a neighbour of 55
            // is both short and similar, and one of 30 both short and medium.
            if (r > 0.05f && r < 0.6f && n.perpendicularGrade == 0) {
                ++shortOnes;
                shortEnd = end;
            }
            if (r > 5)
                return LINE_MARK_REJECTED;
            // Taking the larger of r and 1 / r treats longer and shorter neighbours alike. Against
            // a line of 100, lengths of 60 and 160 are similar (1.67 and 1.6), and 30 is medium
            // (3.33).
            const float q = std::max(r, 1 / r);
            // Similar neighbours count at any grade, whereas the other classes need grade 0. A
            // later neighbour at the same end replaces the stored one.
            if (q < 1.9f) {
                ++similar;
                ++similarAt[end];
                nearby[end] = n;
            } else if (n.perpendicularGrade == 0) {
                if (q < 4.2f) {
                    ++medium;
                    ++mediumAt[end];
                    nearby[end] = n;
                    mediumRatio = r;
                    mediumEnd = end;
                } else {
                    // Also reached by very short neighbours: a length of 20 against 100 gives 5.
                    ++longOnes;
                }
            }
        }
    }

    // This comes before the decisions by count, because a side broken by a gap shows only its
    // short piece at the corner and would be judged by that piece's length.
    if (length > 30 && shortOnes == 1) {
        const NearbyLinePropety first = found[shortEnd].front();
        bool startNearGap = false;
        const int other = JudgeDisconnectedDataMatrix(image, main, first, startNearGap);
        if (other >= 0) {
            nearby[0].lineId = -2 - other;
            nearby[0].startTouches = startNearGap;
            nearby[1] = first;
            return LINE_MARK_DM_SIDE;
        }
    }

    const int n0 = static_cast<int>(found[0].size()), n1 = static_cast<int>(found[1].size());
    if (similar == 1 && medium == 1) {
        // Medium neighbours have a ratio above about 0.238, so only a narrow band passes.
        // Neighbours of 90 and 27 on a line of 100 give a DataMatrix side with the 27 dropped from
        // nearby; 90 and 40 are rejected.
        if (n0 == 1 && n1 == 1 && mediumRatio < 0.3f) {
            nearby[mediumEnd].lineId = -1;
            return LINE_MARK_DM_SIDE;
        }
        return LINE_MARK_REJECTED;
    }
    // Neighbours that are neither similar nor medium do not speak against a bar.
    if (n0 + n1 == 0 || similar + medium == 0)
        return LINE_MARK_BAR;
    // One comparable neighbour at one end only is the L corner of a DataMatrix finder.
    if (similar + medium == 1)
        return LINE_MARK_DM_SIDE;
    // A square's side has an equal neighbour at each end, and no other counted neighbour may be
    // present.
    if (similarAt[0] == 1 && similarAt[1] == 1 && medium == 0 && longOnes == 0)
        return LINE_MARK_QR_SIDE;
    // A bar wide for its height looks like this: 40 long and 12 wide, its end edges give 3.33 at
    // both ends.
    if (mediumAt[0] == 1 && mediumAt[1] == 1)
        return LINE_MARK_BAR;
    // What is left fits no pattern, such as two similar neighbours at the same end.
    return LINE_MARK_REJECTED;
}

}  // namespace kjq
}  // namespace veltrosan
