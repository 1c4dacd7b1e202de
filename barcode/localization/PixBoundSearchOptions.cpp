/*
 * Holds optional stages of the boundary-line search that work on the detector's member state. One
 * stage looks for a nearly quiet line between the given line and a found one, and another swings a
 * line about one end and keeps the best-scoring position. The fallback ties them to the search
 * loop: it tries the quiet line, then a wider travel limit, then the first line found. Stages that
 * settle on a line pass it on through UpdateBoundLineResult, and the fallback reports through its
 * done flag whether the search is over.
 */
#include <algorithm>
#include <cmath>

#include "localization/PixBoundDetector.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

// Clears the state of the four sides and picks a step per side from the code size, kept within 2
// to 4. A size of 40 gives 40 / 16 = 2, 56 gives 3, and 64 or more gives 4. Even sides use
// m_sizeAcross, odd ones m_sizeAlong.
void PixBoundDetector::InitAdjustBoundBySmallStep()
{
    for (int k = 0; k < 4; ++k) {
        m_boundCounters[k] = 0;
        m_boundSmallSteps[k] = 4;
        m_boundResults[k] = BoundLineInfo();
        m_boundFlags[k] = false;
        m_boundTextureThresholds[k] = 0;
    }
    for (int k = 0; k < 4; ++k) {
        const int size = (k % 2 == 0) ? m_sizeAcross : m_sizeAlong;
        m_boundSmallSteps[k] = std::min(m_boundSmallSteps[k], std::max(2, size / 16));
    }
}

// On entry record holds the far line; on success its two end points are replaced by the quietest
// line found. Other fields of record keep their old values, so a caller that needs them must
// compute them again. On failure record is untouched.
bool PixBoundDetector::FindBestBoundLineBetweenTwoLine(const VT_LineSegmentEnhanced& given, BoundLineInfo& record,
                                                       bool darkMarks) const
{
    VT_LineSegmentEnhanced a(given.startPoint, record.first);
    VT_LineSegmentEnhanced b(given.endPoint, record.second);
    const float la = a.GetRealLength();
    const float lb = b.GetRealLength();
    // Both connectors are empty when the two lines coincide. A single empty connector is allowed
    // and takes its direction from the other one below.
    if (la == 0.0f && lb == 0.0f)
        return false;
    if (la > 2.0f * lb || lb > 2.0f * la) {
        VT_LineSegmentEnhanced& shorter = la < lb ? a : b;
        const VT_LineSegmentEnhanced& longer = la < lb ? b : a;
        // A connector of 3 px or less has too coarse a direction to extend, so it copies the
        // displacement of the longer one. Otherwise it is stretched to equal length: with 40 and
        // 10 px, the shorter gains 30.
        if (shorter.GetRealLength() <= 3.0f) {
            const VTPoint_<int> d(longer.endPoint.x - longer.startPoint.x, longer.endPoint.y - longer.startPoint.y);
            shorter.SetVertices(shorter.startPoint,
                                VTPoint_<int>(shorter.startPoint.x + d.x, shorter.startPoint.y + d.y));
        } else {
            shorter.StretchLength(LSPA_END_POINT, longer.GetRealLength() - shorter.GetRealLength(), LSLTM_PIXELS);
        }
    }
    // Starting 3 px behind the given line lets candidates on and just behind it take part.
    a.StretchLength(LSPA_START_POINT, 3.0f, LSLTM_PIXELS);
    b.StretchLength(LSPA_START_POINT, 3.0f, LSLTM_PIXELS);

    std::vector<VTPoint_<int>> pa;
    std::vector<VTPoint_<int>> pb;
    // The sampling argument grows with the length, so long connectors do not blow up the number of
    // pairs tried below: 43 px gives 4. The lower bound of 1 covers connectors under 5 px, which
    // would round to 0.
    a.Pixelate(pa, VPM_SAMPLED_LINE, std::max(1, MathUtils::round(a.GetRealLength() / 10.0f)), -1);
    b.Pixelate(pb, VPM_SAMPLED_LINE, std::max(1, MathUtils::round(b.GetRealLength() / 10.0f)), -1);
    // The quiet zone is background in the ordinary mode and 255 when dark
    // marks are searched.
    const unsigned char quiet = darkMarks ? 255 : 0;
    float best = -1.0f;
    VTPoint_<int> bestA;
    VTPoint_<int> bestB;
    for (const VTPoint_<int>& u : pa) {
        if (!m_image->isValidPoint(u.x, u.y))
            continue;
        for (const VTPoint_<int>& v : pb) {
            if (!m_image->isValidPoint(v.x, v.y))
                continue;
            const float f = CalcLineBlackWhiteRatio(m_image, VT_LineSegmentEnhanced(u, v), quiet, false, 1);
            if (f > best) {
                best = f;
                bestA = u;
                bestB = v;
                // No pair can beat a full ratio, so the first one found ends both loops; the outer
                // loop needs its own test for that.
                if (f >= 1.0f)
                    break;
            }
        }
        if (best >= 1.0f)
            break;
    }
    // best is still -1 when no sampled pair lies in the image, so that case fails here too.
    if (best <= 0.85f)
        return false;
    record.first = bestA;
    record.second = bestB;
    return true;
}

