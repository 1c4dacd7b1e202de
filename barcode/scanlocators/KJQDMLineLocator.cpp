/*
 * Tests whether a seed line and a line meeting it form the solid L of a DataMatrix, and appends
 * the parallelogram they span as a zone. IsDataMatrix picks the partner, finds the corner and the
 * two far ends, and puts them in a fixed turning order. Cheap tests come first: ink ratios along
 * lines parallel to the legs, then the number of contour lines inside, gathered by
 * GetAllLinesInQuad, and last the share of long straight ones. The line marks are shared with the
 * caller and changed in place.
 */
#include "scanlocators/KJQDMLineLocator.h"

#include <algorithm>
#include <cmath>

#include "localization/LineSegsCommon.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kShortestSeed = 30;
constexpr int kCheckedSeed = 100;  // from this length the inner lines are counted
// This count itself still fails, so a long seed needs at least 30 entries.
constexpr int kInnerLinesNeeded = 29;

float distance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return std::hypot(static_cast<float>(a.x - b.x), static_cast<float>(a.y - b.y));
}

}  // namespace

// KJQBarcodeZoneLocatorBase is a virtual base, which the most derived class has to initialise
// itself.
KJQDMLineLocator::KJQDMLineLocator(VTContourImg* image, unsigned char* lineMarks, int formats)
    : KJQBarcodeZoneLocatorBase(image), KJQLineSegsLocatorBase(image, lineMarks, static_cast<std::uint64_t>(formats))
{
}

KJQDMLineLocator::~KJQDMLineLocator() = default;

// Collects candidates from the index cells the quad covers, then tests the real end points, as a
// cell can reach beyond the quad. A line lying in three cells is appended three times, so the size
// of the result counts entries, not distinct lines. Existing entries of the list are kept.
void KJQDMLineLocator::GetAllLinesInQuad(const VTPoint_<int>* quad, std::vector<std::pair<int, float>>& lines)
{
    if (!m_contourImg || !m_lineSpatialIndex)
        return;
    VTPoint_<int> corners[4] = {quad[0], quad[1], quad[2], quad[3]};
    std::vector<VTPoint_<int>> cells;
    VT_Quad(corners).GetAllPixels(cells, VPM_CONNECTED_LINE, m_lineSpatialIndex->blockExp,
                                  m_contourImg->GetBinImgWidth(), m_contourImg->GetBinImgHeight());
    const std::vector<VT_ContourLine>& all = linesegs::Lines(m_contourImg);
    for (const VTPoint_<int>& c : cells) {
        const LinesInfoForSpatialIndex* cell = linesegs::Cell(m_lineSpatialIndex, 0, c);
        if (!cell)
            continue;
        for (const LineInfoContainedInBlock& entry : cell->lines) {
            const VT_ContourLine& line = all[static_cast<std::size_t>(entry.lineId)];
            if (IsInsideFourPoints(line.startPoint, corners) && IsInsideFourPoints(line.endPoint, corners))
                lines.emplace_back(entry.lineId, line.GetRealLength());
        }
    }
}

