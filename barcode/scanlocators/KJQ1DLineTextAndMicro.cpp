// What a line group shows beyond its own lines: the compact contours of a
// text patch, and the short module edges inside a few-line MicroPDF417.

#include <algorithm>
#include <cmath>
#include <utility>

#include "falvex/ContourInfo.h"
#include "falvex/VTContourTypeClassifierBase.h"
#include "localization/LineSegsCommon.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTQuad.h"
#include "scanlocators/KJQ1DLineLocator.h"

namespace veltrosan {
namespace kjq {

namespace {

// Shift handed to GetAllPixels so that the cells it yields can index level 0 of the contour grid
// in CheckIsChar; the two must stay in step.
constexpr int kContourCellShift = 6;
constexpr int kElongatedTolerated = 3;
constexpr int kLongLinesNeeded = 15;
// A group of more than six lines brings its own long edges; a one-column
// symbol of eleven rows has no others than its row address patterns' ten or so.
constexpr int kGroupLongLinesNeeded = 9;
constexpr int kShortLinesNeeded = 60;
// Row address columns are 10 modules wide, 11 beside the stop bar, against
// a codeword's 17.
constexpr float kAddressEndLow = 9.0f / 17.0f;
// With a widest gap of 34 pixels the two limits accept end widths from 18 to 24 pixels.
constexpr float kAddressEndHigh = 12.0f / 17.0f;
// Where text detection sees the rows of a tall symbol as characters, the
// line set keeps no edge shorter than two rows; what is left of the data
// region is then a few edges running over several rows.
constexpr int kAddressEndsShortLinesNeeded = 12;

// Parallel and perpendicular counts of one length class of lines.
struct DirectionCount {
    int parallel = 0;
    int perpendicular = 0;
    int total = 0;