// Swings the line about one end and returns the best score; the line itself goes to the result
// record. fixedEnd 1 holds record.second, other values hold record.first. The unturned line is not
// scored here, so bestScore should carry its score if it is to compete.
float PixBoundDetector::SearchForBestBoundLineByRotation(const BoundLineInfo& record, int fixedEnd, float bestScore,
                                                         SearchDirection direction, int halfRange, float stepFactor,
                                                         int scoreWeight, int stepSize)
{
    const VT_LineSegmentEnhanced line(record.first, record.second);
    const float len = line.GetRealLength();
    // Without a given step size the step follows the length: 190 px gives (19 + 1) / 5 = 4, and 80
    // px gives 1.8, cut to 1.
    float base = stepSize >= 1 ? static_cast<float>(stepSize) : (0.1f * len + 1.0f) / 5.0f;
    const int baseStep = std::max(1, static_cast<int>(base));
    const int step = MathUtils::round(stepFactor * static_cast<float>(baseStep));
    // Stored before the trials, so the given line stands if none of them beats bestScore.
    UpdateBoundLineResult(record);

    const VTPoint_<int> fixed = fixedEnd == 1 ? record.second : record.first;
    const VTPoint_<int> moving = fixedEnd == 1 ? record.first : record.second;
    const bool alongY = direction == SD_UP || direction == SD_DOWN;
    m_rotationTrials = 0;
    // A small stepFactor can round the step to 0, and the loop below would then not advance.
    if (step < 1)
        return bestScore;
    for (int offset = -halfRange * step; offset <= halfRange * step; offset += step) {
        if (offset == 0)
            continue;
        VTPoint_<int> end = moving;
        if (alongY)
            end.y += offset;
        else
            end.x += offset;
        // An end outside the image is pulled back along the line to the border row or column,
        // which keeps the angle under trial.
        if (!m_image->isValidPoint(end.x, end.y)) {
            const VT_LineSegmentEnhanced ray(fixed, end);
            bool ok = false;
            if (alongY) {
                const int y = end.y < 0 ? 0 : m_height - 1;
                const float x = ray.CalcX(y, ok);
                if (!ok || x < 0.0f || x > m_width - 1)
                    continue;
                end = VTPoint_<int>(MathUtils::round(x), y);
            } else {
                const int x = end.x < 0 ? 0 : m_width - 1;
                const float y = ray.CalcY(x, ok);
                if (!ok || y < 0.0f || y > m_height - 1)
                    continue;
                end = VTPoint_<int>(x, MathUtils::round(y));
            }
            // Pulling back may cost at most 5% of the length, since a shorter line would not
            // compare fairly: an 80 px line must keep 76.
            if (VT_LineSegmentEnhanced(fixed, end).GetRealLength() < 0.95f * len)
                continue;
        }
        BoundLineInfo trial;
        trial.first = fixed;
        trial.second = end;
        LinePositionStatus status = LPS_ON_BOUNDARY;
        int tilt = 0;
        CalculateLineInfoRelatedToBoundary(trial, direction, true, status, tilt, 0, false);
        ++m_rotationTrials;
        // The trial starts at the fixed end, so its second half is the one that swings most, and
        // scoreWeight applies to that half. With weight 1, a line with full inward and empty
        // outward ratios scores 2.
        const float s = (trial.inward.secondHalfRatio - trial.outward.secondHalfRatio) * scoreWeight +
                        (trial.inward.firstHalfRatio - trial.outward.firstHalfRatio);
        if (s > bestScore) {
            bestScore = s;
            UpdateBoundLineResult(trial);
        }
    }
    return bestScore;
}

// Ends the search with a quiet line or the first line, or leaves done false after widening the
// limit so that the caller can search on.
void PixBoundDetector::FallBackToQuietLineOrFirstLine(bool& done)
{
    done = false;
    const float d = DistanceFromGivenLine();
    BoundLineInfo copy = m_current;
    if (d >= 3.0f && FindBestBoundLineBetweenTwoLine(m_givenLine, copy, m_darkMarks)) {
        LinePositionStatus status = LPS_ON_BOUNDARY;
        int tilt = 0;
        // Only the end points of copy have changed, so its ratios must be computed again before it
        // becomes the result.
        CalculateLineInfoRelatedToBoundary(copy, m_direction, m_countRuns, status, tilt, m_farDistance, m_darkMarks);
        UpdateBoundLineResult(copy);
        done = true;
        return;
    }
    // The limit doubles up to the maximum: with a maximum of 26.8, a limit of 8.9 becomes 17.9 and
    // then 26.8.
    if (m_curExtend < m_maxExtend) {
        m_curExtend = std::min(2.0f * m_curExtend, m_maxExtend);
        return;
    }
    // The status must go back together with the first line, and m_replaceByBest is cleared along
    // with them.
    UpdateBoundLineResult(m_first);
    m_replaceByBest = false;
    m_status = m_firstStatus;
    done = true;
}

}  // namespace kjq
}  // namespace veltrosan
