#include <algorithm>
#include <climits>
#include <cmath>

#include "classification/DataBarClassifier.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

// Signed distance of p beyond an edge of a clockwise quad (positive outside).
float DistanceOutside(const VT_Quad& q, int edge, const VTPoint_<int>& p)
{
    const VT_LineSegmentEnhanced& e = q.GetEdge(edge);
    const float d = e.CalcDistanceToPoint(p);
    const float inside = e.CalcDistanceToPoint(q.GetVertex((edge + 2) % 4));
    return inside > 0 ? -d : d;
}

// The part of a band between the fractions from and to along its edge 0.
VT_Quad BandPart(const VT_Quad& band, float from, float to)
{
    VTPoint_<int> corners[4];
    band.CalcPointFromRelativeCoord(from, 0.0f, corners[0]);
    band.CalcPointFromRelativeCoord(to, 0.0f, corners[1]);
    band.CalcPointFromRelativeCoord(to, 1.0f, corners[2]);
    band.CalcPointFromRelativeCoord(from, 1.0f, corners[3]);
    return VT_Quad(corners);
}

// The runs of the segment, at most maxRuns of them.
int RunCount(const VTMatrix* image, const VT_LineSegment& segment, int maxRuns = INT_MAX)
{
    VT_BinaryImageProbeLine::ParameterObject parameters(image, segment.GetStartPoint(), segment.GetEndPoint());
    parameters.firstSegmentColor = VBC_ANY;
    parameters.maxRuns = maxRuns;
    VT_BinaryImageProbeLine line(parameters, 0);
    return static_cast<int>(line.GetSegmentInfoVector().size());
}

// Whether the segment has fewer runs than bound: probing stops at the
// first count that is not.
bool HasFewerRuns(const VTMatrix* image, const VT_LineSegment& segment, float bound)
{
    const float enough = std::ceil(bound);
    if (!(enough >= 1.0f))
        return false;
    return static_cast<float>(RunCount(image, segment, static_cast<int>(enough))) < bound;
}

}  // namespace

