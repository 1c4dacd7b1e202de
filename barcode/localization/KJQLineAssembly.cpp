#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "falvex/VTLineSegmentAlgorithm.h"
#include "localization/KJQLineSegsLocatorBase.h"
#include "localization/LineSegsCommon.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

using namespace linesegs;

namespace {

// A row address column shows four to six straight edges; a codeword of 17
// modules is 1.42 times as wide as six rows of two modules are tall, and the
// reach leaves a margin for the lines' ends.
constexpr std::size_t kBridgedLinesMin = 4;
constexpr std::size_t kBridgedLinesMax = 6;
constexpr float kBridgeReach = 1.8f;
// How far, in seed lengths, the end of a broken edge's piece may lie from
// the seed's end.
constexpr float kPieceEndReach = 0.05f;
// The share of the seed a piece covers at least: a notch takes a row or
// two, the edge of a data codeword running over a few rows is shorter.
constexpr float kPieceShare = 0.75f;
// Pixels off an edge at which its two sides are read.
constexpr float kEdgeSideOffset = 1.5f;

// The index cells a side's search band covers, nearest the probe first,
// kept by the thread: every step of every group's growth lists them.
struct BandCells {
    std::vector<std::pair<VTPoint_<int>, float>> cells;
};

// The group growing across the bars from one seed line: two sides, each
// with the line it searches from and the farthest line found on it.
class BarGroupGrowth {
public:
    BarGroupGrowth(VTContourImg* image, int seed, int level, std::vector<IdAndDistanceAndDirection>& positions,
                   unsigned char* marks, bool acrossCodewords)
        : m_image(image),
          m_lines(Lines(image)),
          m_index(LineIndex(image)),
          m_seedId(seed),
          m_seed(m_lines[static_cast<std::size_t>(seed)]),
          m_positions(positions),
          m_marks(marks),
          m_acrossCodewords(acrossCodewords)
    {
        m_length = m_seed.GetRealLength();
        m_level = std::max(level, 2) - 2;
        m_shift = m_index->blockExp + m_level;
        m_a360 = qrgeometry::Mod(m_seed.CalcAngle(), 360);
        m_a180 = qrgeometry::Mod(m_seed.CalcAngle(), 180);
        m_probeLength = MathUtils::round(0.6f * m_length);
        m_probeOffset = MathUtils::round(0.25f * m_length);
        m_allowance = m_length > 60 ? 6 : static_cast<int>(m_length / 10);
        m_fitTolerance = 0.1f * m_length;
        m_edge[0] = m_edge[1] = m_extreme[0] = m_extreme[1] = m_lastAccepted = seed;
    }

    // False on a time-out.
    bool Grow()
    {
        while (!(m_done[0] && m_done[1])) {
            if (m_positions.size() >= 10 && !m_fitTried)
                TryFit();
            for (int side = 0; side < 2; ++side) {
                if (m_done[side])
                    continue;
                const std::size_t before = m_positions.size();
                for (int pass = 0; pass < 2; ++pass) {
                    if (!SearchSide(side))
                        return false;
                    if (m_doubledProbe || m_positions.size() > before)
                        break;
                    m_probeLength *= 2;
                    m_doubledProbe = true;
                }
                const std::size_t grown = m_positions.size() - before;
                if (grown == 0 || (grown == 1 && m_positions.back().id == m_seedId))
                    m_done[side] = true;
                else
                    m_edge[side] = m_extreme[side];
            }
            if (m_done[0] && m_done[1])
                BridgeCodeword();
        }
        AcceptPieces();
        return true;
    }

    void RestoreMarks()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            m_marks[it->first] = it->second;
        m_saved.clear();
    }

