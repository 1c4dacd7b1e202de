/*
 * Moves a candidate line step by step from a given start until it lies along the edge of a
 * barcode, then stores that line with its probe measurements. SearchForBarcodeBoundLine sets up
 * the state and runs the loop. In a pass, CalLineBoundStatus classifies the line and CalcNextIter
 * turns the status into a side, a tilt, a hold or a stop. The step reverses on a change of side
 * and shrinks after a crossing, so the line closes in on the edge. The handlers talk to the loop
 * through members such as m_side, m_phase, m_tilt and m_holdNext, which belong to one search at a
 * time. SetSearchInputs picks the record that receives the result, so it has to run before the
 * search.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "api/KJQ_CodeArea.h"
#include "localization/PixBoundDetector.h"

namespace veltrosan {
namespace kjq {

namespace {

// The count is not reset within a search, so the fifth clamped pass ends it, even if the clamped
// passes were not consecutive.
constexpr int kMaxClampedIterations = 4;
constexpr int kMaxHeldIterations = 15;
constexpr int kDarkRunIterations = 11;
constexpr int kDarkRunTravel = 41;

// Zero counts as positive, so a step reduced to its sign is 1 or -1 and cannot stall the line.
int SignOf(int v)
{
    return v < 0 ? -1 : 1;
}

// Rounds halves up for values from zero, but the cast cuts toward zero below that: -0.7 becomes 0.
// The caller therefore also tests the unrounded value for being negative.
int RoundCoordinate(double v)
{
    return static_cast<int>(v + 0.5);
}

}  // namespace

PixBoundDetector::PixBoundDetector(const VTMatrix* image)
    : m_image(image), m_width(image ? image->GetMat().cols : 0), m_height(image ? image->GetMat().rows : 0)
{
}

// An index outside 0 to 3 is stored as -1, which sends results to m_best instead of one of the
// four per-bound records.
void PixBoundDetector::SetSearchInputs(const void* extra, KJQ_CodeArea* zone, float extendLimit, int mode,
                                       int boundIndex)
{
    m_extra = extra;
    m_zone = zone;
    m_extendLimit = extendLimit;
    m_mode = mode;
    m_boundIndex = boundIndex >= 0 && boundIndex <= 3 ? boundIndex : -1;
}

// Without a bound index the result shares m_best with the running best of the search, so a write
// to one is a write to the other.
BoundLineInfo& PixBoundDetector::ResultRecord()
{
    return m_boundIndex >= 0 ? m_boundResults[m_boundIndex] : m_best;
}

const BoundLineInfo& PixBoundDetector::GetResultRecord() const
{
    return m_boundIndex >= 0 ? m_boundResults[m_boundIndex] : m_best;
}

bool PixBoundDetector::IsMaxiCodeZone() const
{
    return m_zone && m_zone->formatContainer.locatedType == LBF_MAXICODE;
}

// Distance between the middle points of the given line and the line last probed. Both members are
// filled by the search, so the value has meaning once a pass has run.
float PixBoundDetector::DistanceFromGivenLine() const
{
    const VTPoint_<int>& a = m_givenLine.CalcMiddlePointCoord();
    const VTPoint_<int>& b = m_workLine.CalcMiddlePointCoord();
    return std::hypot(static_cast<float>(a.x - b.x), static_cast<float>(a.y - b.y));
}

void PixBoundDetector::UpdateBoundLineResult(const BoundLineInfo& record)
{
    if (m_result)
        m_result->SetVertices(record.first, record.second);
    // The argument is a reference and may be the destination record itself, so the value is copied
    // before the assignment.
    const BoundLineInfo copy = record;
    ResultRecord() = copy;
}

// Stores the line of the current pass, not the one with the highest score. With a bound index set,
// m_best can still replace it after the loop.
void PixBoundDetector::UseBestBdLineAsCurrentIterResult()
{
    UpdateBoundLineResult(m_current);
}

void PixBoundDetector::InitSearchBorderVariables()
{
    m_fineCount = 0;
    m_heldCount = 0;
    m_holdNext = false;
    m_crossed = false;
    m_side = SIDE_NONE;
    // Starting from inside means that a first reading of outside already counts as a change of
    // side and turns the step inward.
    m_prevSide = SIDE_INSIDE;
    m_phase = SIDE_NONE;
    m_prevPhase = SIDE_NONE;
    // A negative value marks that there is no earlier pass to compare with. Tests on the inward
    // difference require it to be at least 0.
    m_prevInwardDiff = -1.0f;
    m_prevTilt = 0;
    m_firstNonZeroTilt = 0;
    m_tilt = 0;
    m_rotationHint = -1;
    m_maxFine = 25;
    m_stepHistory.clear();
}

void PixBoundDetector::LimitMaxExtendDistance()
{
    m_maxExtend = 9999.0f;
    m_curExtend = 9999.0f;
}

bool PixBoundDetector::CheckWhetherExtendTooFar()
{
    return false;
}

void PixBoundDetector::HandleBoundLineThatExtendTooFar(bool& done)
{
    done = false;
}

// Chooses between the two classifiers. A 1D side is long above 20 modules, so with a module size
// of 3 it must exceed 60 pixels; with a negative module size or no zone the limit is 50 pixels.
// rotationHint is passed to the long-side classifier alone and otherwise keeps its value.
void PixBoundDetector::CalLineBoundStatus(BoundLineInfo& record, SearchDirection direction, bool countRuns,
                                          LinePositionStatus& status, int& tilt, int& rotationHint, int farDistance,
                                          bool darkMarks)
{
    bool longSide = false;
    if (m_oneDLongSide) {
        const float length = m_givenLine.GetRealLength();
        const float module = m_zone ? m_zone->moduleSize : -1.0f;
        longSide = (module < 0.0f && length > 50.0f) || (module > 0.0f && length > 20.0f * module);
    }
    if (longSide)
        CalculateLineInfoRelatedToBoundaryForOneDLongerBound(record, direction, countRuns, status, tilt,
                                                             rotationHint, darkMarks, -1.0f);
    else
        CalculateLineInfoRelatedToBoundary(record, direction, countRuns, status, tilt, farDistance, darkMarks);
}

// Accepts the stored line on one of three grounds: content inward with little outward, two nearly
// full inward halves with moderate content outward, or almost nothing on both sides while the line
// itself is mostly white.
bool PixBoundDetector::JudgeIsGoodBound()
{
    const BoundLineInfo& r = ResultRecord();
    const float in = r.InwardSum();
    const float out = r.OutwardSum();
    if (in > 0.2f && out < 0.2f)
        return true;
    if (r.inward.firstHalfRatio > 0.8f && r.inward.secondHalfRatio > 0.8f && out < 0.65f)
        return true;
    if (in < 0.1f && out < 0.1f) {
        const VTPoint_<int> ends[2] = {r.first, r.second};
        return EstimateLineWhitePixelRatio(ends) > 0.8f;
    }
    return false;
}

// A line on the edge is final when no tilt is asked for. Otherwise it is final if the halves are
// balanced enough, or if the turn has just changed direction with a smaller inward difference.
// Failing that, the next pass turns the line without moving it.
void PixBoundDetector::CalNextIterAtCodeBoundary(bool& done, VT_LineSegmentEnhanced&)
{
    m_step = SignOf(m_step);
    const BoundLineInfo& r = m_current;
    if (m_tilt == 0) {
        UpdateBoundLineResult(r);
        done = true;
        return;
    }
    const float a = r.inward.firstHalfRatio;
    const float b = r.inward.secondHalfRatio;
    // Lopsided means that one inward half has at least twice the ratio of the other, as with 0.5
    // and 0.25. Such a line is not accepted as balanced, and its later turns use the smallest
    // factor.
    const bool lopsided = a >= 2.0f * b || b >= 2.0f * a;
    if (a > 0.2f && b > 0.2f && !lopsided) {
        // A positive tilt would push the first end outward. If the second half sees at least as
        // much outward content as the first, the outward side gives no support for that turn and
        // the line is kept.
        const bool balanced = (m_tilt > 0 && r.outward.secondHalfRatio >= r.outward.firstHalfRatio) ||
                              (m_tilt < 0 && r.outward.firstHalfRatio >= r.outward.secondHalfRatio);
        if (balanced) {
            UpdateBoundLineResult(r);
            done = true;
            return;
        }
    }
    if (lopsided)
        m_tiltFactor = 1;
    const float diff = std::fabs(b - a);
    if (m_prevTilt != 0 && SignOf(m_tilt) != SignOf(m_prevTilt) && m_prevInwardDiff >= 0.0f &&
        diff < m_prevInwardDiff) {
        UpdateBoundLineResult(r);
        done = true;
        return;
    }
    m_holdNext = true;
}

void PixBoundDetector::CalNextIterAtFeatureCodeBoundary(bool& done, VT_LineSegmentEnhanced& result)
{
    CalNextIterAtCodeBoundary(done, result);
}

// Records that the line is outside, which makes the loop reverse toward the code. In a MaxiCode
// zone, before a side has been recorded, a line with clear outward halves and some inward content
// is accepted at once, and otherwise the step drops to one pixel.
void PixBoundDetector::CalNextIterOutSideCodeBoundary(bool& done, VT_LineSegmentEnhanced&)
{
    const BoundLineInfo& r = m_current;
    if (IsMaxiCodeZone() && m_phase == SIDE_NONE) {
        m_step = SignOf(m_step);
        if (r.outward.firstHalfRatio < 0.05f && r.outward.secondHalfRatio < 0.05f && r.InwardSum() > 0.15f) {
            UpdateBoundLineResult(r);
            done = true;
            return;
        }
    }
    m_side = SIDE_OUTSIDE;
    // A limit other than 30 means that the search began elsewhere than outside, so reaching the
    // outside proves that the edge was crossed.
    if (m_maxFine != 30)
        m_crossed = true;
    m_phase = SIDE_OUTSIDE;
}

// Records that the line is inside, so that the step points outward. In a MaxiCode zone a line with
// one empty inward half is turned instead: the end of the empty half goes inward, and the return
// leaves side and phase as they were.
void PixBoundDetector::CalNextIterInsideCodeBoundary(bool&)
{
    const BoundLineInfo& r = m_current;
    if (m_maxFine == 30)
        m_crossed = true;
    if (IsMaxiCodeZone()) {
        if (r.inward.firstHalfRatio < 0.05f && r.inward.secondHalfRatio > 0.15f) {
            m_tilt = -1;
            m_holdNext = true;
            return;
        }
        if (r.inward.secondHalfRatio < 0.05f && r.inward.firstHalfRatio > 0.15f) {
            m_tilt = 1;
            m_holdNext = true;
            return;
        }
    }
    m_side = SIDE_INSIDE;
    m_phase = SIDE_INSIDE;
}

void PixBoundDetector::CalcNextIter(bool& done, VT_LineSegmentEnhanced& result)
{
    done = false;
    if (CheckWhetherExtendTooFar()) {
        HandleBoundLineThatExtendTooFar(done);
        if (done)
            return;
    }
    switch (m_status) {
    case LPS_ON_BOUNDARY:
        CalNextIterAtCodeBoundary(done, result);
        break;
    case LPS_ON_FEATURE_BOUNDARY:
        CalNextIterAtFeatureCodeBoundary(done, result);
        break;
    case LPS_OUTSIDE_CODE:
        CalNextIterOutSideCodeBoundary(done, result);
        break;
    default:
        CalNextIterInsideCodeBoundary(done);
        break;
    }
}

// Returns true whatever was found; the quality of the line is reported through isGood, score and
// finalScore. maxExtend, when given, must point to two pixel limits, one for each end.
bool PixBoundDetector::SearchForBarcodeBoundLine(const VT_LineSegmentEnhanced& line, SearchDirection direction,
                                                 bool wideTravel, int step, VT_LineSegmentEnhanced& result,
                                                 float& score, bool& isGood,
                                                 const VT_LineSegmentEnhanced* reference, bool keepGivenLine,
                                                 int farDistance, bool oneDLongSide, int endToMove,
                                                 const int* maxExtend, float* finalScore, bool, bool)
{
    isGood = false;
    m_givenLine = VT_LineSegmentEnhanced(line.startPoint, line.endPoint);
    m_givenLine.CalcAngle();
    m_givenLine.CalcMiddlePointCoord();
    m_direction = direction;
    m_wideTravel = wideTravel;
    m_keepGivenLine = keepGivenLine;
    m_oneDLongSide = oneDLongSide;
    m_endToMove = endToMove;
    m_reference = reference;
    m_result = &result;
    m_farDistance = farDistance;
    m_step = step;
    m_current = BoundLineInfo();
    m_replaceByBest = true;
    result.SetVertices(line.startPoint, line.endPoint);
    InitSearchBorderVariables();
    LimitMaxExtendDistance();

    const int s = Outward();
    const bool alongY = AlongY();
    const int dx = line.endPoint.x - line.startPoint.x;
    const int dy = line.endPoint.y - line.startPoint.y;
    // Slope links the two axes so that a move goes at right angles to the given line. For dx 100
    // and dy 10 it is 0.1, and moving 10 pixels in y shifts x by 1 the other way. A zero divisor
    // leaves it at 0.
    double slope = 0.0;
    if (alongY && dx != 0)
        slope = static_cast<double>(dy) / dx;
    else if (!alongY && dy != 0)
        slope = static_cast<double>(dx) / dy;
    const int across = alongY ? std::abs(dx) : std::abs(dy);
    const int along = alongY ? std::abs(dy) : std::abs(dx);

    // The allowance is a fifth of the length, at least 3, plus the excess when the line is steeper
    // than 45 degrees. Extents of 40 across and 50 along give 8 + 10 = 18.
    int tolerance = std::max(3, static_cast<int>(0.2 * across));
    if (along > across)
        tolerance += along - across;
    // A step below 1 asks for a default: 2 pixels for a short line, otherwise a tenth of the
    // length, such as 20 for 200 pixels.
    if (m_step < 1)
        m_step = across < 30 ? 2 : across / 10;
    m_initStep = m_step;
    const int travelLimit = std::min(3 * m_step, static_cast<int>(across * (wideTravel ? 0.85 : 0.35)));
    // Pixels per unit of tilt, one for each 50 pixels of length within 1 to 5; a line of 200
    // pixels gets 4. The 1D setting below replaces this.
    m_tiltFactor = std::min(5, std::max(1, static_cast<int>(0.02 * across)));
    if (oneDLongSide)
        m_tiltFactor = across > 200 ? 2 : 1;
    m_maxFine = 25;
    m_best = BoundLineInfo();
    m_best.first = line.startPoint;
    m_best.second = line.endPoint;
    m_bestScore = -100.0f;
    m_bestStatus = LPS_ON_BOUNDARY;
    m_darkMarks = oneDLongSide && m_zone && (m_zone->locatorValue1 & 32) != 0;

    int moveAmount = 0;
    int travel = 0;
    bool travelShrunk = false;
    int clampedIterations = 0;
    int maxOutRuns[2] = {0, 0};
    bool outRunsSeen[2] = {false, false};
    int darkRun = 0;
    int darkTravel = 0;
    BoundLineInfo darkRecord;
    VT_LineSegmentEnhanced work(line.startPoint, line.endPoint);
    bool firstIteration = true;

    // A pass applies the move and tilt chosen by the pass before it. Both are 0 at the start, so
    // the given line itself is measured first.
    for (;;) {
        // moveAmount is overwritten further down, before the dark run adds up its travel, so the
        // distance of this pass is kept here.
        const int movedBy = moveAmount;
        // Move across the given line's direction, then turn by the tilt.
        int offsetFirst = m_tilt;
        int offsetSecond = m_tilt;
        // With 0 the first end takes no part in the turn, with 1 the second. The other end gets
        // double the offset, which keeps the angle about the same: a tilt of 2 moves one end by 4
        // instead of both by 2.
        if (endToMove == 0) {
            offsetFirst = 0;
            offsetSecond = 2 * m_tilt;
        } else if (endToMove == 1) {
            offsetFirst = 2 * m_tilt;
            offsetSecond = 0;
        }
        double p[2][2] = {{static_cast<double>(work.startPoint.x), static_cast<double>(work.startPoint.y)},
                          {static_cast<double>(work.endPoint.x), static_cast<double>(work.endPoint.y)}};
        const int axis = alongY ? 1 : 0;
        const int cross = 1 - axis;
        const bool maxi = IsMaxiCodeZone();
        for (int v = 0; v < 2; ++v) {
            p[v][axis] += s * moveAmount;
            p[v][cross] += -s * moveAmount * slope;
        }
        // A positive tilt moves the first end outward and the second inward, a negative one does
        // the reverse.
        p[0][axis] += s * offsetFirst;
        p[1][axis] -= s * offsetSecond;
        if (maxi) {
            p[0][cross] += -s * offsetFirst * slope;
            p[1][cross] -= -s * offsetSecond * slope;
        }
        int q[2][2];
        bool clamped = false;
        for (int v = 0; v < 2; ++v) {
            for (int c = 0; c < 2; ++c) {
                const int limit = (c == 0 ? m_width : m_height) - 1;
                q[v][c] = RoundCoordinate(p[v][c]);
                if (q[v][c] < 0 || p[v][c] < 0.0) {
                    q[v][c] = 0;
                    clamped = true;
                } else if (q[v][c] > limit) {
                    q[v][c] = limit;
                    clamped = true;
                }
            }
        }
        if (clamped)
            ++clampedIterations;
        const VTPoint_<int> ends[2] = {VTPoint_<int>(q[0][0], q[0][1]), VTPoint_<int>(q[1][0], q[1][1])};
        if (clampedIterations > kMaxClampedIterations || !IsLineMatchSearchDir(ends, direction, tolerance)) {
            m_current.first = ends[0];
            m_current.second = ends[1];
            UpdateBoundLineResult(m_current);
            break;
        }
        m_current.first = ends[0];
        m_current.second = ends[1];
        // In a wide search, runs are not counted until the step has changed from its first value
        // by reversal or shrinking.
        m_countRuns = !wideTravel || m_step != m_initStep;
        m_tilt = 0;
        work.SetVertices(ends[0], ends[1]);
        m_workLine = work;
        m_current.InitProbes();

        CalLineBoundStatus(m_current, direction, m_countRuns, m_status, m_tilt, m_rotationHint, m_farDistance,
                           m_darkMarks);
        const BoundLineInfo& r = m_current;
        if (firstIteration) {
            m_firstStatus = m_status;
            m_first = m_current;
            // The value 30 is more than a limit on fine steps: the side handlers read it as the
            // sign that the search began outside.
            if (m_firstStatus == LPS_OUTSIDE_CODE)
                m_maxFine = 30;
        }
        const int runs[2] = {r.outward.firstHalfRuns, r.outward.secondHalfRuns};
        for (int h = 0; h < 2; ++h) {
            if (runs[h] > 0)
                outRunsSeen[h] = true;
            maxOutRuns[h] = std::max(maxOutRuns[h], runs[h]);
        }
        // A MaxiCode line that still sees content outward is treated as inside even if it was
        // classified as outside or settled on the edge, so the search continues outward by single
        // pixels.
        if (IsMaxiCodeZone() && (m_status == LPS_OUTSIDE_CODE || (m_status == LPS_ON_BOUNDARY && m_tilt == 0)) &&
            (r.outward.firstHalfRatio > 0.15f || r.OutwardSum() > 0.25f)) {
            m_status = LPS_INSIDE_CODE;
            m_step = m_step < 1 ? -1 : 1;
        }
        if (oneDLongSide) {
            if (r.InwardSum() > 1.6f) {
                UpdateBoundLineResult(m_current);
                break;
            }
            if (m_status < LPS_OUTSIDE_CODE) {
                // A half is quiet once its runs fall below a tenth of the highest number seen, so
                // after a peak of 40 it takes 3 or fewer. A half that has shown no run yet also
                // counts as quiet.
                const bool firstQuiet = !outRunsSeen[0] || runs[0] < 0.1f * maxOutRuns[0];
                const bool secondQuiet = runs[1] < 0.1f * maxOutRuns[1];
                if (outRunsSeen[1] ? (firstQuiet && secondQuiet) : firstQuiet) {
                    UpdateBoundLineResult(m_current);
                    break;
                }
            }
            // Without a zone there is no localization mode to consult: a
            // missing zone counts as not located by direct scanning.
            if (m_rotationHint != -1 && (!m_zone || m_zone->locationMode != 16)) {
                m_bestScore = SearchForBestBoundLineByRotation(m_current, m_rotationHint, m_bestScore, direction,
                                                               5, 1.0f, 1, 1);
                break;
            }
        }

        bool done = false;
        CalcNextIter(done, result);
        if (done)
            break;
        if (maxExtend) {
            const VTPoint_<int>& g0 = m_givenLine.startPoint;
            const VTPoint_<int>& g1 = m_givenLine.endPoint;
            const float d0 = std::hypot(static_cast<float>(ends[0].x - g0.x), static_cast<float>(ends[0].y - g0.y));
            const float d1 = std::hypot(static_cast<float>(ends[1].x - g1.x), static_cast<float>(ends[1].y - g1.y));
            const bool firstFar = d0 > maxExtend[0];
            if (firstFar || d1 > maxExtend[1]) {
                if (endToMove == 0 || endToMove == 1) {
                    m_bestScore =
                        SearchForBestBoundLineByRotation(m_best, 0, m_bestScore, direction, 5, 1.0f, 1, -1);
                        break;
                }
                // An outside line is turned so that the end beyond its limit comes back inward. An
                // inside line turns by the first end if that one is too far, otherwise toward the
                // half with more outward content.
                if (m_status == LPS_OUTSIDE_CODE)
                    m_tilt = firstFar ? -1 : 1;
                else if (m_status == LPS_INSIDE_CODE)
                    m_tilt = firstFar ? 1 : (r.outward.firstHalfRatio > r.outward.secondHalfRatio ? 1 : -1);
            }
        }

        const float inwardDiff = std::fabs(r.inward.secondHalfRatio - r.inward.firstHalfRatio);
        // The side has changed during single-pixel steps, so the position is settled to a pixel
        // and the angle is what remains to be decided.
        if (m_fineCount > 0 && m_phase != m_prevPhase && m_prevPhase != SIDE_NONE) {
            bool finish = false;
            bool applyRules = true;
            if (IsMaxiCodeZone()) {
                m_step = SignOf(m_step);
                if (r.outward.firstHalfRatio >= 0.05f || r.outward.secondHalfRatio >= 0.05f)
                    applyRules = !(m_prevPhase == SIDE_OUTSIDE && m_phase == SIDE_INSIDE);
                else {
                    applyRules = false;
                    finish = r.InwardSum() > 0.15f;
                }
            }
            if (applyRules) {
                const float of = r.outward.firstHalfRatio;
                const float os = r.outward.secondHalfRatio;
                // The heavier outward half must lead by half again plus 0.02 before it sets the
                // turn: 0.20 against 0.10 passes, since the bound is 0.17. If neither leads and no
                // tilt is set, the inward halves decide, and equal ones end the search.
                if (of > 1.5f * os + 0.02f)
                    m_tilt = 1;
                else if (os > 1.5f * of + 0.02f)
                    m_tilt = -1;
                else if (m_tilt == 0) {
                    if (r.inward.secondHalfRatio < r.inward.firstHalfRatio)
                        m_tilt = 1;
                    else if (r.inward.secondHalfRatio > r.inward.firstHalfRatio)
                        m_tilt = -1;
                    else
                        finish = true;
                }
                m_holdNext = true;
            }
            // A turn in the opposite direction with a smaller inward difference means that the
            // best angle lies between the last two, so this line is taken.
            if (!finish && m_tilt != 0 && m_prevTilt != 0 && SignOf(m_tilt) != SignOf(m_prevTilt) &&
                m_prevInwardDiff >= 0.0f && inwardDiff < m_prevInwardDiff)
                finish = true;
            if (finish) {
                UpdateBoundLineResult(m_current);
                break;
            }
        }

        // Bounds the single-pixel steps and the turning passes, so that a line swinging around the
        // edge cannot loop forever.
        if (m_fineCount > m_maxFine || m_heldCount > kMaxHeldIterations) {
            UseBestBdLineAsCurrentIterResult();
            break;
        }

        travel += moveAmount;
        // travel is a signed sum, so moving back reduces it. At the limit the step shrinks once:
        // 20 becomes 4, and 9 or less becomes 2, with the sign kept.
        if (!travelShrunk && travel >= travelLimit) {
            travelShrunk = true;
            m_step = std::abs(m_step) <= 9 ? 2 * SignOf(m_step) : m_step / 5;
        }
        if (!m_holdNext) {
            // The reversal must come before the halving. A search from inside with step 8 that
            // lands outside gets -8 and then -4, and after one more outside pass -2. At one pixel
            // the passes are counted instead, so the step does not reach 0.
            if (m_side != SIDE_NONE && m_side != m_prevSide) {
                m_step = -m_step;
                m_prevSide = m_side;
            }
            if (m_crossed) {
                if (std::abs(m_step) > 1)
                    m_step /= 2;
                else
                    ++m_fineCount;
            }
            moveAmount = m_step;
        } else {
            ++m_heldCount;
            moveAmount = 0;
        }
        m_holdNext = false;
        m_stepHistory.push_back(moveAmount);
        m_prevInwardDiff = inwardDiff;
        m_prevPhase = m_phase;

        // Passes that left the loop earlier do not get here, so the final line is compared with
        // m_best after the loop.
        const float currentScore = r.Score();
        if (currentScore > m_bestScore) {
            m_best = m_current;
            m_bestScore = currentScore;
            m_bestStatus = m_status;
        }

        if (m_tilt != 0) {
            // Once a turn goes against the first one, the factor drops to 1, which keeps the line
            // from swinging back and forth by several pixels.
            if (m_firstNonZeroTilt == 0)
                m_firstNonZeroTilt = SignOf(m_tilt);
            else if (SignOf(m_tilt) != m_firstNonZeroTilt)
                m_tiltFactor = 1;
        }
        m_tilt *= m_tiltFactor;
        m_prevTilt = m_tilt;

        // Follows a stretch where the outward side is nearly full. After 11 such passes in a row
        // with at least 41 pixels travelled, the line falls back to where the stretch began. Ten
        // moves of 5 pixels after the first pass give 50, which is enough.
        if (r.OutwardSum() > 1.6f) {
            if (darkRun == 0) {
                darkRecord = m_current;
                darkTravel = 0;
            } else {
                darkTravel += std::abs(movedBy);
            }
            ++darkRun;
            if (darkRun >= kDarkRunIterations && darkTravel >= kDarkRunTravel) {
                UpdateBoundLineResult(darkRecord);
                break;
            }
        } else {
            darkRun = 0;
            darkTravel = 0;
        }
        firstIteration = false;
    }

    BoundLineInfo& final = ResultRecord();
    const float f = final.Score();
    // The best line takes over when it beats the result clearly. If the last pass was not on the
    // edge, 0.7 on the edge replaces 0.4, as the margin of 0.3 exceeds 0.2. If the last pass was
    // on the edge, the margin must exceed 1.0 and the best line must be on the edge too.
    if (m_boundIndex >= 0 && m_replaceByBest) {
        const float margin = m_bestScore - f;
        const bool candidate = (m_status != LPS_ON_BOUNDARY && f < m_bestScore) ||
                               (m_bestStatus == LPS_ON_BOUNDARY && margin > 1.0f);
        if (candidate && (margin > 1.0f || (m_bestStatus == LPS_ON_BOUNDARY && margin > 0.2f) ||
                          (m_bestStatus != LPS_ON_BOUNDARY && m_bestScore > 0.5f)))
            UpdateBoundLineResult(m_best);
    }
    score = (ResultRecord().inward.firstHalfRatio + ResultRecord().inward.secondHalfRatio) * 0.5f;

    const VTPoint_<int> ends[2] = {result.startPoint, result.endPoint};
    // A line with hardly any white pixels lies on the marks themselves, so it is shifted one pixel
    // inward, kept within the image and measured again. score was taken before this shift, isGood
    // and finalScore come after it.
    if (EstimateLineWhitePixelRatio(ends) < 0.1f) {
        BoundLineInfo moved = ResultRecord();
        for (VTPoint_<int>* v : {&moved.first, &moved.second}) {
            if (alongY)
                v->y = std::min(std::max(v->y - s, 0), m_height - 1);
            else
                v->x = std::min(std::max(v->x - s, 0), m_width - 1);
        }
        LinePositionStatus status = LPS_ON_BOUNDARY;
        int tilt = 0;
        CalculateLineInfoRelatedToBoundary(moved, direction, m_countRuns, status, tilt, m_farDistance, m_darkMarks);
        UpdateBoundLineResult(moved);
    }
    isGood = JudgeIsGoodBound();
    if (finalScore)
        *finalScore = ResultRecord().Score();
    // A 1D line over 200 modules long with a weak score from the loop goes back to the given line,
    // if the caller asked for that, the bound is not good or the score is below 0.15. The stored
    // record is left alone.
    if (oneDLongSide && m_zone && m_zone->moduleSize > 0.0f && line.GetRealLength() > 200.0f * m_zone->moduleSize &&
        f < 0.4f && (keepGivenLine || !isGood || f < 0.15f))
        result.SetVertices(line.startPoint, line.endPoint);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