// Looks for a further row of the symbol beyond edge 2, then beyond edge 0 of
// the scanner's quad.
bool DataBarClassifier::DoubleCheckStackedDataBar(FinderPatternScanner* scanner, bool flipped, int rowHeightHint,
                                                  std::vector<DataBarFinderPattern>* patterns)
{
    if (finderPatternLists.empty() && rowHeightHint < 0)
        return false;
    VT_Quad q = scanner->GetScanQuad();
    float widen[2] = {0.0f, 0.0f};  // beyond edge 1, beyond edge 3
    if (patterns)
        for (const auto& p : *patterns) {
            const float right = DistanceOutside(q, 1, p.endPoint);
            const float left = DistanceOutside(q, 3, p.startPoint);
            if (right > 0)
                widen[0] = std::max(widen[0], right + p.moduleSize);
            if (left > 0)
                widen[1] = std::max(widen[1], left + p.moduleSize);
        }
    if (widen[0] > 0)
        q.TranslateEdge(VQEI_EDGE_1, VQETD_OUTWARD, static_cast<int>(widen[0]));
    if (widen[1] > 0)
        q.TranslateEdge(VQEI_EDGE_3, VQETD_OUTWARD, static_cast<int>(widen[1]));
    if (widen[0] > 0 || widen[1] > 0)
        q.InitQuad();

    const float h = (q.GetEdge(1).GetRealLength() + q.GetEdge(3).GetRealLength()) / 2.0f;
    const float w = (q.GetEdge(0).GetRealLength() + q.GetEdge(2).GetRealLength()) / 2.0f;
    if (w > 16.7f * h)
        return false;
    int usedRowHeight = rowHeightHint < 1 ? MathUtils::round(h) : rowHeightHint;
    float m = m_zone.moduleSize;
    if (patterns && !patterns->empty()) {
        float sum = 0.0f;
        for (const auto& p : *patterns)
            sum += p.moduleSize;
        m = sum / static_cast<float>(patterns->size());
    }
    int nearOffset, from, to;
    if (m <= 0.0f) {
        nearOffset = static_cast<int>(h + 0.1f * static_cast<float>(usedRowHeight));
        from = to = static_cast<int>(0.9f * static_cast<float>(usedRowHeight));
    } else {
        // The area starts past a one-module separator: four modules would
        // leave the seven-module lower row of a Stacked symbol too thin a
        // share of the first band for the row scanner.
        nearOffset = static_cast<int>(h + m);
        from = static_cast<int>(12.0f * m);
        to = std::max(usedRowHeight, static_cast<int>(32.0f * m));
    }
    const int step = std::max(2, static_cast<int>(2.0f * m));

    // The last row of an Expanded Stacked symbol may hold fewer pairs than
    // the rows seen, from one end of the symbol: a band across the whole
    // zone is then mostly empty. The parts of the zone from either end to a
    // character past the Expanded finder nearest it (fractions from edge 3).
    float ends[2] = {1.0f, 0.0f};
    if (patterns && m > 0.0f && w > 0.0f) {
        float first[2] = {2.0f, 2.0f}, last[2] = {-1.0f, -1.0f};  // nearest finder's span from edge 3
        for (const auto& p : *patterns) {
            if (p.kind != 1)
                continue;
            const float a = -DistanceOutside(q, 3, p.startPoint) / w, b = -DistanceOutside(q, 3, p.endPoint) / w;
            const float lo = std::min(a, b), hi = std::max(a, b);
            if (lo < first[0]) {
                first[0] = lo;
                first[1] = hi;
            }
            if (hi > last[1]) {
                last[0] = lo;
                last[1] = hi;
            }
        }
        const float character = 20.0f * m / w;
        if (first[0] <= 1.0f && last[1] >= 0.0f && first[1] + character < last[0]) {
            ends[0] = std::min(1.0f, first[1] + character);
            ends[1] = std::max(0.0f, last[0] - character);
        }
    }

    const bool noBounds[4] = {false, false, false, false};
    bool confirmed = false;
    for (const int area : {-1, +1}) {
        const VT_Quad_Edge_Index nearEdge = area < 0 ? VQEI_EDGE_2 : VQEI_EDGE_0;
        const VT_Quad_Edge_Index farEdge = area < 0 ? VQEI_EDGE_0 : VQEI_EDGE_2;
        // Give up on a side whose rows beyond the edge stay empty.
        VT_LineSegment probe;
        q.GetTranslatedEdge(nearEdge, VQETD_INWARD, step, probe);
        const int reference = RunCount(m_image, probe);
        int empties = 0;
        bool blank = false;
        for (int k = 1; k <= 6 && !blank; ++k) {
            q.GetTranslatedEdge(nearEdge, VQETD_OUTWARD, k * step, probe);
            // Past the image's border there are no rows to be empty.
            const VTPoint_<int> a = probe.GetStartPoint(), b = probe.GetEndPoint();
            if (!CheckIsVaildPoint(a.x, a.y) || !CheckIsVaildPoint(b.x, b.y))
                break;
            if (HasFewerRuns(m_image, probe, 0.1f * static_cast<float>(reference))) {
                if (++empties > 3)
                    blank = true;
            } else {
                empties = 0;
            }
        }
        if (blank)
            continue;
        VT_Quad neighbour;
        // Both edges move towards the area: the zone's far edge past the
        // near one (the same for every d), the near edge out by d.
        VT_LineSegment nearLine;
        q.GetTranslatedEdge(farEdge, VQETD_INWARD, nearOffset, nearLine);
        VT_LineSegmentEnhanced edges[4] = {q.GetEdge(0), q.GetEdge(1), q.GetEdge(2), q.GetEdge(3)};
        edges[farEdge] = VT_LineSegmentEnhanced(nearLine);
        // The area reaching d beyond the near edge, when it lies in the image.
        const auto areaAt = [&](int d) {
            VT_LineSegment farLine;
            q.GetTranslatedEdge(nearEdge, VQETD_OUTWARD, d, farLine);
            edges[nearEdge] = VT_LineSegmentEnhanced(farLine);
            VT_Quad candidate(edges);
            if (!candidate.IsConvex())
                return false;
            for (int v = 0; v < 4; ++v)
                if (!CheckIsVaildPoint(candidate.GetVertex(v).x, candidate.GetVertex(v).y))
                    return false;
            neighbour = area < 0 ? candidate : VT_Quad(candidate, VQVI_VERTEX_2);
            return true;
        };
        bool haveArea = false;
        for (int d = to; d >= from && !haveArea; d -= step)
            haveArea = areaAt(d);
        // A Stacked symbol near the image's border leaves less room beyond
        // the edge: down to its five-module row, a module at a time, the
        // zone holding the separator or not. Only that symbol's finders are
        // looked for there.
        bool shortArea = false;
        if (m > 0.0f && !haveArea) {
            const int least = static_cast<int>(5.0f * m), fine = std::max(1, static_cast<int>(m));
            for (int d = from - fine; d >= least && !haveArea; d -= fine)
                haveArea = areaAt(d);
            // At the image's border the zone may reach into that row: the
            // area then ends at the border, found a pixel at a time.
            for (int d = least - 1; d >= static_cast<int>(4.0f * m) && !haveArea; --d)
                haveArea = areaAt(d);
            shortArea = haveArea;
        }
        if (!haveArea)
            continue;

        const int s = m <= 0.1f ? 20 : static_cast<int>(10.0f * m);
        const float areaHeight = (neighbour.GetEdge(1).GetRealLength() + neighbour.GetEdge(3).GetRealLength()) / 2.0f;
        // A short area is one band, though lower than most of one.
        const int count = shortArea ? 1
                          : s > 0   ? static_cast<int>((areaHeight + 0.2f * static_cast<float>(s)) / static_cast<float>(s))
                                    : 0;
        for (int b = 0; b < count; ++b) {
            const float v0 = std::min(1.0f, static_cast<float>(b * s) / areaHeight);
            const float v1 = std::min(1.0f, static_cast<float>((b + 1) * s) / areaHeight);
            if (v1 <= v0)
                break;
            const VT_Quad whole = FinderPatternScanner::GetBandQuad(neighbour, v0, v1);
            const auto isOned = [&](const VT_Quad& band) {
                OneDBarcodeScanner oned(m_image, band, formats, locatedAsOneD, noBounds);
                oned.RoughScan();
                if (oned.rejectedLines <= 3 && oned.CountSparseLines() <= 2)
                    oned.DoubleCheck(textureMarked);
                return oned.isOned;
            };
            VT_Quad band = whole;
            bool oned = isOned(whole);
            bool part = false;
            // The area beyond edge 0 runs from edge 1 along its edge 0.
            const float start[2] = {area < 0 ? 0.0f : 1.0f - ends[0], area < 0 ? ends[1] : 0.0f};
            const float stop[2] = {area < 0 ? ends[0] : 1.0f, area < 0 ? 1.0f : 1.0f - ends[1]};
            for (int e = 0; e < 2 && !oned; ++e) {
                if (stop[e] - start[e] >= 1.0f)
                    continue;
                // Only a row that stops there: bars or text on across the
                // band are no short row.
                VTPoint_<int> restFrom, restTo;
                whole.CalcPointFromRelativeCoord(start[e] > 0.0f ? 0.0f : stop[e], 0.5f, restFrom);
                whole.CalcPointFromRelativeCoord(start[e] > 0.0f ? start[e] : 1.0f, 0.5f, restTo);
                if (!HasFewerRuns(m_image, VT_LineSegment(restFrom, restTo), 0.1f * static_cast<float>(reference)))
                    continue;
                band = BandPart(whole, start[e], stop[e]);
                oned = isOned(band);
                part = oned;
            }
            if (!oned)
                continue;
            VT_LineSegmentEnhanced top(band.GetEdge(0)), bottom(band.GetEdge(2));
            std::vector<DataBarFinderPattern> found;
            scanner->DoubleCheckTopBottomArea(top, bottom, found);
            if (shortArea)
                found.erase(std::remove_if(found.begin(), found.end(),
                                           [](const DataBarFinderPattern& p) { return p.kind != 0; }),
                            found.end());
            if (found.empty())
                continue;
            // A row found in a part only counts a module past the edge: the
            // bounds cover no row nearer, and the zone's own rows may reach
            // there at a tilt.
            if (part) {
                const DataBarFinderPattern& p = found.front();
                const VTPoint_<int> middle((p.startPoint.x + p.endPoint.x) / 2, (p.startPoint.y + p.endPoint.y) / 2);
                if (DistanceOutside(q, nearEdge, middle) < m)
                    continue;
            }
            std::vector<DataBarFinderPattern> all = patterns ? *patterns : std::vector<DataBarFinderPattern>();
            all.insert(all.end(), found.begin(), found.end());
            float unusedConfidence = 0.0f;
            bool unusedStacked = false;
            if (!CheckIsSameCodeFinderPatterns(all, unusedConfidence, unusedStacked, nullptr))
                continue;
            if (patterns)
                patterns->insert(patterns->end(), found.begin(), found.end());
            if ((area > 0) != flipped) {
                upperRowPattern = found.front();
                upperRowFound = true;
            } else {
                lowerRowPattern = found.front();
                lowerRowFound = true;
            }
            confirmed = true;
            break;
        }
    }
    if (confirmed) {
        isStacked = true;
        rowHeight = usedRowHeight;
    }
    return confirmed;
}

}  // namespace kjq
}  // namespace veltrosan