    void Corners(VTPoint_<int>* corners) const
    {
        const int cross = m_fitted ? qrgeometry::Mod(m_fit.CalcAngle(), 360) : m_a360 - 90;
        const VT_ContourLine& ref = m_lines[static_cast<std::size_t>(m_median >= 0 ? m_median : m_seedId)];
        VT_LineSegmentEnhanced probe(ref.CalcMiddlePointCoord(), cross, 100);
        const bool reversed = PointApart(ref.CalcAngle(), m_a360);
        const VT_ContourLine& side0 = m_lines[static_cast<std::size_t>(m_extreme[0])];
        const VT_ContourLine& side1 = m_lines[static_cast<std::size_t>(m_extreme[1])];
        probe.TranslateToPoint(reversed ? ref.endPoint : ref.startPoint, LSPA_MIDDLE_POINT);
        probe.CalcIntersectionOfTwoLines(side1, corners[0], -1, -1, 0.0f);
        probe.CalcIntersectionOfTwoLines(side0, corners[1], -1, -1, 0.0f);
        probe.TranslateToPoint(reversed ? ref.startPoint : ref.endPoint, LSPA_MIDDLE_POINT);
        probe.CalcIntersectionOfTwoLines(side0, corners[2], -1, -1, 0.0f);
        probe.CalcIntersectionOfTwoLines(side1, corners[3], -1, -1, 0.0f);
    }

    int Median() const { return m_median; }

private:
    // A MicroPDF417 of a few rows is less tall than its 17-module codewords
    // are wide, and inside them its edges step from row to row: the straight
    // edges of one row address column end a few lines in, the next column's
    // lie beyond the probe. A few lines look once across a codeword.
    void BridgeCodeword()
    {
        const std::size_t n = m_positions.size();
        if (!m_acrossCodewords || m_bridged || n < kBridgedLinesMin || n > kBridgedLinesMax)
            return;
        m_bridged = true;
        m_probeLength = MathUtils::round(kBridgeReach * m_length);
        m_doubledProbe = true;
        m_done[0] = m_done[1] = false;
    }

    void TryFit()
    {
        m_fitTried = true;
        if (m_median < 0) {
            std::vector<std::pair<int, float>> byLength;
            byLength.reserve(m_positions.size());
            for (const IdAndDistanceAndDirection& p : m_positions)
                byLength.emplace_back(p.id, m_lines[static_cast<std::size_t>(p.id)].GetRealLength());
            std::stable_sort(byLength.begin(), byLength.end(),
                             [](const auto& a, const auto& b) { return a.second > b.second; });
            m_median = byLength[byLength.size() / 2].first;
        }
        const float medianLength = m_lines[static_cast<std::size_t>(m_median)].GetRealLength();
        std::vector<VTPoint_<int>> middles;
        for (const IdAndDistanceAndDirection& p : m_positions) {
            const VT_ContourLine& line = m_lines[static_cast<std::size_t>(p.id)];
            const float l = line.GetRealLength();
            if (l > 0.9f * medianLength && l < 1.1f * medianLength)
                middles.push_back(line.CalcMiddlePointCoord());
        }
        if (middles.size() < 10)
            return;
        VT_LineSegmentEnhanced fit;
        VTLineSegmentAlgorithm::FitLine(fit, middles, m_image->GetBinImgWidth(), m_image->GetBinImgHeight());
        if (fit.startPoint == fit.endPoint || CalFitLineScore(fit, middles, m_fitTolerance) <= 70)
            return;
        m_fitTolerance *= 2;
        m_fit = fit;
        m_fitted = true;
        m_done[0] = m_done[1] = false;
        m_doubledProbe = false;
    }

    // The outward direction of the side, from its edge line.
    int Outward(int side) const
    {
        const VT_ContourLine& edge = m_lines[static_cast<std::size_t>(m_edge[side])];
        const bool flip = m_direction[side] == ((side ^ 1) != 0);
        return qrgeometry::Mod(qrgeometry::Mod(edge.CalcAngle(), 360) + (flip ? -90 : 90), 360);
    }