    // The difference is between two angles already reduced modulo 180, so 3 and 177 degrees both
    // mean nearly parallel. Lines at other slants add to total alone and so pull the percentage
    // down.
    void Add(int difference)
    {
        ++total;
        if (difference < 11 || difference > 169)
            ++parallel;
        else if (difference >= 80 && difference <= 100)
            ++perpendicular;
    }
    // Percentage of lines along or across the seed, rounded half up.
    int AlignedPercent() const
    {
        return total ? static_cast<int>(100.0f * static_cast<float>(parallel + perpendicular) /
                                            static_cast<float>(total) +
                                        0.5f)
                     : 0;
    }
};

}  // namespace

// Works in two stages: the bars' own proportions can rule text out cheaply, then the outer
// contours inside the zone are measured and the quads of the compact ones must cover over 40% of
// it. False also stands for "could not tell", as when there is no grid.
bool KJQ1DLineLocator::CheckIsChar(KJQ_CodeArea& zone, std::vector<DistanceAndTowLinesID> bars)
{
    const int s = static_cast<int>(bars.size());
    if (s >= 20)
        return false;
    const std::vector<VT_ContourLine>& all = linesegs::Lines(m_contourImg);
    int longBars = 0;
    for (const DistanceAndTowLinesID& bar : bars) {
        const float edges = (all[static_cast<std::size_t>(bar.firstLineId)].GetRealLength() +
                             all[static_cast<std::size_t>(bar.secondLineId)].GetRealLength()) /
                            2;
        // A bar is long when the mean of its two edges exceeds seven times its distance field: at
        // 5, a mean edge of 40 counts and one of 35 does not.
        longBars += bar.distance * 7 < edges ? 1 : 0;
    }
    // Of ten bars, seven long ones settle it as no text; six do not. An empty list passes on to
    // the contour stage.
    if (longBars > 0.6f * static_cast<float>(s))
        return false;

    VTRef<VTSpatialIndexOfContours>& index = m_contourImg->GetSpatialIndexOfContours();
    ContoursInfoForSpatialIndex*** grid = index ? index->GetGrid() : nullptr;
    if (!grid)
        return false;
    const float area = static_cast<float>(zone.GetArea());
    const float height = (zone.GetEdge(1).GetRealLength() + zone.GetEdge(3).GetRealLength()) / 2;
    const VTPoint_<int>* quad = zone.GetVertices();
    std::vector<VTPoint_<int>> cells;
    zone.GetAllPixels(cells, VPM_CONNECTED_LINE, kContourCellShift, m_contourImg->GetBinImgWidth(),
                      m_contourImg->GetBinImgHeight());
    const std::vector<int>& outer = m_contourImg->GetOutContourIdxSet();
    const std::vector<std::vector<VTPoint_<int>>>& contours = m_contourImg->GetContourSet(true);
    std::vector<ContourInfo>& infos = m_contourImg->GetContourInfoSet();
    std::vector<int> examined;
    int elongated = 0;
    unsigned textArea = 0;
    for (const VTPoint_<int>& c : cells) {
        if (c.x < 0 || c.y < 0 || c.y >= index->GetLevelRowsByLevel(0) || c.x >= index->GetLevelColsByLevel(0))
            continue;
        // Grid entries are positions in the outer contour list, not contour ids, so each is
        // translated through outer before infos or contours is indexed.
        for (int position : grid[0][c.y][c.x].ids) {
            if (position < 0 || position >= static_cast<int>(outer.size()))
                continue;
            const int id = outer[static_cast<std::size_t>(position)];
            if (id < 0 || id >= static_cast<int>(infos.size()) ||
                std::find(examined.begin(), examined.end(), id) != examined.end())
                continue;
            // The same contour can turn up in several cells; remembering it keeps its area and its
            // elongated count from being added twice.
            examined.push_back(id);
            ContourInfo& info = infos[static_cast<std::size_t>(id)];
            m_contourImg->CalcContourBoundBox(id);
            // The box centre decides membership, so a contour that sticks out of the zone still
            // counts if its middle lies inside.
            const VTRect_<int>& box = info.boundBox;
            if (!IsInsideFourPoints(VTPoint_<int>(box.x + box.width / 2, box.y + box.height / 2), quad))
                continue;
            if (!info.quadReady)
                m_contourImg->GetContourQuadVertices(id);
            float a = 0.0f, b = 0.0f;
            CalculateShortAndLongOppositeSides(info, a, b);
            if (a <= 0)
                continue;
            // The side ratio b / a falls into three bands: above 3.4 is elongated, and the fourth
            // such contour ends the test; from 2.5 to 3.4 is ignored; below 2.5 may add text area.
            // A contour flagged as a bar counts as elongated whatever its ratio.
            if ((info.typeFlags & CTF_ONED_BAR) || b / a > 3.4f) {
                if (++elongated > kElongatedTolerated)
                    return false;
            }
            if (b / a >= 2.5f)
                continue;
            VTPoint_<int> corners[4];
            for (int k = 0; k < 4; ++k)
                corners[k] = VTPoint_<int>(info.quadVertices[k].x, info.quadVertices[k].y);
            // A contour longer than the zone is high must fit in it once shrunk by a quarter of
            // that height: in a zone 40 high, one over 48 long is shrunk by 10 pixels.
            if (b > 1.2f * height) {
                VT_Quad shrunk(corners);
                shrunk.ExpandQuad(-static_cast<int>(0.25f * height + 0.5f));
                bool within = true;
                for (int k = 0; k < 4 && within; ++k)
                    within = IsInsideFourPoints(shrunk.GetVertex(k), quad);
                if (!within)
                    continue;
            }
            const float background = CalcBlackRatioInQuad(corners);
            const float half = static_cast<float>(contours[static_cast<std::size_t>(id)].size() / 2);
            // Compares half the contour's point count with its quad's diagonal, both squared, so
            // 0.64 and 1.44 mean 20% either side of equal. For sides 30 and 40 the diagonal is 50:
            // 100 points give 1 and are left out, 200 points give 4 and count.
            const float shape = half * half / (a * a + b * b);
            if (background > 0.15f && (shape <= 0.64f || shape >= 1.44f))
                textArea = static_cast<unsigned>(static_cast<float>(textArea) + a * b);
        }
    }
    return static_cast<float>(textArea) > 0.4f * area;
}

// Rejections return true as well, so a caller learns of a new zone from zones, not from the
// result. From the sort onwards lines is left reordered with gaps in its distance fields, even
// when no zone follows.
bool KJQ1DLineLocator::DealWithSmallCountLinesOfMicroPdf417(std::vector<VTRef<KJQ_CodeArea>>& zones,
                                                            std::vector<IdAndDistanceAndDirection>& lines,
                                                            const VT_LineSegmentEnhanced& seed)
{
    const int n = static_cast<int>(lines.size());
    if (n < 3 || !m_lineSpatialIndex)
        return true;
    const float seedLength = seed.GetRealLength();
    int notGood = 0, trailing = 0;
    for (IdAndDistanceAndDirection& record : lines) {
        record.isGoodLine = IsOneGoodLine(record.id, -1, -1);
        notGood += record.isGoodLine ? 0 : 1;
        trailing += record.direction ? 1 : 0;
    }
    // With two or more poor lines, an even split of polarity rejects the group: three and three of
    // six, or two and three of five. From seven lines up the smaller side cannot reach n - 3, so
    // this test no longer applies.
    if (notGood >= 2 && std::min(trailing, n - trailing) >= n - 3)
        return true;

    std::sort(lines.begin(), lines.end(), CmpByIdAndDistanceAndDirection);
    // Both end positions are saved here because the loop below overwrites the distance fields with
    // gaps.
    const float d0 = lines.front().distance, d1 = lines.back().distance;
    float widestGap = -1.0f;
    int widest = -1;
    for (int i = 0; i + 1 < n; ++i) {
        IdAndDistanceAndDirection& record = lines[static_cast<std::size_t>(i)];
        // Going forwards, the next record still holds its position when it is read. Positions 0,
        // 20, 54, 87, 107 become gaps 20, 34, 33, 20, and the last record keeps its position until
        // it is overwritten further down.
        record.distance = lines[static_cast<std::size_t>(i + 1)].distance - record.distance;
        if (record.distance > widestGap) {
            widestGap = record.distance;
            widest = i;
        }
    }
    // Two data columns with no row address column between them show as
    // adjacent gaps of one codeword width each: the data region is the run
    // of gaps that match the widest one.
    auto matches = [&](int k) {
        return std::fabs(lines[static_cast<std::size_t>(k)].distance - widestGap) <= 0.1f * widestGap;
    };
    // Gaps 20, 34, 33, 20 give low 1 and high 2, since 33 is within 3.4 of 34, and a data width of
    // 67.
    int low = widest, high = widest;
    while (low > 0 && matches(low - 1))
        --low;
    while (high + 2 < n && matches(high + 1))
        ++high;
    float dataWidth = 0.0f;
    for (int k = low; k <= high; ++k)
        dataWidth += lines[static_cast<std::size_t>(k)].distance;
    // The data region needs at least one gap on either side, hence four lines or more, and 40% of
    // the whole span: 67 of 107 passes.
    if (!(low > 0 && high < n - 2 && dataWidth >= 0.4f * (d1 - d0)))
        return true;
    float leftEnd = 0.0f, rightEnd = 0.0f;
    for (int k = 0; k < low; ++k)
        leftEnd += lines[static_cast<std::size_t>(k)].distance;
    for (int k = high + 1; k + 1 < n; ++k)
        rightEnd += lines[static_cast<std::size_t>(k)].distance;
    auto addressWide = [&](float width) {
        return width >= kAddressEndLow * widestGap && width <= kAddressEndHigh * widestGap;
    };
    const bool addressEnds = addressWide(leftEnd) && addressWide(rightEnd);
    lines.back().distance = 99999.0f;
    // A tie goes to trailing. The lines from low to high + 1 bound the data gaps, and one of the
    // other polarity among them rejects the group.
    const bool majority = n - trailing <= trailing;
    for (int k = low; k <= high + 1; ++k)
        if (lines[static_cast<std::size_t>(k)].direction != majority)
            return true;

    const std::vector<VT_ContourLine>& all = linesegs::Lines(m_contourImg);
    const VT_ContourLine& firstLine = all[static_cast<std::size_t>(lines.front().id)];
    const VT_ContourLine& lastLine = all[static_cast<std::size_t>(lines.back().id)];
    const VT_ContourLine& a = trailing < n - trailing ? firstLine : lastLine;
    const VT_ContourLine& c = trailing < n - trailing ? lastLine : firstLine;
    // Edges of opposite polarity run opposite ways: take C's ends so that
    // the quadrilateral does not cross itself.
    const bool apart = linesegs::PointApart(a.CalcAngle(), c.CalcAngle());
    VTPoint_<int> q[4] = {a.startPoint, a.endPoint, apart ? c.startPoint : c.endPoint,
                          apart ? c.endPoint : c.startPoint};
    // The cross product gives the winding; a negative one is reversed by swapping the second and
    // fourth corners, which keeps the first in place. The products are taken in long long so that
    // large coordinates do not overflow.
    const long long turn = static_cast<long long>(q[1].x - q[0].x) * (q[2].y - q[1].y) -
                           static_cast<long long>(q[1].y - q[0].y) * (q[2].x - q[1].x);
    if (turn < 0)
        std::swap(q[1], q[3]);

    const int cols = m_contourImg->GetBinImgWidth(), rows = m_contourImg->GetBinImgHeight();
    VT_Quad region(q);
    std::vector<VTPoint_<int>> cells;
    // The block exponent of the line index is used here so that the cells match the ones looked up
    // below.
    region.GetAllPixels(cells, VPM_CONNECTED_LINE, m_lineSpatialIndex->blockExp, cols, rows);
    const float shorter = std::min(region.GetEdge(0).GetRealLength(), region.GetEdge(1).GetRealLength());
    VT_Quad grown(q);
    // Grown by an eighth of the shorter side, at least 3 pixels, so that lines ending just outside
    // the frame still count. The zone itself keeps the ungrown corners.
    grown.ExpandQuad(std::max(3, static_cast<int>(0.125f * shorter)));
    VTPoint_<int> wider[4];
    grown.GetVertices(wider, 4);
    const float longLength = std::max(8.0f, 0.25f * seedLength);
    const int seedAngle = qrgeometry::Mod(seed.CalcAngle(), 180);

    DirectionCount longLines, shortLines;
    int polled = 0;
    for (const VTPoint_<int>& cell : cells) {
        const LinesInfoForSpatialIndex* entries = linesegs::Cell(m_lineSpatialIndex, 0, cell);
        if (!entries)
            continue;
        for (const LineInfoContainedInBlock& entry : entries->lines) {
            if ((entry.positions & 0xF0) == 0)
                continue;
            if (linesegs::PollTimeout(m_contourImg, polled)) {
                if (VTLog::m_instance.AllowLogging(9, kLogModeText))
                    VTLog::m_instance.WriteTextLog(9, "IsNeedExiting true");
                // No zone has been appended at this point, so a time-out leaves zones as it was.
                m_contourImg->SetErrorCode(EC_TIMEOUT);
                return false;
            }
            const VT_ContourLine& line = all[static_cast<std::size_t>(entry.lineId)];
            const float length = line.GetRealLength();
            if (length < 8 || !IsOneGoodLine(entry.lineId, -1, -1) || !IsInsideFourPoints(line.startPoint, wider) ||
                !IsInsideFourPoints(line.endPoint, wider))
                continue;
            const int difference = std::abs(seedAngle - qrgeometry::Mod(line.CalcAngle(), 180));
            (length >= longLength ? longLines : shortLines).Add(difference);
        }
    }
    // Ends as wide as row address columns on both sides of the data region
    // are a MicroPDF417's own frame; its edges then need only fill it.
    const int longNeeded = n > 6 || addressEnds ? kGroupLongLinesNeeded : kLongLinesNeeded;
    const int shortNeeded = addressEnds ? kAddressEndsShortLinesNeeded : kShortLinesNeeded;
    if (longLines.total < longNeeded || shortLines.total < shortNeeded)
        return true;
    // The limits are strict on rounded percentages: 9 aligned of 10 long lines give 90 and fail,
    // 10 of 11 give 91 and pass.
    if (longLines.AlignedPercent() <= 90 || shortLines.AlignedPercent() <= 80)
        return true;

    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(cols, rows);
    zone->SetVertices(q);
    zone->status = 1;
    zone->angle = zone->GetOrientationAngle();
    zone->formatContainer.locatedType |= LBF_MICRO_PDF417;
    zone->locationMode = 8;
    zone->pdf417Info.flag2 = true;
    zone->pdf417Info.minCodewordWidth = zone->pdf417Info.maxCodewordWidth = widestGap;
    // The widest gap is taken as one codeword of 17 modules, so 34 pixels give a module size of 2.
    zone->moduleSize = widestGap / 17;
    for (const IdAndDistanceAndDirection& record : lines)
        zone->blockIds.push_back(record.id);
    zones.push_back(zone);
    // Marking comes after the zone is appended, and its result becomes the method's own.
    return MarkLinesTypeInCodeArea(q, LINE_MARK_IN_LINEAR, false);
}

}  // namespace kjq
}  // namespace veltrosan
