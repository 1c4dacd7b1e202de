/*
 * Scores how well points fit a line, pairs the opposite edges of bars, marks the contour lines of
 * a zone and measures the share of 0 pixels in a quadrilateral. Marking turns the zone into cells
 * of the line index and writes to the caller's mark array, indexed by line id, so later calls see
 * what earlier ones settled. Pairing needs no object: it sorts and annotates the position list in
 * place. The class frees neither the index nor the mark array.
 */
#include "localization/KJQLineSegsLocatorBase.h"

#include <algorithm>
#include <cmath>

#include "localization/LineSegsCommon.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {
namespace kjq {

using namespace linesegs;

// A point is worth up to 100 / n, falling linearly to nothing at the tolerance. Four points at
// distances 0, 1, 1 and 3 with tolerance 2 score 25 + 12.5 + 12.5 + 0 = 50.
float CalFitLineScore(const VT_LineSegmentEnhanced& line, const std::vector<VTPoint_<int>>& points, float tolerance)
{
    if (points.empty() || tolerance <= 0)
        return 0.0f;
    const float share = 100.0f / static_cast<float>(points.size());
    float score = 0.0f;
    for (const VTPoint_<int>& p : points) {
        const float d = std::fabs(line.CalcDistanceToPoint(p));
        if (d < tolerance)
            score += (tolerance - d) / tolerance * share;
    }
    return score;
}

KJQLineSegsLocatorBase::KJQLineSegsLocatorBase(VTContourImg* image, unsigned char* lineMarks, std::uint64_t formats)
    : KJQBarcodeZoneLocatorBase(image), m_formats(formats), m_lineMarks(lineMarks)
{
    // Without an image the index stays null, and MarkLinesTypeInCodeArea then has nothing to do.
    if (image)
        m_lineSpatialIndex = LineIndex(image);
}

KJQLineSegsLocatorBase::~KJQLineSegsLocatorBase() = default;

// The return value is no count of pairs: it is the list size up to five entries, which stay
// unsorted and unpaired, and the size minus one above that. The pairs are in the paired and
// pairWidth fields.
int KJQLineSegsLocatorBase::GetPairedRelationForAssembledContourLine(VTContourImg* image,
                                                                     std::vector<IdAndDistanceAndDirection>& positions)
{
    const int n = static_cast<int>(positions.size());
    if (n <= 5)
        return n;
    std::sort(positions.begin(), positions.end(), CmpByIdAndDistanceAndDirection);
    const std::vector<VT_ContourLine>& lines = Lines(image);
    const VTMatrix* binary = image->GetBinImg();
    std::vector<VTPoint_<int>> pixels;
    for (int i = 0; i + 1 < n; ++i) {
        IdAndDistanceAndDirection& a = positions[static_cast<std::size_t>(i)];
        IdAndDistanceAndDirection& b = positions[static_cast<std::size_t>(i + 1)];
        // The two edges of a bar run in opposite directions. Skipping a paired entry keeps the
        // second edge of one bar from becoming the first edge of the next.
        if (a.paired || a.sameDirection == b.sameDirection)
            continue;
        const VT_ContourLine& first = lines[static_cast<std::size_t>(a.id)];
        const VT_ContourLine& second = lines[static_cast<std::size_t>(b.id)];
        const float la = first.GetRealLength(), lb = second.GetRealLength();
        if (la > 1.2f * lb || la < 0.8f * lb)
            continue;
        // With opposite directions the start of one line faces the end of the other, so the joins
        // cross at the middle and at both ends.
        VT_LineSegmentEnhanced joins[3] = {
            VT_LineSegmentEnhanced(first.CalcMiddlePointCoord(), second.CalcMiddlePointCoord()),
            VT_LineSegmentEnhanced(first.startPoint, second.endPoint),
            VT_LineSegmentEnhanced(first.endPoint, second.startPoint)};
        std::stable_sort(std::begin(joins), std::end(joins),
                         [](const VT_LineSegmentEnhanced& x, const VT_LineSegmentEnhanced& y) {
                             return x.GetRealLength() > y.GetRealLength();
                         });
        for (const VT_LineSegmentEnhanced& join : joins) {
            pixels.clear();
            join.Pixelate(pixels, VPM_SAMPLED_LINE, 1, -1);
            // Of 20 samples the limit is 3.34, so three 0 pixels pass and the fourth fails this
            // join; one passing join is enough for a pair.
            const float limit = 0.167f * static_cast<float>(pixels.size());
            int light = 0;
            bool failed = false;
            for (const VTPoint_<int>& p : pixels) {
                if (binary && binary->isValidPoint(p.x, p.y) && binary->GetMat().at<unsigned char>(p.y, p.x) == 0 &&
                    static_cast<float>(++light) > limit) {
                    failed = true;
                    break;
                }
            }
            if (failed)
                continue;
            a.paired = b.paired = true;
            a.pairWidth = b.pairWidth = std::fabs(first.CalcDistanceToPoint(join.endPoint));
            break;
        }
    }
    return n - 1;
}

bool KJQLineSegsLocatorBase::MarkLinesTypeInCodeArea(const VTPoint_<int>* corners, unsigned char mark, bool alsoFlag)
{
    // Nothing to mark counts as success, since false stands for a time-out. Marks set before a
    // time-out stay.
    if (!m_contourImg || !m_lineSpatialIndex || !m_lineMarks)
        return true;
    VTPoint_<int> quad[4] = {corners[0], corners[1], corners[2], corners[3]};
    std::vector<VTPoint_<int>> cells;
    VT_Quad(quad).GetAllPixels(cells, VPM_CONNECTED_LINE, m_lineSpatialIndex->blockExp,
                               m_contourImg->GetBinImgWidth(), m_contourImg->GetBinImgHeight());
    const bool linear = mark == LINE_MARK_IN_LINEAR;
    VTPoint_<int> grown[4];
    // The margin is a quarter of the shorter mean side: sides of 40 and 200 give 10. The cells
    // were taken before the growth, so it only admits lines listed in the zone's own cells whose
    // middle lies slightly outside.
    if (linear) {
        if (!IsPointsClockWise(quad))
            std::swap(quad[1], quad[3]);
        VT_Quad q(quad);
        const float across = (q.GetEdge(1).GetRealLength() + q.GetEdge(3).GetRealLength()) / 2;
        const float along = (q.GetEdge(0).GetRealLength() + q.GetEdge(2).GetRealLength()) / 2;
        q.ExpandQuad(MathUtils::round(0.25f * std::min(across, along)));
        q.GetVertices(grown, 4);
    }
    const std::vector<VT_ContourLine>& lines = Lines(m_contourImg);
    int examined = 0;
    for (const VTPoint_<int>& c : cells) {
        const LinesInfoForSpatialIndex* cell = Cell(m_lineSpatialIndex, 0, c);
        if (!cell)
            continue;
        for (const LineInfoContainedInBlock& entry : cell->lines) {
            if (PollTimeout(m_contourImg, examined))
                return false;
            unsigned char& m = m_lineMarks[entry.lineId];
            if (m > 15)
                continue;
            if (linear && !IsInsideFourPoints(lines[static_cast<std::size_t>(entry.lineId)].CalcMiddlePointCoord(), grown))
                continue;
            // Bit 0 keeps IsLineSettled false. For a linear zone a mark of 0x02 becomes 0x23 with
            // the flag, open to retyping, and 0x22 without it.
            if (alsoFlag)
                m |= LINE_MARK_ALSO;
            m |= mark;
        }
    }
    return true;
}

float KJQLineSegsLocatorBase::CalcBlackRatioInQuad(const VTPoint_<int>* corners)
{
    const VTMatrix* binary = m_contourImg ? m_contourImg->GetBinImg() : nullptr;
    if (!binary)
        return 0.0f;
    std::vector<VTPoint_<int>> pixels;
    VT_Quad(corners).GetAllPixels(pixels, VPM_CONNECTED_LINE, 0, binary->cols(), binary->rows());
    int inside = 0, light = 0;
    for (const VTPoint_<int>& p : pixels) {
        // Pixels outside the image count in neither number, so a zone cut by the border is judged
        // by the part within it.
        if (!binary->isValidPoint(p.x, p.y))
            continue;
        ++inside;
        if (binary->GetMat().at<unsigned char>(p.y, p.x) == 0)
            ++light;
    }
    return inside > 0 ? static_cast<float>(light) / static_cast<float>(inside) : 0.0f;
}

}  // namespace kjq
}  // namespace veltrosan