bool KJQDMLineLocator::IsDataMatrix(std::vector<VTRef<KJQ_CodeArea>>& zones, NearbyLinePropety* nearby, int seedId)
{
    if (!m_contourImg || !m_lineMarks || !nearby || !m_contourImg->GetBinImg())
        return false;
    std::vector<VT_ContourLine>& lines = linesegs::Lines(m_contourImg);
    const int count = static_cast<int>(lines.size());
    if (seedId < 0 || seedId >= count)
        return false;
    // The mark goes before the length test, so a seed that is refused later has lost it too.
    m_lineMarks[seedId] &= static_cast<unsigned char>(~LINE_MARK_ALSO);
    const VT_ContourLine& seed = lines[static_cast<std::size_t>(seedId)];
    const float seedLength = seed.GetRealLength();
    if (seedLength < kShortestSeed)
        return false;
    const VTPoint_<int> s0 = seed.startPoint, s1 = seed.endPoint;
    auto lineOf = [&](int id) -> const VT_ContourLine* {
        return id >= 0 && id < count ? &lines[static_cast<std::size_t>(id)] : nullptr;
    };

    // The partner: the neighbour record whose line is closer to the seed's length.
    NearbyLinePropety* partner = &nearby[0];
    if (nearby[0].lineId < 0) {
        partner = &nearby[1];
    } else if (const VT_ContourLine* second = lineOf(nearby[1].lineId)) {
        const VT_ContourLine* first = lineOf(nearby[0].lineId);
        if (first && std::fabs(second->GetRealLength() - seedLength) < std::fabs(first->GetRealLength() - seedLength))
            partner = &nearby[1];
    }
    // Without a line at either end there is no L to test.
    const VT_ContourLine* partnerLine = lineOf(partner->lineId);
    if (!partnerLine && nearby[0].lineId > -2)
        return false;

    VTPoint_<int> corner, p1;
    // Lines that do not quite touch get their corner from the intersection of their extensions,
    // and the seed's end farther from it becomes the leg's far end. With an exact touch the
    // partner's own end point is the corner.
    if (partnerLine && !partner->exactTouch) {
        if (seed.CalcIntersectionOfTwoLinesEnhanced(*partnerLine, corner) >= LSIS_PARALLEL)
            return false;
        p1 = distance(s0, corner) <= distance(s1, corner) ? s1 : s0;
    } else if (partnerLine) {
        corner = partner->startTouches ? partnerLine->startPoint : partnerLine->endPoint;
        p1 = s0 == corner ? s1 : s0;
    } else {
        return false;
    }

    // The other leg's far end.
    int decodedId = -1;
    const VT_ContourLine* otherLeg = partnerLine;
    bool farIsEnd = partner->startTouches;
    if (nearby[0].lineId <= -2) {
        nearby[0].lineId = -2 - nearby[0].lineId;
        decodedId = nearby[0].lineId;
        otherLeg = lineOf(decodedId);
        farIsEnd = nearby[0].startTouches;
        if (!otherLeg)
            return false;
    }
    VTPoint_<int> p3 = farIsEnd ? otherLeg->endPoint : otherLeg->startPoint;

    // The sign of the cross product fixes the turning order. With p1 (0, 0), p3 (100, 100) and
    // corner (0, 100) it is positive, and the quad below runs clockwise on the screen from the top
    // left, with the corner last.
    if ((p3.x - p1.x) * (corner.y - p3.y) - (p3.y - p1.y) * (corner.x - p3.x) <= 0)
        std::swap(p1, p3);
    const VTPoint_<int> middle((p1.x + p3.x) / 2, (p1.y + p3.y) / 2);
    if (seed.CalcPointPositionStatus(middle, 1) != 3)
        return false;  // the L opens away from the seed's left side

    // The finder's inside: lines across the L at about a quarter, two thirds
    // and nine tenths must cross ink, not run along a solid leg or in space.
    VTMatrix* binary = m_contourImg->GetBinImg();
    int emptyTolerated = 1;
    // leg is a copy and its shifts add up, which puts the lines at 0.26, 0.64 and 0.84 of the way
    // along the other leg. emptyTolerated is captured by reference, so the two sweeps together may
    // meet one nearly empty line, not one each.
    auto sweep = [&](VT_LineSegmentEnhanced leg, const VT_LineSegmentEnhanced& along) {
        const int direction = along.CalcAngle() % 360;
        const int d = static_cast<int>(std::lround(along.GetRealLength()));
        for (float share : {0.26f, 0.38f, 0.2f}) {
            const int amount = static_cast<int>(share * static_cast<float>(d));
            leg.TranslateBasedOnAngle(direction, amount);
            float ratio = 0.0f;
            if (LineWRatio(binary, leg, ratio, 0) == -1)
                return false;
            if (ratio < 0.1f && emptyTolerated-- <= 0)
                return false;
            // A nearly solid line may just run along a row of dark modules, so it gets a second
            // try a quarter of the last step back. The next shift starts from that place.
            if (ratio > 0.9f) {
                leg.TranslateBasedOnAngle(direction + 180, amount >> 2);
                if (LineWRatio(binary, leg, ratio, 0) == -1 || ratio < 0.1f || ratio > 0.9f)
                    return false;
            }
        }
        return true;
    };
    const VT_LineSegmentEnhanced legA(corner, p1), legB(corner, p3);
    if (!sweep(legA, legB) || !sweep(legB, legA))
        return false;

    const VTPoint_<int> opposite(p1.x + p3.x - corner.x, p1.y + p3.y - corner.y);
    const VTPoint_<int> quad[4] = {p1, opposite, p3, corner};
    std::vector<std::pair<int, float>> inner;
    GetAllLinesInQuad(quad, inner);
    const int m = static_cast<int>(inner.size());
    // Shorter seeds skip this test, as a small symbol may yield few contour lines.
    if (m <= kInnerLinesNeeded && seedLength >= kCheckedSeed)
        return false;
    // Ascending order lets the loop below walk from the longest line down and stop at the first
    // one too short to matter.
    std::sort(inner.begin(), inner.end(),
              [](const std::pair<int, float>& a, const std::pair<int, float>& b) { return a.second < b.second; });
    // The shorter of the two legs becomes the measure for a long inner line.
    float reference = seedLength;
    if (decodedId >= 0)
        reference = std::min(reference, distance(p3, corner));
    else if (partnerLine)
        reference = std::min(reference, partnerLine->GetRealLength());
    if (m > 3) {
        // Long straight edges inside belong to bars or a table, not to modules.
        int straight = 0;
        for (int i = m - 1; i >= 0; --i) {
            const int id = inner[static_cast<std::size_t>(i)].first;
            if (id == seedId || id == partner->lineId || id == decodedId)
                continue;
            if (inner[static_cast<std::size_t>(i)].second <= 0.45f * reference)
                break;
            // The limit grows with the number of entries: with m = 30 the 14th long straight one
            // refuses the zone. The legs themselves were skipped above.
            if (IsOneGoodLine(id, -1, -1) && ++straight >= (m - 2) / 2)
                return false;
        }
    }

    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(binary->cols(), binary->rows());
    zone->SetVertices(quad);
    zone->formatContainer.locatedType |= LBF_DATAMATRIX;
    zone->locationMode = 8;
    zones.push_back(zone);
    // The partner loses its mark only when a zone was made; after a refusal it keeps it.
    if (partner->lineId >= 0 && partner->lineId < count)
        m_lineMarks[partner->lineId] &= static_cast<unsigned char>(~LINE_MARK_ALSO);
    return true;
}

bool IsDataMatrixLineGroup(VTContourImg* image, unsigned char* marks, int formats,
                           std::vector<VTRef<KJQ_CodeArea>>& zones, NearbyLinePropety* nearby, int& lineId)
{
    // lineId is only read here, although the signature would allow a change.
    KJQDMLineLocator locator(image, marks, formats);
    return locator.IsDataMatrix(zones, nearby, lineId);
}

}  // namespace kjq
}  // namespace veltrosan
