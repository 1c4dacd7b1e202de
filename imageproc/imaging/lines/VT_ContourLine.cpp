/*
 * Treats a stretch of a traced contour as a straight segment and decides whether the contour
 * between its ends stays close to that segment. InitContourStrLine sets the ends, indices and
 * contour length that the tests rely on. IsStraightLine and IsApproximateStrLine compare contour
 * length with segment length first and leave what that does not settle to IsAliasingStrLine, which
 * samples the contour and collects signed distances in a DeviationAccumulator. That test writes
 * its statistics back into the line, so asking about straightness can change the object.
 */
#include "falvex/VT_ContourLine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <utility>

namespace veltrosan {

namespace {

// Angle of the direction from a to b, folded into -179..180.
int SignedAngle(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    const int angle = VT_LineSegmentEnhanced::DirectionAngle(a, b) % 360;
    return angle > 180 ? angle - 360 : angle;
}

int FoldedDifference(int x, int y)
{
    // The short way round matters near the fold: 170 and -170 are 340 apart by subtraction, but
    // only 20 in direction.
    const int d = std::abs(x - y);
    return d > 180 ? 360 - d : d;
}

unsigned char ToStat(float v)
{
    const int r = MathUtils::round(v);
    // The clamp comes before the narrowing cast; without it 300 would wrap to 44 instead of
    // stopping at 255.
    return static_cast<unsigned char>(std::min(255, std::max(0, r)));
}

// Scaled deviation tolerance of the aliasing test: 1 -> 3, 2 -> 5, 3 and 4 -> 6.
int ScaleTolerance(int tol)
{
    if (tol >= 1 && tol <= 4)
        return static_cast<int>((3.5f - 0.5f * static_cast<float>(tol)) * static_cast<float>(tol));
    // Values outside 1..4 pass unchanged, so a negative tolerance still reaches IsAliasingStrLine
    // as the request to derive one from the length.
    return tol;
}

}  // namespace

void VT_ContourLine::DeviationAccumulator::Add(float d, int index, int contourId)
{
    if (d >= 0) {
        ++positiveCount;
        positiveSum += d;
        if (positiveCount == 1 || d > maxPositive) {
            maxPositive = d;
            maxPositiveIndex = index;
            maxPositiveContour = contourId;
        }
        if (d > 1)
            ++farPositive;
    } else {
        ++negativeCount;
        negativeSum += d;
        if (negativeCount == 1 || d < minNegative) {
            minNegative = d;
            minNegativeIndex = index;
            minNegativeContour = contourId;
        }
        if (d < -1)
            ++farNegative;
    }
}

// Stores mean and maximum of the positive side, then the same of the negative side as magnitudes.
// A side without points gives zeros.
void VT_ContourLine::DeviationAccumulator::Store(VT_ContourLine& line, bool withFarthest) const
{
    unsigned char stats[4] = {0, 0, 0, 0};
    if (positiveCount > 0) {
        stats[0] = ToStat(positiveSum / static_cast<float>(positiveCount));
        stats[1] = ToStat(maxPositive);
    }
    if (negativeCount > 0) {
        stats[2] = ToStat(-negativeSum / static_cast<float>(negativeCount));
        stats[3] = ToStat(-minNegative);
    }
    line.SetDeviationStats(stats);
    if (withFarthest) {
        line.SetFarthestPositive(positiveCount > 0 ? maxPositiveIndex : 0, positiveCount > 0 ? maxPositiveContour : 0);
        line.SetFarthestNegative(negativeCount > 0 ? minNegativeIndex : 0, negativeCount > 0 ? minNegativeContour : 0);
    }
}

// Vectors of lines move them as they grow instead of copying every piece list.
static_assert(std::is_nothrow_move_constructible<VT_ContourLine>::value, "contour lines move");

// The base part is copied and the piece list is moved out of other. A member added to the class
// must be added here by hand, or a moved line loses it.
VT_ContourLine::VT_ContourLine(VT_ContourLine&& other) noexcept
    : VT_LineSegmentEnhanced(other),
      m_farPosIndex(other.m_farPosIndex),
      m_farPosContour(other.m_farPosContour),
      m_farNegIndex(other.m_farNegIndex),
      m_farNegContour(other.m_farNegContour),
      m_pieces(std::move(other.m_pieces)),
      m_startIndex(other.m_startIndex),
      m_endIndex(other.m_endIndex),
      m_contourPixLength(other.m_contourPixLength),
      m_startContourId(other.m_startContourId),
      m_endContourId(other.m_endContourId),
      m_startOutDir(other.m_startOutDir),
      m_endOutDir(other.m_endOutDir),
      m_edgePtDir(other.m_edgePtDir)
{
    std::copy(other.m_deviation, other.m_deviation + 4, m_deviation);
}

VT_ContourLine::VT_ContourLine(const VTPoint_<int>& start, const VTPoint_<int>& end, int startIndex, int endIndex,
                               int contourSize)
{
    InitContourStrLine(start, end, startIndex, endIndex, contourSize);
}

void VT_ContourLine::InitContourStrLine(const VTPoint_<int>& start, const VTPoint_<int>& end, int startIndex,
                                        int endIndex, int contourSize)
{
    SetVertices(start, end);
    m_startIndex = startIndex;
    m_endIndex = endIndex;
    m_startOutDir = -1;
    m_endOutDir = 1;
    std::fill(m_deviation, m_deviation + 4, 0);
    // Both ends count. A negative value means that the stretch runs past the contour's last point:
    // with 100 points, start 90 and end 10 give -79, then 21.
    m_contourPixLength = endIndex - startIndex + 1;
    if (m_contourPixLength < 0)
        m_contourPixLength += contourSize;
}

void VT_ContourLine::SwapVertices()
{
    std::swap(startPoint, endPoint);
    std::swap(m_startIndex, m_endIndex);
    std::swap(m_startContourId, m_endContourId);
    std::swap(m_startOutDir, m_endOutDir);
    Init();
}

// Takes index, contour id and out direction from one end of each source; a nonzero flag picks its
// end, zero its start. Points, pixel length and deviations are not touched here.
void VT_ContourLine::MergeFrom(const VT_ContourLine* first, int firstEnd, const VT_ContourLine* second,
                               int secondEnd)
{
    // Read both sources before writing: either may be this line.
    const int startIndex = firstEnd ? first->m_endIndex : first->m_startIndex;
    const int startId = firstEnd ? first->m_endContourId : first->m_startContourId;
    const int startDir = firstEnd ? first->m_endOutDir : first->m_startOutDir;
    const int endIndex = secondEnd ? second->m_endIndex : second->m_startIndex;
    const int endId = secondEnd ? second->m_endContourId : second->m_startContourId;
    const int endDir = secondEnd ? second->m_endOutDir : second->m_startOutDir;
    m_startIndex = startIndex;
    m_startContourId = startId;
    m_startOutDir = startDir;
    m_endIndex = endIndex;
    m_endContourId = endId;
    m_endOutDir = endDir;
}

int VT_ContourLine::GetStartEndIndexsOfContour(VT_LS_Point_Alignment which) const
{
    if (which == LSPA_START_POINT)
        return m_startIndex;
    if (which == LSPA_END_POINT)
        return m_endIndex;
    return -1;
}

void VT_ContourLine::SetDeviationStats(const unsigned char* four)
{
    std::copy(four, four + 4, m_deviation);
}

int VT_ContourLine::SamplingStep(int count)
{
    // A count of 80 gives 10 and 400 gives 20. Below 8 the division gives 0, which would keep the
    // sampling loop from advancing, hence the minimum of 1.
    const int step = count > 160 ? 20 : count / 8;
    return std::max(1, step);
}

// Walks the contour between the two indices, both ends left out, and fails at the first sampled
// point that lies behind either end or too far from the segment. A failure by direction returns
// before the statistics are stored, so the line keeps its old ones; a failure by distance stores
// those gathered so far, the failing point included.
bool VT_ContourLine::IsAliasingStrLine(const std::vector<VTPoint_<int>>& contour, int tol, bool scaleTolerance,
                                       bool checkOneSided)
{
    const int n = static_cast<int>(contour.size());
    const int s = m_startIndex;
    int e = m_endIndex;
    if (e < s)
        e += n;
    const int step = SamplingStep(m_contourPixLength);
    const int pixelLength = GetPixelLength();
    if (scaleTolerance)
        tol = ScaleTolerance(tol);
    if (tol < 0) {
        // The derived tolerance runs from 0 to 3 pixels: length 20 gives 1, 40 gives 2, and 200
        // gives 12, cut to 3.
        tol = pixelLength / 16;
        if (pixelLength > 5 && tol < 1)
            tol = 1;
        if (tol > 2)
            tol = 3;
    }
    int forward = CalcAngle() % 360;
    if (forward > 180)
        forward -= 360;
    int backward = forward + 180;
    if (backward > 180)
        backward -= 360;

    DeviationAccumulator acc;
    bool result = true;
    for (int k = s + step; k < e && n > 0; k += step) {
        const VTPoint_<int>& q = contour[k >= n ? k - n : k];
        if (FoldedDifference(SignedAngle(startPoint, q), forward) > 90)
            return false;
        if (q == endPoint)
            return false;
        if (FoldedDifference(SignedAngle(endPoint, q), backward) > 90)
            return false;
        const float d = CalcDistanceToPoint(q);
        acc.Add(d, k >= n ? k - n : k, 0);
        // The distance is rounded first, so a tolerance of 3 accepts 3.4 and rejects 3.5.
        if (static_cast<int>(std::fabs(d) + 0.5f) > tol) {
            result = false;
            break;
        }
    }
    acc.Store(*this, false);
    // Deviations beyond one pixel on one side only point to a bow, so the other side must reach at
    // least 0.4. Extremes of -2 and 0.2 fail, while -2 and 0.5 pass.
    if (checkOneSided && result) {
        const float maxP = acc.positiveCount > 0 ? acc.maxPositive : 0.0f;
        const float maxN = acc.negativeCount > 0 ? -acc.minNegative : 0.0f;
        if (acc.farPositive == 0 && acc.farNegative > 0)
            result = maxP >= 0.4f;
        else if (acc.farNegative == 0 && acc.farPositive > 0 && maxP > 1 && maxN < 0.4f)
            result = false;
    }
    return result;
}

bool VT_ContourLine::IsStraightLine(const std::vector<VTPoint_<int>>& contour, int lenTol, int devTol,
                                    bool scaleTolerance, bool strictLength, bool checkOneSided)
{
    const int pixelLength = GetPixelLength();
    if (lenTol < 0) {
        // The share grows with length from 5 to 10 percent: length 200 allows 7 percent, which is
        // 14, and from 500 on it stays at 10.
        const double f = std::min(0.1, pixelLength / 10000.0 + 0.05);
        lenTol = static_cast<int>(static_cast<float>(f * pixelLength) + 0.5f);
    }
    if (!strictLength && scaleTolerance)
        devTol = ScaleTolerance(devTol);
    const int diff = std::abs(m_contourPixLength - pixelLength);
    if (diff > lenTol) {
        if (strictLength || diff > pixelLength)
            return false;
        // g becomes the signed distance from a diagonal: angles 50 and 140 both give 5. Near a
        // diagonal the lengths may differ by up to the whole segment length, elsewhere by half of
        // it. With length 100 and a difference of 60, angle 50 goes on to the point test, while
        // angle 10 gives -35 and fails.
        int g = CalcAngle() % 180;
        g -= g <= 90 ? 45 : 135;
        devTol = pixelLength / 16;
        if (pixelLength > 5 && devTol < 1)
            devTol = 1;
        if (std::abs(g) < 15) {
            devTol = std::min(devTol, 5);
        } else {
            if (diff > 0.5 * pixelLength)
                return false;
            devTol = std::min(devTol, 4);
        }
    }
    return IsAliasingStrLine(contour, devTol, true, checkOneSided);
}

// Clear cases are settled by length alone, without reading the contour or changing the statistics.
// For length 100 the default tolerance is 20: a difference up to 20 passes, one above 40 fails,
// and 21 to 40 is left to the sampled points.
bool VT_ContourLine::IsApproximateStrLine(const std::vector<VTPoint_<int>>& contour, int lenTol, int devTol,
                                          bool scaleTolerance)
{
    const int pixelLength = GetPixelLength();
    if (lenTol < 0)
        lenTol = static_cast<int>(0.2 * pixelLength);
    const int diff = std::abs(m_contourPixLength - pixelLength);
    if (diff <= lenTol)
        return true;
    if (diff > 2 * lenTol)
        return false;
    return IsAliasingStrLine(contour, devTol, scaleTolerance, true);
}

}  // namespace veltrosan