    static void Band(const VT_LineSegmentEnhanced& probe, int offset, VTPoint_<int>* quad)
    {
        VT_LineSegmentEnhanced a(probe), b(probe);
        a.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, offset);
        b.TranslateBasedOnDirection(LSTD_RIGHT_NORMAL, offset);
        quad[0] = a.startPoint;
        quad[1] = a.endPoint;
        quad[2] = b.endPoint;
        quad[3] = b.startPoint;
    }

    bool SearchSide(int side)
    {
        const VT_ContourLine& edge = m_lines[static_cast<std::size_t>(m_edge[side])];
        const int outward = Outward(side);
        VTPoint_<int> wide[4], narrow[4];
        VT_LineSegmentEnhanced probe;
        if (m_fitted) {
            const VT_ContourLine& last = m_lines[static_cast<std::size_t>(m_lastAccepted)];
            const float d = std::fabs(m_fit.CalcDistanceToPoint(last.CalcMiddlePointCoord()));
            int angle = qrgeometry::Mod(m_fit.CalcAngle(), 360);
            if (PointApart(angle, outward))
                angle = qrgeometry::Mod(angle + 180, 360);
            VTPoint_<int> start = edge.CalcMiddlePointCoord();
            VTPoint_<int> crossing;
            if (d > 0.2f * m_length && m_fit.CalcIntersectionOfTwoLines(edge, crossing, -1, -1, 0.0f))
                start = crossing;
            probe = VT_LineSegmentEnhanced(start, angle, m_probeLength);
            Band(probe, m_probeOffset, wide);
            std::copy(wide, wide + 4, narrow);
        } else {
            probe = VT_LineSegmentEnhanced(edge.CalcMiddlePointCoord(), outward, m_probeLength);
            Band(probe, m_probeOffset, wide);
            const VT_LineSegmentEnhanced fromStart(edge.startPoint, outward, m_probeLength);
            const VT_LineSegmentEnhanced fromEnd(edge.endPoint, outward, m_probeLength);
            narrow[0] = fromStart.startPoint;
            narrow[1] = fromStart.endPoint;
            narrow[2] = fromEnd.endPoint;
            narrow[3] = fromEnd.startPoint;
        }

        std::vector<std::pair<VTPoint_<int>, float>>& cells = PerThread<BandCells>().cells;
        KJQBarcodeZoneLocatorBase::CalcSpaceIndexByCentainArea(m_image, probe, wide, cells, m_shift, nullptr, false);
        const VT_ContourLine& extreme = m_lines[static_cast<std::size_t>(m_extreme[side])];
        const float extremeLength = extreme.GetRealLength();
        const int extremeAngle = extreme.CalcAngle();
        for (const auto& c : cells) {
            const LinesInfoForSpatialIndex* cell = Cell(m_index, m_level, c.first);
            if (!cell)
                continue;
            for (const LineInfoContainedInBlock& entry : cell->lines) {
                const int id = entry.lineId;
                if (m_marks[id] == LINE_MARK_CLAIMED)
                    continue;
                if (PollTimeout(m_image, m_examined))
                    return false;
                const VT_ContourLine& line = m_lines[static_cast<std::size_t>(id)];
                const int offSeed = LineAngleDifference(line.CalcAngle(), m_a180);
                if (offSeed >= 15)
                    continue;
                const float length = line.GetRealLength();
                const float off = std::fabs(length - m_length);
                if (off > 0.35f * m_length)
                    continue;
                const VTPoint_<int>& middle = line.CalcMiddlePointCoord();
                if (!KJQBarcodeZoneLocatorBase::IsInsideFourPoints(middle, narrow))
                    continue;
                const bool similar = off < 0.2f * m_length || std::fabs(length - extremeLength) < 0.12f * m_length;
                if (!similar && !PieceFromSeedEnd(line))
                    continue;
                const int offExtreme = LineAngleDifference(line.CalcAngle(), extremeAngle);
                if (std::min(offSeed, offExtreme) > 14 - m_allowance)
                    continue;
                if (similar)
                    Accept(side, id, line, middle);
                else if (std::find(m_pieces.begin(), m_pieces.end(), id) == m_pieces.end())
                    m_pieces.push_back(id);
            }
        }
        return true;
    }

    // An edge a notch breaks (a bar of the next row touching it) leaves a
    // shorter piece running from the seed's one end, along it, part of the
    // way to the other; past the piece its bar goes on. A shorter symbol
    // beside the seed's ends in a quiet zone instead.
    bool PieceFromSeedEnd(const VT_ContourLine& line) const
    {
        const float dx = static_cast<float>(m_seed.endPoint.x - m_seed.startPoint.x);
        const float dy = static_cast<float>(m_seed.endPoint.y - m_seed.startPoint.y);
        const float squared = dx * dx + dy * dy;
        if (squared <= 0.0f)
            return false;
        auto along = [&](const VTPoint_<int>& p) {
            return (static_cast<float>(p.x - m_seed.startPoint.x) * dx +
                    static_cast<float>(p.y - m_seed.startPoint.y) * dy) /
                   squared;
        };
        const float a = along(line.startPoint), b = along(line.endPoint);
        const float low = std::min(a, b), high = std::max(a, b);
        if (low <= -kPieceEndReach || high >= 1.0f + kPieceEndReach || high - low < kPieceShare)
            return false;
        // The piece's inner end and how far the edge has yet to go.
        VTPoint_<int> inner, outer;
        float rest = 0.0f;
        if (low < kPieceEndReach) {
            inner = a > b ? line.startPoint : line.endPoint;
            outer = a > b ? line.endPoint : line.startPoint;
            rest = 1.0f - high;
        } else if (high > 1.0f - kPieceEndReach) {
            inner = a < b ? line.startPoint : line.endPoint;
            outer = a < b ? line.endPoint : line.startPoint;
            rest = low;
        } else {
            return false;
        }
        return BarGoesOn(outer, inner, rest * m_length);
    }

    // Whether the ink beside the edge from outer to inner, on the side it
    // lies at the edge's middle, runs on past inner for most of reach pixels.
    bool BarGoesOn(const VTPoint_<int>& outer, const VTPoint_<int>& inner, float reach) const
    {
        const VTMatrix* binary = m_image->GetBinImg();
        const float ux = static_cast<float>(inner.x - outer.x), uy = static_cast<float>(inner.y - outer.y);
        const float length = std::sqrt(ux * ux + uy * uy);
        if (!binary || binary->empty() || length <= 0.0f || reach < 2.0f)
            return false;
        const cv::Mat& m = binary->GetMat();
        const float tx = ux / length, ty = uy / length;
        const float nx = -ty * kEdgeSideOffset, ny = tx * kEdgeSideOffset;
        auto ink = [&](float x, float y) {
            const int px = static_cast<int>(std::lround(x)), py = static_cast<int>(std::lround(y));
            if (px < 0 || py < 0 || px >= m.cols || py >= m.rows)
                return -1;
            return m.ptr<unsigned char>(py)[px] == 255 ? 1 : 0;
        };
        const float mx = 0.5f * static_cast<float>(outer.x + inner.x), my = 0.5f * static_cast<float>(outer.y + inner.y);
        const int left = ink(mx + nx, my + ny), right = ink(mx - nx, my - ny);
        if (left < 0 || right < 0 || left == right)
            return false;
        int held = 0, steps = 0;
        for (float t = 1.0f; t < reach; t += 1.0f, ++steps) {
            const float x = static_cast<float>(inner.x) + t * tx, y = static_cast<float>(inner.y) + t * ty;
            held += left ? ink(x + nx, y + ny) == 1 : ink(x - nx, y - ny) == 1;
        }
        return steps > 0 && 2 * held > steps;
    }

    // Pieces of broken edges fill the group between its outer lines; they
    // never widen it, or the short edges of a symbol beside would join it.
    void AcceptPieces()
    {
        for (const int id : m_pieces) {
            if (m_marks[id] == LINE_MARK_CLAIMED)
                continue;
            const VT_ContourLine& line = m_lines[static_cast<std::size_t>(id)];
            const VTPoint_<int>& middle = line.CalcMiddlePointCoord();
            const float distance = SignedDistance(middle);
            if (distance > m_minDistance && distance < m_maxDistance)
                Accept(0, id, line, middle);
        }
        m_pieces.clear();
    }

    // The distance of p from the seed, positive on its left.
    float SignedDistance(const VTPoint_<int>& p) const
    {
        const VTPoint_<int>& s0 = m_seed.startPoint;
        const VTPoint_<int>& s1 = m_seed.endPoint;
        const float distance = std::fabs(m_seed.CalcDistanceToPoint(p));
        const long long cross = static_cast<long long>(p.y - s0.y) * (s1.x - s0.x) -
                                static_cast<long long>(p.x - s0.x) * (s1.y - s0.y);
        return cross < 0 ? -distance : distance;
    }

    void Accept(int side, int id, const VT_ContourLine& line, const VTPoint_<int>& middle)
    {
        const float distance = SignedDistance(middle);
        const int d360 = std::abs(qrgeometry::Mod(line.CalcAngle(), 360) - m_a360);
        IdAndDistanceAndDirection p;
        p.id = id;
        p.distance = distance;
        p.sameDirection = d360 <= 90 || d360 >= 271;
        p.paired = false;
        p.pairWidth = -1.0f;
        p.acrossCodeword = m_bridged;
        m_positions.push_back(p);
        if (side == 0) {
            if (distance > m_maxDistance) {
                m_extreme[1] = id;
                m_maxDistance = distance;
            }
            if (distance < m_minDistance) {
                m_extreme[0] = id;
                m_minDistance = distance;
                m_direction[0] = p.sameDirection;
            }
        } else {
            if (distance > m_maxDistance) {
                m_extreme[1] = id;
                m_maxDistance = distance;
                m_direction[1] = p.sameDirection;
            }
            if (distance < m_minDistance) {
                m_extreme[0] = id;
                m_minDistance = distance;
            }
        }
        m_saved.emplace_back(id, m_marks[id]);
        m_marks[id] = LINE_MARK_CLAIMED;
        m_lastAccepted = id;
    }

    VTContourImg* m_image;
    const std::vector<VT_ContourLine>& m_lines;
    VTSpatialIndexOfLines* m_index;
    int m_seedId;
    const VT_ContourLine& m_seed;
    std::vector<IdAndDistanceAndDirection>& m_positions;
    unsigned char* m_marks;

    float m_length = 0;
    int m_level = 0;
    int m_shift = 0;
    int m_a360 = 0;
    int m_a180 = 0;
    int m_probeLength = 0;
    int m_probeOffset = 0;
    int m_allowance = 0;
    float m_fitTolerance = 0;
    int m_edge[2] = {-1, -1};
    int m_extreme[2] = {-1, -1};
    bool m_direction[2] = {true, true};
    bool m_done[2] = {false, false};
    float m_maxDistance = 0.0f;
    float m_minDistance = 99999.0f;
    int m_lastAccepted = -1;
    bool m_fitTried = false;
    bool m_fitted = false;
    bool m_doubledProbe = false;
    bool m_acrossCodewords = false;
    bool m_bridged = false;
    VT_LineSegmentEnhanced m_fit;
    int m_median = -1;
    int m_examined = 0;
    std::vector<std::pair<int, unsigned char>> m_saved;
    std::vector<int> m_pieces;
};

}  // namespace

int KJQLineSegsLocatorBase::IteratedAssemble1DOrPostalCodeLine(VTContourImg* image, int& seed, int level,
                                                               std::vector<IdAndDistanceAndDirection>& positions,
                                                               VTPoint_<int>* corners, bool acrossCodewords, bool,
                                                               unsigned char* lineMarks)
{
    if (!image || !lineMarks || seed < 0 || seed >= static_cast<int>(Lines(image).size()) || !LineIndex(image))
        return 0;
    if (Lines(image)[static_cast<std::size_t>(seed)].GetRealLength() < 10)
        return 0;
    BarGroupGrowth growth(image, seed, level, positions, lineMarks, acrossCodewords);
    const bool finished = growth.Grow();
    growth.RestoreMarks();
    if (!finished) {
        seed = -1;
        return -1;
    }
    growth.Corners(corners);
    return growth.Median() >= 0 ? growth.Median() : -1;
}

}  // namespace kjq
}  // namespace veltrosan
