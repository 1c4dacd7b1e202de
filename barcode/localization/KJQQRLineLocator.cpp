/*
 * Recognises a QR finder pattern from one contour line and the two lines near its ends.
 * IsQRPattern builds a quad from the three, decides which of the nested 7, 5 and 3 module squares
 * it outlines, pushes the corners out to the 7 module square and scores the lines found inside.
 * The helpers supply line counts, refined corners, outer edges and a pixel scan for doubtful
 * scores; they work on the same contour image, and some also on the line grid and line marks. A
 * lineIndex set to -1 reports an aborted search, whereas false with lineIndex intact only rejects
 * the candidate.
 */
#include "localization/KJQQRLineLocator.h"

#include <algorithm>
#include <cmath>

#include "localization/LineSegsCommon.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {
namespace kjq {

using namespace linesegs;

namespace {

// Angle tolerance of the inside-line classes: lines of 13 pixels or more, shorter ones.
const int c_IsQRPatternAngleDif[2] = {15, 20};

// Whether the direction from centre to the line's middle lies within 90
// degrees of referenceAngle.
bool IsCenterPtSameSideOfIterLine(const VTPoint_<int>& centre, const VT_LineSegmentEnhanced& line, int referenceAngle)
{
    const int angle = VT_LineSegmentEnhanced(centre, line.CalcMiddlePointCoord()).CalcAngle();
    const int d = qrgeometry::Mod(angle - referenceAngle, 360);
    // The second test covers the wrap at 0: an angle of 350 against a reference of 10 gives 340,
    // which is the same side.
    return d <= 90 || d >= 270;
}

// Sign of the turn from a over b to c. IsQRPattern treats values below 1, including three points
// in line, as the wrong winding.
long long Cross(const VTPoint_<int>& a, const VTPoint_<int>& b, const VTPoint_<int>& c)
{
    return static_cast<long long>(b.x - a.x) * (c.y - b.y) - static_cast<long long>(b.y - a.y) * (c.x - b.x);
}

VTPoint_<int> Along(const VTPoint_<int>& from, const VTPoint_<int>& to, float t)
{
    return VTPoint_<int>(MathUtils::round(static_cast<float>(from.x) + t * static_cast<float>(to.x - from.x)),
                         MathUtils::round(static_cast<float>(from.y) + t * static_cast<float>(to.y - from.y)));
}

VTPoint_<int> Clamped(const VTPoint_<int>& p, int width, int height)
{
    // With a width of 100, -3 becomes 0 and 105 becomes 99, so scan ends taken from pushed-out
    // corners stay inside the image.
    return VTPoint_<int>(std::min(std::max(p.x, 0), width - 1), std::min(std::max(p.y, 0), height - 1));
}

struct Bin {
    int count = 0;
    float longest = 0.0f;
    void Add(float length)
    {
        ++count;
        longest = std::max(longest, length);
    }
};

// Percentage by which the longer side exceeds the shorter, capped at 100: 30 against 24 gives 25.
// A side without length counts as fully uneven, which also avoids a division by zero.
int Asymmetry(const Bin& a, const Bin& b)
{
    const float low = std::min(a.longest, b.longest);
    if (low <= 0)
        return 100;
    return std::min(100, static_cast<int>(std::fabs(a.longest - b.longest) / low * 100));
}

int CountScore(int count)
{
    if (count >= 3 && count <= 5)
        return 50;
    return count >= 2 && count <= 7 ? 30 : 0;
}

}  // namespace

KJQQRLineLocator::KJQQRLineLocator(VTContourImg* image, unsigned char* lineMarks, std::uint64_t formats)
    : KJQBarcodeZoneLocatorBase(image), KJQLineSegsLocatorBase(image, lineMarks, formats), KJQQRLocatorBase(image)
{
}

KJQQRLineLocator::~KJQQRLineLocator() = default;

// Collects lines inside quad as pairs of line id and class: 0 runs along angleA, 1 along angleB,
// -1 fits neither. Returns how many classed lines exceed 1.6 modules of their direction. On
// timeout the result and lineIndex both become -1, and callers must test lineIndex, since a count
// of -1 would pass an upper limit.
int KJQQRLineLocator::StatisticQRPatternInsideLines(std::vector<std::pair<int, int>>& lines, VTPoint_<int>* quad,
                                                    NearbyLinePropety* nearby, float* moduleSizes, int& lineIndex,
                                                    int angleA, int angleB)
{
    std::vector<VTPoint_<int>> cells;
    VT_Quad(quad).GetAllPixels(cells, VPM_CONNECTED_LINE, m_lineSpatialIndex->blockExp,
                               m_contourImg->GetBinImgWidth(), m_contourImg->GetBinImgHeight());
    // Only this copy is reordered and grown; the caller's quad keeps its corners. The margin is a
    // quarter of the smaller module size, at least 2 pixels, so lines lying on the border still
    // count as inside.
    VTPoint_<int> widened[4] = {quad[0], quad[1], quad[2], quad[3]};
    if (!IsPointsClockWise(widened))
        std::swap(widened[1], widened[3]);
    VT_Quad grown(widened);
    grown.ExpandQuad(std::max(2, static_cast<int>(0.25f * std::min(moduleSizes[0], moduleSizes[1]))));
    grown.GetVertices(widened, 4);

    const std::vector<VT_ContourLine>& all = Lines(m_contourImg);
    int examined = 0, longOnes = 0;
    for (const VTPoint_<int>& c : cells) {
        const LinesInfoForSpatialIndex* cell = Cell(m_lineSpatialIndex, 0, c);
        if (!cell)
            continue;
        for (const LineInfoContainedInBlock& entry : cell->lines) {
            if (PollTimeout(m_contourImg, examined)) {
                lineIndex = -1;
                return -1;
            }
            const int id = entry.lineId;
            // The three lines that define the quad are left out here; IsQRPattern puts them into
            // its bins itself.
            if (id == lineIndex || id == nearby[0].lineId || id == nearby[1].lineId || (entry.positions & 0xF0) == 0)
                continue;
            const VT_ContourLine& line = all[static_cast<std::size_t>(id)];
            if (!IsInsideFourPoints(line.startPoint, widened) || !IsInsideFourPoints(line.endPoint, widened))
                continue;
            const float length = line.GetRealLength();
            // Short lines get the wider tolerance: one of 12 pixels may be 18 degrees off, one of
            // 20 pixels may not.
            const int tolerance = c_IsQRPatternAngleDif[length < 13 ? 1 : 0];
            int cls = -1;
            if (LineAngleDifference(line.CalcAngle(), angleA) < tolerance)
                cls = 0;
            else if (LineAngleDifference(line.CalcAngle(), angleB) < tolerance)
                cls = 1;
            if (cls >= 0 && length > 1.6f * moduleSizes[cls])
                ++longOnes;
            // Lines of class -1 are kept too, because the census in IsQRPattern can take points
            // off for them.
            lines.emplace_back(id, cls);
        }
    }
    return longOnes;
}

// Looks around the free end of each side for the line that closes the quad opposite the main line,
// and refines the two far corners from it. The first match wins, with nearby[0] tried first. On a
// false return the corners are as they were.
bool KJQQRLineLocator::AccurateQRPatternPts(VTPoint_<int>* quad, int& lineIndex, NearbyLinePropety* nearby,
                                            float& oppositeLength)
{
    const std::vector<VT_ContourLine>& all = Lines(m_contourImg);
    const VT_ContourLine& main = all[static_cast<std::size_t>(lineIndex)];
    const float len0 = main.GetRealLength();
    const bool both = nearby[0].lineId >= 0 && nearby[1].lineId >= 0;
    std::vector<NearbyLinePropety> found;
    for (int k = 0; k < 2; ++k) {
        if (nearby[k].lineId < 0)
            continue;
        const VT_ContourLine& side = all[static_cast<std::size_t>(nearby[k].lineId)];
        const VTPoint_<int>& freeEnd = nearby[k].startTouches ? side.endPoint : side.startPoint;
        const VTPoint_<int> cell(freeEnd.x >> m_lineSpatialIndex->blockExp, freeEnd.y >> m_lineSpatialIndex->blockExp);
        found.clear();
        int sideId = nearby[k].lineId;
        // A false result alone does not stop the search; only a side id turned negative does, and
        // that is passed on through lineIndex.
        if (!GetOtherPerpendicularLinesInNineNeighborhoodsOfMainLine(m_contourImg, cell, sideId,
                                                                     nearby[k].startTouches ? 1 : 0, found, false) &&
            sideId < 0) {
            lineIndex = -1;
            return false;
        }
        for (const NearbyLinePropety& n : found) {
            if (n.lineId == lineIndex)
                continue;
            const VT_ContourLine& f = all[static_cast<std::size_t>(n.lineId)];
            const float r = f.GetRealLength() / len0;
            // The closing line must be nearly parallel to the main line and of similar length:
            // against 70 pixels, 40 passes (1.75) and 35 does not (2.0).
            if (LineAngleDifference(f.CalcAngle(), main.CalcAngle()) > 9 || std::max(r, 1 / r) >= 1.9f)
                continue;
            // Corners run c0, c1, q2, q1, so the side at c0 ends in corner 3 and the side at c1 in
            // corner 2.
            const int freeCorner = k == 0 ? 3 : 2;
            const int farCorner = k == 0 ? 2 : 3;
            if (!nearby[k].exactTouch)
                f.CalcIntersectionOfTwoLines(side, quad[freeCorner], -1, -1, 0.0f);
            if (both) {
                f.CalcIntersectionOfTwoLines(all[static_cast<std::size_t>(nearby[1 - k].lineId)], quad[farCorner], -1,
                                             -1, 0.0f);
            } else {
                // The side through the free corner, carried across by the main line's length.
                const float step = static_cast<float>(static_cast<int>(len0 + 0.5f)) * (k == 0 ? 1.0f : -1.0f);
                const float ux = static_cast<float>(main.endPoint.x - main.startPoint.x) / len0;
                const float uy = static_cast<float>(main.endPoint.y - main.startPoint.y) / len0;
                quad[farCorner] = VTPoint_<int>(quad[freeCorner].x + static_cast<int>(ux * step),
                                                quad[freeCorner].y + static_cast<int>(uy * step));
            }
            m_lineMarks[n.lineId] |= LINE_MARK_IN_QR;
            oppositeLength = f.GetRealLength();
            return true;
        }
    }
    return false;
}

// Looks beside each edge for the matching edge of the 7 module square. The search follows the left
// normal, so the winding of the corners decides which way it goes; IsQRPattern settles the winding
// first. Edges without a match report {-1, false}.
void KJQQRLineLocator::CalcOuterLayerPts(VT_LineSegmentEnhanced* edges, std::pair<int, bool>* outer,
                                         float* moduleSizes, bool middleLayer)
{
    // The order is swapped because edges 0 and 2 run along the main line, so the distance across
    // them is measured in modules of the sides.
    float step[2] = {moduleSizes[1], moduleSizes[0]};
    // The outer border is one module away from the 5 module square, but two from the core.
    if (!middleLayer) {
        step[0] *= 2;
        step[1] *= 2;
    }
    // Expected growth in length, 7/5 or 7/3. A core edge of 30 pixels should meet an outer one of
    // 70, and lengths between about 35 and 91 are accepted.
    const float factor = middleLayer ? 1.4f : 2.333f;
    const std::vector<VT_ContourLine>& all = Lines(m_contourImg);
    VTMatrix* binary = m_contourImg->GetBinImg();
    for (int k = 0; k < 4; ++k) {
        outer[k] = {-1, false};
        const VT_LineSegmentEnhanced& edge = edges[k];
        const float s = step[k % 2];
        VTPoint_<int> p;
        edge.CalcTranslatedPoint(LSTD_LEFT_NORMAL, MathUtils::round(s), p);
        if (!binary || !binary->isValidPoint(p.x, p.y))
            continue;
        const VTPoint_<int> c(p.x >> m_lineSpatialIndex->blockExp, p.y >> m_lineSpatialIndex->blockExp);
        const LinesInfoForSpatialIndex* cell = Cell(m_lineSpatialIndex, 0, c);
        if (!cell)
            continue;
        const float edgeLength = edge.GetRealLength();
        for (const LineInfoContainedInBlock& entry : cell->lines) {
            const VT_ContourLine& f = all[static_cast<std::size_t>(entry.lineId)];
            if (LineAngleDifference(f.CalcAngle(), edge.CalcAngle()) > 9)
                continue;
            const float length = f.GetRealLength();
            if (length <= 0.5f * factor * edgeLength || length >= 1.3f * factor * edgeLength)
                continue;
            const float gap = std::fabs(edge.CalcDistanceToPoint(f.endPoint));
            if (gap <= 0.4f * s || gap >= 1.5f * s)
                continue;
            if (!middleLayer) {
                VT_LineSegmentEnhanced across(edge.CalcMiddlePointCoord(), f.CalcMiddlePointCoord());
                float dark = 0.0f;
                LineWRatio(binary, across, dark, 3);
                if (dark < 0.2f)
                    continue;
            }
            outer[k] = {entry.lineId, true};
            m_lineMarks[entry.lineId] |= LINE_MARK_IN_QR;
            break;
        }
    }
}

// Reads the tones from a to b and returns 7, 5 or 3 for the modules the stretch spans, or -1 if no
// reading of at least minLayers fits. A 5 or 3 is returned only if the lengthened line reads as 7.
int KJQQRLineLocator::CalcQRLayerByScanLine(const VTPoint_<int>& a, const VTPoint_<int>& b, char minLayers)
{
    const VTMatrix* binary = m_contourImg->GetBinImg();
    if (!binary)
        return -1;
    std::vector<VTPoint_<int>> pixels;
    VT_LineSegmentEnhanced(a, b).Pixelate(pixels, VPM_SAMPLED_LINE, 1, -1);
    const int n = static_cast<int>(pixels.size());
    if (n <= 5)
        return -1;
    auto dark = [&](int i) {
        const VTPoint_<int>& p = pixels[static_cast<std::size_t>(i)];
        return binary->isValidPoint(p.x, p.y) && binary->GetMat().at<unsigned char>(p.y, p.x) == 255;
    };
    const int q = MathUtils::round(0.25f * static_cast<float>(n));

    // The 7 and 3 module readings begin on dark, the 5 module reading on light. If the line starts
    // dark, s7 stays 0 and s5 moves to the first light sample; if it starts light, it is the other
    // way round. The end bounds mirror this and are exclusive.
    int s7 = 0, s5 = 0;
    const bool startsDark = dark(0);
    for (int i = 1; i < n; ++i) {
        if (dark(i) == startsDark)
            continue;
        if (startsDark) {
            s5 = i;
        } else {
            // Limits the light margin to about a quarter of the line: with 40 samples q is 10, so
            // 11 leading light samples pass and 12 do not. At the far end the limit is 10.
            if (i > q + 1)
                return -1;
            s7 = i;
        }
        break;
    }
    int e7 = n, e5 = n;
    const bool endsDark = dark(n - 1);
    for (int i = n - 2; i >= 0; --i) {
        if (dark(i) == endsDark)
            continue;
        if (endsDark) {
            e5 = i + 1;
        } else {
            if (n - (i + 1) > q)
                return -1;
            e7 = i + 1;
        }
        break;
    }

    // Band bounds and expected darkness for 7, 5 and 3 bands.
    struct Band {
        float start, end;
        bool dark;
    };
    const float m7 = static_cast<float>(e7 - s7) / 7, m5 = static_cast<float>(e5 - s5) / 5;
    const float f7 = static_cast<float>(s7), g7 = static_cast<float>(e7);
    const float f5 = static_cast<float>(s5), g5 = static_cast<float>(e5);
    // Bands of 1, 1, 3, 1 and 1 modules: over samples 0 to 70 they meet at 10, 20, 50 and 60.
    const Band seven[5] = {{f7, f7 + m7, true},
                           {f7 + m7, f7 + 2 * m7, false},
                           {f7 + 2 * m7, g7 - 2 * m7, true},
                           {g7 - 2 * m7, g7 - m7, false},
                           {g7 - m7, g7, true}};
    const Band five[3] = {{f5, f5 + m5, false}, {f5 + m5, g5 - m5, true}, {g5 - m5, g5, false}};
    const Band three[1] = {{f7, g7, true}};

    // Below 10 samples the 7 module reading is not tried, so a call with minLayers 7 then returns
    // -1.
    int layers = n >= 10 ? 7 : 5;
    for (;;) {
        if (layers < minLayers)
            return -1;
        const Band* bands = layers == 7 ? seven : (layers == 5 ? five : three);
        // Readings of 7, 5 and 3 modules have 5, 3 and 1 bands, since the middle band is three
        // modules wide.
        const int count = layers - 2;
        int score = 0;
        for (int k = 0; k < count; ++k) {
            const Band& band = bands[k];
            const int from = std::max(0, MathUtils::round(band.start));
            const int to = std::min(n, MathUtils::round(band.end));
            int matching = 0;
            for (int i = from; i < to; ++i)
                if (dark(i) == band.dark)
                    ++matching;
            const float span = band.end - band.start;
            // A band with less than about half its samples in the expected tone ends the tally;
            // the points gathered so far still face the threshold below.
            if (span <= 0 || 2 * matching < static_cast<int>(span))
                break;
            score += MathUtils::round(100.0f * static_cast<float>(matching) / span);
        }
        // The average must reach 75 per band, which means 375 points for the five bands of a 7
        // module reading.
        if (score >= 75 * (layers - 2))
            break;
        layers -= 2;
        if (layers < 3)
            return -1;
    }
    if (layers == 7)
        return 7;
    VT_LineSegmentEnhanced longer(a, b);
    // Makes room for the rest of the pattern: a 30 pixel core gains about 50 at each end and
    // becomes 130. The 70 pixel pattern then leaves 30 on either side, within the quarter allowed
    // for the margin.
    const float grow = (layers == 3 ? 1.67f : 0.4f) * longer.GetRealLength();
    longer.StretchLength(LSPA_START_POINT, grow, LSLTM_PIXELS);
    longer.StretchLength(LSPA_END_POINT, grow, LSLTM_PIXELS);
    if (!binary->isValidPoint(longer.startPoint.x, longer.startPoint.y) ||
        !binary->isValidPoint(longer.endPoint.x, longer.endPoint.y))
        return -1;
    // With minLayers 7 the inner call can only return 7 or -1, so the recursion ends after one
    // level.
    return CalcQRLayerByScanLine(longer.startPoint, longer.endPoint, 7) != -1 ? layers : -1;
}

// Tests one main line with its two side lines and appends a pattern on success. Nothing is
// appended on failure, though line marks already set by the helpers stay.
bool KJQQRLineLocator::IsQRPattern(NearbyLinePropety* nearby, std::vector<AssemblingQRPatternInfo>& patterns,
                                   int& lineIndex)
{
    const std::vector<VT_ContourLine>& all = Lines(m_contourImg);
    const int count = static_cast<int>(all.size());
    if (lineIndex < 0 || lineIndex >= count || nearby[0].lineId < 0 || nearby[0].lineId >= count ||
        nearby[1].lineId < 0 || nearby[1].lineId >= count)
        return false;
    const VT_ContourLine& l0 = all[static_cast<std::size_t>(lineIndex)];
    const VT_ContourLine& l1 = all[static_cast<std::size_t>(nearby[0].lineId)];
    const VT_ContourLine& l2 = all[static_cast<std::size_t>(nearby[1].lineId)];
    const float len0 = l0.GetRealLength(), len1 = l1.GetRealLength(), len2 = l2.GetRealLength();
    const int width = m_contourImg->GetBinImgWidth(), height = m_contourImg->GetBinImgHeight();
    const VTMatrix* binary = m_contourImg->GetBinImg();
    if (!binary)
        return false;
    const float limit = 0.33f * static_cast<float>(std::min(width, height));
    // The floor of 3 pixels also keeps the length ratios and the module sizes below away from
    // zero.
    if (len0 < 3 || len0 > limit || len1 < 3 || len1 > limit || len2 < 3 || len2 > limit ||
        std::max(len1, len2) / std::min(len1, len2) > 1.2f)
        return false;

    const VTPoint_<int>& q1 = nearby[0].startTouches ? l1.endPoint : l1.startPoint;
    const VTPoint_<int>& q2 = nearby[1].startTouches ? l2.endPoint : l2.startPoint;
    // Both free ends must lie on the same side of the main line, or the three lines form a Z
    // instead of a U.
    if (l0.CalcPointPositionStatus(q1, 0) != l0.CalcPointPositionStatus(q2, 0))
        return false;
    if (LineAngleDifference(l1.CalcAngle(), l2.CalcAngle()) > 9)
        return false;
    const int a1 = qrgeometry::Mod(l1.CalcAngle(), 180), a2 = qrgeometry::Mod(l2.CalcAngle(), 180);
    // Mean of two undirected angles: 178 and 2 differ by 176, so half a turn is added and the
    // result is 0, where a plain mean would give 90.
    const int angleB = std::abs(a1 - a2) > 90 ? qrgeometry::Mod((a1 + a2 + 180) / 2, 180) : (a1 + a2) / 2;
    const int angleA = qrgeometry::Mod(l0.CalcAngle(), 180);
    const std::uint8_t grade = std::fabs(len1 - len0) < std::fabs(len2 - len0) ? nearby[0].perpendicularGrade
                                                                                 : nearby[1].perpendicularGrade;

    AssemblingQRPatternInfo p;
    VTPoint_<int>* v = p.vertices;  // c0, c1, q2, q1
    v[0] = l0.startPoint;
    v[1] = l0.endPoint;
    if (!nearby[0].exactTouch)
        l0.CalcIntersectionOfTwoLines(l1, v[0], -1, -1, 0.0f);
    if (!nearby[1].exactTouch)
        l0.CalcIntersectionOfTwoLines(l2, v[1], -1, -1, 0.0f);
    v[2] = q2;
    v[3] = q1;
    const float far = qrgeometry::Distance(q2, q1);
    if (far < 3 || far > limit || std::max(far, len0) / std::min(far, len0) >= 1.5f ||
        !binary->isValidPoint(q1.x, q1.y) || !binary->isValidPoint(q2.x, q2.y))
        return false;

    // Assumes for now that the quad is the full 7 module square; the layer choice below corrects
    // this. A main line of 70 with sides of 68 and 72 gives 10 and 10.
    float ms[2] = {len0 / 7, (len1 + len2) / 14};
    VTPoint_<int> work[4] = {v[0], v[1], v[2], v[3]};
    if (Cross(work[0], work[1], work[2]) < 1)
        std::swap(work[0], work[2]);
    std::vector<std::pair<int, int>> inside;
    int longOnes = StatisticQRPatternInsideLines(inside, work, nearby, ms, lineIndex, angleA, angleB);
    if (longOnes >= 11 || lineIndex < 0)
        return false;

    const VTPoint_<int> centre(static_cast<int>(static_cast<float>(v[0].x + v[1].x + v[2].x + v[3].x) / 4 + 0.5f),
                               static_cast<int>(static_cast<float>(v[0].y + v[1].y + v[2].y + v[3].y) / 4 + 0.5f));
    if (!binary->isValidPoint(centre.x, centre.y))
        return false;
    int layer = -1;
    // With one line per side and the three known lines skipped, the core holds 1 long line (its
    // fourth side), the 5 module square 5 and the full square 9. Status 3 admits only the core
    // (layer 2) or the full square (layer 0), any other status only the 5 module square (layer 1).
    // Counts outside the ranges, such as 3 with status 3, are rejected.
    if (l0.CalcPointPositionStatus(centre, 0) == 3) {
        if (longOnes <= 1) {
            layer = 2;
            // The factor is 7/3, and 1.4 below is 7/5: a core side of 30 gave 30/7 and now gives
            // 10 per module.
            ms[0] *= 2.333f;
            ms[1] *= 2.333f;
        } else if (longOnes >= 6) {
            layer = 0;
        }
    } else if (longOnes >= 3 && longOnes <= 8) {
        layer = 1;
        ms[0] *= 1.4f;
        ms[1] *= 1.4f;
    }
    if (layer < 0)
        return false;
    const float f = std::max(ms[0], ms[1]);
    const int reach = static_cast<int>(f);
    if (!binary->isValidPoint(centre.x - reach, centre.y - reach) ||
        !binary->isValidPoint(centre.x + reach, centre.y + reach))
        return false;

    VTPoint_<int> core[4] = {v[0], v[1], v[2], v[3]};
    if (layer != 2) {
        // Shares of the diagonal that bound the core, drawn in a little to stay off its border:
        // 2.3 to 4.7 of 7 modules where the core spans 2 to 5, and 1.2 to 3.8 of 5 where it spans
        // 1 to 4.
        const float near = layer == 1 ? 1.2f / 5 : 0.143f * 2.3f;
        const float farther = layer == 1 ? 3.8f / 5 : 0.143f * 4.7f;
        core[0] = Along(v[0], v[2], near);
        core[1] = Along(v[1], v[3], near);
        core[2] = Along(v[0], v[2], farther);
        core[3] = Along(v[1], v[3], farther);
    }
    if (CalcBlackRatioInQuad(core) > 0.15f)
        return false;

    float opposite = -1.0f;
    // Finding no closing line is acceptable, and the far corners then remain the free ends; only
    // an abort leaves here.
    if (!AccurateQRPatternPts(v, lineIndex, nearby, opposite) && lineIndex < 0)
        return false;
    // Swapping both pairs reverses the winding yet keeps edge 0 on the main line, which the
    // indexing by k % 2 relies on.
    if (Cross(v[0], v[1], v[2]) < 1) {
        std::swap(v[0], v[1]);
        std::swap(v[2], v[3]);
    }
    float maxLength[2] = {std::max(len0, opposite), std::max(len1, len2)};

    if (layer != 0) {
        VT_LineSegmentEnhanced edges[4];
        for (int k = 0; k < 4; ++k)
            edges[k] = VT_LineSegmentEnhanced(v[k], v[(k + 1) % 4]);
        std::pair<int, bool> outer[4];
        CalcOuterLayerPts(edges, outer, ms, layer == 1);
        // Diagonal of one module from the 5 module square, or of two from the core: with f = 10 a
        // corner moves 14 or 28 pixels.
        const int push = MathUtils::round(std::sqrt((layer == 1 ? 2.0f : 8.0f) * f * f));
        for (int k = 0; k < 4; ++k) {
            const std::pair<int, bool>& here = outer[k];
            // Corner k joins edge k and the edge before it, so it needs outer lines for both to be
            // placed at their crossing. Otherwise it is pushed away from the centre.
            const std::pair<int, bool>& before = outer[(k + 3) % 4];
            if (here.second && before.second) {
                const VT_ContourLine& line = all[static_cast<std::size_t>(here.first)];
                maxLength[k % 2] = std::max(maxLength[k % 2], line.GetRealLength());
                line.CalcIntersectionOfTwoLines(all[static_cast<std::size_t>(before.first)], v[k], -1, -1, 0.0f);
            } else {
                const float dx = static_cast<float>(v[k].x - centre.x), dy = static_cast<float>(v[k].y - centre.y);
                const float d = std::sqrt(dx * dx + dy * dy);
                if (d > 0)
                    v[k] = VTPoint_<int>(v[k].x + MathUtils::round(dx / d * static_cast<float>(push)),
                                         v[k].y + MathUtils::round(dy / d * static_cast<float>(push)));
            }
        }
        inside.clear();
        // Counted again because the grown quad takes in more lines and ms now holds the corrected
        // module sizes.
        longOnes = StatisticQRPatternInsideLines(inside, v, nearby, ms, lineIndex, angleA, angleB);
        if (longOnes < 4 || longOnes > 10 || lineIndex < 0)
            return false;
        maxLength[0] = std::max({maxLength[0], qrgeometry::Distance(v[0], v[1]), qrgeometry::Distance(v[2], v[3])});
        maxLength[1] = std::max({maxLength[1], qrgeometry::Distance(v[0], v[3]), qrgeometry::Distance(v[2], v[1])});
    }

    // Census of the inside lines: the two sides of each direction, on either
    // side of the centre, and the lines that fit no side.
    const float loA = 1.6f * ms[0], hiA = 1.1f * maxLength[0];
    const float loB = 1.6f * ms[1], hiB = 1.1f * maxLength[1];
    const float lo = std::max(loA, loB), hi = std::max(hiA, hiB);
    Bin bins[4];
    int parallel = 0, crossing = 0, tooLong = 0, shortOnes = 0, medium = 0;
    int refA = 0, refB = 0;
    bool hasRefA = false, hasRefB = false;
    int examined = 0;
    // The first line of a direction sets the reference and goes into bin first; later ones in the
    // opposite half go into first + 1.
    auto sideBin = [&](const VT_LineSegmentEnhanced& line, bool& hasRef, int& ref, int first) {
        if (!hasRef) {
            hasRef = true;
            ref = VT_LineSegmentEnhanced(centre, line.CalcMiddlePointCoord()).CalcAngle();
            return first;
        }
        return IsCenterPtSameSideOfIterLine(centre, line, ref) ? first : first + 1;
    };
    for (const std::pair<int, int>& entry : inside) {
        if (PollTimeout(m_contourImg, examined)) {
            lineIndex = -1;
            return false;
        }
        const VT_ContourLine& line = all[static_cast<std::size_t>(entry.first)];
        const float length = line.GetRealLength();
        if (entry.second == 0 && length > loA && length <= hiA) {
            bins[sideBin(line, hasRefA, refA, 0)].Add(length);
            ++parallel;
        } else if (entry.second == 1 && length > loB && length <= hiB) {
            bins[sideBin(line, hasRefB, refB, 2)].Add(length);
            ++crossing;
        } else if (length > hi) {
            ++tooLong;
        } else if (length <= lo) {
            ++shortOnes;
        } else {
            ++medium;
        }
    }
    // The three defining lines were skipped during collection, so they join the bins here without
    // changing parallel or crossing. The second side is put opposite the first without a test of
    // its own.
    bins[hasRefA && !IsCenterPtSameSideOfIterLine(centre, l0, refA) ? 1 : 0].Add(len0);
    const int l1Bin = hasRefB && !IsCenterPtSameSideOfIterLine(centre, l1, refB) ? 3 : 2;
    bins[l1Bin].Add(len1);
    bins[l1Bin == 2 ? 3 : 2].Add(len2);
    // Each direction needs lines on both sides of the centre. If no parallel line was found, the
    // main line fills bin 0 alone and the quad fails here.
    if (std::any_of(std::begin(bins), std::end(bins), [](const Bin& b) { return b.count == 0; }))
        return false;
    // An ideal pattern has 5 parallel lines besides the main one and 4 crossing ones besides the
    // sides, giving 50 + 50. Two medium lines reduce that to 70, which then depends on the scan
    // below.
    const int score = CountScore(parallel) + CountScore(crossing) - (shortOnes > 9 ? 25 : 0) - 25 * tooLong -
                      15 * medium;
    if (score <= 59)
        return false;
    // Scores from 60 to 70 need at least one of two scans, each between the middles of opposite
    // edges, to read as 7 modules.
    if (score < 71 &&
        CalcQRLayerByScanLine(Clamped(qrgeometry::Middle(v[2], v[3]), width, height),
                              Clamped(qrgeometry::Middle(v[0], v[1]), width, height), 7) == -1 &&
        CalcQRLayerByScanLine(Clamped(qrgeometry::Middle(v[0], v[3]), width, height),
                              Clamped(qrgeometry::Middle(v[1], v[2]), width, height), 7) == -1)
        return false;

    p.centre = centre;
    p.moduleSize = (ms[0] + ms[1]) / 2;
    // With fewer than 8 lines, uneven opposite sides lower the confidence: longest lines of 40 and
    // 32 cost 25, and the result stops at 0.
    if (parallel + crossing < 8) {
        const int drop = std::max(Asymmetry(bins[0], bins[1]), Asymmetry(bins[2], bins[3]));
        p.confidence = static_cast<std::uint8_t>(std::max(0, static_cast<int>(p.confidence) - drop));
    }
    p.blockScore = score;
    // The field carries the perpendicular grade of the side whose length is nearer to the main
    // line's.
    p.lengthClass = static_cast<std::int8_t>(grade);
    p.area = qrgeometry::QuadArea(p.vertices);
    // Runs before push_back, so an abort here leaves patterns unchanged.
    if (!MarkLinesTypeInCodeArea(p.vertices, LINE_MARK_IN_QR, false)) {
        lineIndex = -1;
        return false;
    }
    CaclAssemblingQRPatternInfo(p);
    patterns.push_back(p);
    if (p.patternType != 2) {
        VTRef<VTSpatialIndexOfPolygons>& index = m_contourImg->GetSpatialIndexOfPolygons();
        // The id is the position push_back has just filled, so the order of the two steps matters.
        if (index)
            index->AddPolygonId(p.centre, static_cast<int>(patterns.size()) - 1);
    }
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
