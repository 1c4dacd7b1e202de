/*
 * Finds the sides of a four-sided boundary that do not fit the marks and moves or tilts them into
 * place. The two finders write one flag per side into wrong, from the mark positions or from the
 * gray step across the side; AdjustWrongEdgeByGrayProjection takes such flags and works on the
 * flagged sides. It tries a range of tilts, warps the image for each and rates the row profile
 * near the side, then settles the side with PushInBoundary and PushOutBoundary.
 * AdjustAngleByPixelDiff needs no flags and searches small angles and shifts for the strongest
 * step from outside to inside.
 */
#include <algorithm>
#include <cmath>

#include <opencv2/core.hpp>

#include "falvex/VTTransform.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTQuad.h"
#include "ostrune/VTRect.h"
#include "scanlocators/KJQMarkMatrixBoundDetector.h"
#include "scanlocators/MarkMatrixRectification.h"
#include "scanlocators/MarkMatrixStatistics.h"

namespace veltrosan {
namespace kjq {
namespace {

float Distance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return std::hypot(static_cast<float>(a.x - b.x), static_cast<float>(a.y - b.y));
}

// The direction of a line does not matter here, so the angle is folded into 0..90: -30 becomes 150
// and then 30, and 170 becomes 10.
int FoldedAngle(const VT_LineSegmentEnhanced& a, const VT_LineSegmentEnhanced& b)
{
    int angle = a.CalcAngleBetweenLines(b, VAD_180) % 180;
    if (angle < 0)
        angle += 180;
    return angle > 90 ? 180 - angle : angle;
}

// Mean angle between the side and the pairs of marks closer than 2 pitch
// among marks; pairs steeper than 16 degrees belong to another row.
float MarkAngle(const VT_LineSegmentEnhanced& side, const std::vector<VTPoint_<int>>& marks, float pitch,
                int minPairs)
{
    // A result of 0 means either marks parallel to the side or fewer than minPairs usable pairs,
    // and callers treat both as no tilt. The work grows with the square of the mark count, so
    // callers pass at most ten marks.
    float sum = 0.0f;
    int count = 0;
    for (size_t a = 0; a < marks.size(); ++a)
        for (size_t b = a + 1; b < marks.size(); ++b) {
            // Coinciding marks are skipped because a segment of zero length has no angle.
            if (Distance(marks[a], marks[b]) >= 2 * pitch || marks[a] == marks[b])
                continue;
            const int angle = FoldedAngle(VT_LineSegmentEnhanced(marks[a], marks[b]), side);
            if (angle < 16) {
                sum += static_cast<float>(angle);
                ++count;
            }
        }
    return count >= minPairs && count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

// The list is taken by value, so sorting leaves the caller's marks in their order. Equal distances
// keep their input order, and a count beyond the list returns the whole list.
std::vector<VTPoint_<int>> NearestMarks(const VT_LineSegmentEnhanced& side, std::vector<VTPoint_<int>> marks,
                                        size_t count)
{
    std::stable_sort(marks.begin(), marks.end(), [&](const VTPoint_<int>& a, const VTPoint_<int>& b) {
        return std::fabs(side.CalcDistanceToPoint(a)) < std::fabs(side.CalcDistanceToPoint(b));
    });
    marks.resize(std::min(count, marks.size()));
    return marks;
}

VTPoint_<int> Shifted(const VTPoint_<int>& p, int dx, int dy)
{
    return VTPoint_<int>(p.x + dx, p.y + dy);
}

// One brightness value per warped row, with the row indexes of its extremes. FindExtremes leaves
// both index lists ascending; ProjectionScore needs that for its gaps and IsRegular for front and
// back.
struct Projection {
    std::vector<double> profile;
    std::vector<int> peaks;
    std::vector<int> valleys;
};

// Peaks and valleys of the row profile, searched from both ends so that a
// weak start does not hide the far marks.
void FindExtremes(Projection& p, float contrast)
{
    std::vector<int> peaks, valleys;
    // This tolerant first pass serves to pick a start row: the highest peak if peaks outnumber
    // valleys, otherwise the lowest valley. If either list is empty, the start stays at row 0.
    SeekPeakValleys(p.profile, 0.2f * contrast, peaks, valleys, 1, 0, -1.0f);
    int start = 0;
    if (!peaks.empty() && !valleys.empty()) {
        if (peaks.size() > valleys.size())
            start = *std::max_element(peaks.begin(), peaks.end(), [&](int a, int b) {
                return p.profile[static_cast<size_t>(a)] < p.profile[static_cast<size_t>(b)];
            });
        else
            start = *std::min_element(valleys.begin(), valleys.end(), [&](int a, int b) {
                return p.profile[static_cast<size_t>(a)] < p.profile[static_cast<size_t>(b)];
            });
    }
    const int n = static_cast<int>(p.profile.size());
    SeekPeakValleys(p.profile, 0.5f * contrast, p.peaks, p.valleys, 1, start, -1.0f);
    // The mirrored copy is searched from the same row in the other direction. With n = 100 and
    // start = 30 the mirrored start is 69, and a hit at mirrored row 80 is row 19 of the profile.
    std::vector<double> reversed(p.profile.rbegin(), p.profile.rend());
    std::vector<int> rp, rv;
    SeekPeakValleys(reversed, 0.5f * contrast, rp, rv, 1, std::max(0, (n - 1) - start), -1.0f);
    auto merge = [n](std::vector<int>& into, const std::vector<int>& mirrored) {
        // An extreme found in both directions is kept once; a duplicate would add a false valley
        // and a gap of 0 to the score.
        for (int i : mirrored)
            if (std::find(into.begin(), into.end(), n - 1 - i) == into.end())
                into.push_back(n - 1 - i);
        std::sort(into.begin(), into.end());
    };
    merge(p.peaks, rp);
    merge(p.valleys, rv);
}

float ProjectionScore(const Projection& p, int ms)
{
    const int n = static_cast<int>(p.profile.size());
    std::vector<int> depths, gaps;
    for (size_t k = 0; k < p.valleys.size(); ++k) {
        const int v = p.valleys[k];
        double top = p.profile[static_cast<size_t>(v)];
        // A valley's depth is measured against the brightest row within ms rows on either side,
        // cut at the ends of the profile.
        for (int j = std::max(0, v - ms); j <= std::min(n - 1, v + ms); ++j)
            top = std::max(top, p.profile[static_cast<size_t>(j)]);
        depths.push_back(static_cast<int>(static_cast<int>(top) - p.profile[static_cast<size_t>(v)]));
        if (k > 0)
            gaps.push_back(v - p.valleys[k - 1]);
    }
    float depthMean = 0, depthDev = 0, gapMean = 0, gapDev = 0;
    CalcVariance(depths, depthMean, depthDev);
    CalcVariance(gaps, gapMean, gapDev);
    // A divisor of 0 makes the term 0, so perfectly even depths or gaps earn no bonus from their
    // spread.
    auto quotient = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    // Many deep, evenly spaced valleys score high. Eight valleys with mean depth 60, depthDev 5,
    // gapMean 10 and gapDev 2 give 80 + 60 + 2 + 10 + 5 = 157.
    return 10.0f * static_cast<float>(p.valleys.size()) + depthMean + quotient(10, depthDev) +
           quotient(100, gapMean) + quotient(10, gapDev);
}

bool IsRegular(const Projection& p, int ms, float contrast)
{
    const int n = static_cast<int>(p.profile.size());
    if (n == 0 || ms <= 0 || p.peaks.empty() || p.valleys.empty())
        return false;
    auto span = [n](const std::vector<int>& v) { return static_cast<float>(v.back() - v.front()) / n; };
    const size_t more = std::max(p.peaks.size(), p.valleys.size());
    const double first = p.profile[static_cast<size_t>(p.peaks.front())] -
                         p.profile[static_cast<size_t>(p.valleys.front())];
    const double last = p.profile[static_cast<size_t>(p.peaks.back())] -
                        p.profile[static_cast<size_t>(p.valleys.back())];
    // For 100 rows and ms = 10 this asks for at least 8 peaks or valleys, for one of the two kinds
    // to span more than 80 rows, and for similar peak-to-valley steps at both ends.
    return (span(p.peaks) > 0.8f || span(p.valleys) > 0.8f) &&
           static_cast<int>(more) >= static_cast<int>(0.8f * static_cast<float>(n) / static_cast<float>(ms)) &&
           std::fabs(first - last) < 0.8 * contrast;
}

}  // namespace

// Tests the marks inside the quad against each side: how many lie close to it and how they are
// split between its ends, and how far their rows are tilted from it. wrong needs four entries set
// to false by the caller, because the mark tests set flags and do not clear them; with other than
// four sides it stays untouched.
void KJQMarkMatrixBoundDetector::FindWrongEdge(std::vector<LineSegmentInfos>& sides, bool* wrong)
{
    if (sides.size() != 4)
        return;
    VTPoint_<int> corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = sides[static_cast<size_t>(i)].startPoint;
    const VT_Quad quad(corners);
    std::vector<VTPoint_<int>> inner;
    for (const VTPoint_<int>& p : Info().markCentres)
        if (quad.CalcPointPositionRelation(p, 1) == VT_Quad::kPositionInside)
            inner.push_back(p);
    const size_t m = std::min<size_t>(10, inner.size());
    float angles[4];
    for (int i = 0; i < 4; ++i) {
        const LineSegmentInfos& side = sides[static_cast<size_t>(i)];
        const float a = static_cast<float>(AlongModuleSize(i));
        angles[i] = MarkAngle(side, NearestMarks(side, inner, m), a, 3);
        int atStart = 0, atEnd = 0;
        for (const VTPoint_<int>& p : inner) {
            // Marks within one module of the side are assigned to its nearer end, and a tie counts
            // for the end point.
            if (std::fabs(side.CalcDistanceToPoint(p)) >= a)
                continue;
            (Distance(p, side.startPoint) < Distance(p, side.endPoint) ? atStart : atEnd) += 1;
        }
        // Few and uneven marks suggest a side that cuts across its row. Counts of 3 and 1 are
        // flagged, 3 and 2 are not, and 5 and 1 pass because one half has enough marks.
        if ((atStart < 4 && atEnd < 4 && std::abs(atStart - atEnd) > 1) || (atStart == 0 && atEnd == 0))
            wrong[i] = true;
    }
    int order[4] = {0, 1, 2, 3};
    std::stable_sort(order, order + 4, [&](int x, int y) { return angles[x] > angles[y]; });
    // The most tilted side must stand out from the next one: angles 9, 3, 2, 1 flag the first,
    // while 9, 6, 2, 1 flag none in this test.
    if (angles[order[0]] - angles[order[1]] > 5)
        wrong[order[0]] = true;
    if (!isDotCode)
        return;
    // In a dot code a strong gray step outweighs the marks: a flagged side whose steepest tenth of
    // pixels averages 150 or more loses its flag.
    for (int i = 0; i < 4; ++i) {
        if (!wrong[i])
            continue;
        std::vector<VTPoint_<int>> pixels;
        const float g = CalcGradientOfTwoSidesOfLine(sides[static_cast<size_t>(i)], pixels,
                                                     MathUtils::round(static_cast<float>(SideModuleSize(i) / 5)),
                                                     0.1f, true);
        wrong[i] = g < 150;
    }
}

// Judges by gray step alone and overwrites the flags of the first four sides, so earlier results
// in wrong are lost. The limit does not fall below 40: contrast 50 demands 60, contrast 20 still
// demands 40.
void KJQMarkMatrixBoundDetector::FindWrongEdgeByPixelDiff(std::vector<LineSegmentInfos>& sides, float contrast,
                                                          bool* wrong)
{
    for (size_t i = 0; i < sides.size() && i < 4; ++i) {
        std::vector<VTPoint_<int>> pixels;
        const int ms = SideModuleSize(static_cast<int>(i));
        wrong[i] = CalcGradientOfTwoSidesOfLine(sides[i], pixels, MathUtils::round(static_cast<float>(ms) / 5), 0.2f,
                                                true) < std::max(40.0f, 1.2f * contrast);
    }
}

// Improves each side in up to three passes, each starting from the result of the one before. Sides
// with seven or more peaks are taken as settled and skipped.
void KJQMarkMatrixBoundDetector::AdjustAngleByPixelDiff(std::vector<LineSegmentInfos>& sides, VTPoint_<int> centre,
                                                        float contrast)
{
    if (sides.size() != 4)
        return;
    const float thr = std::max(120.0f, 1.2f * contrast);
    for (int i = 0; i < 4; ++i) {
        LineSegmentInfos& side = sides[static_cast<size_t>(i)];
        if (side.peakCount >= 7)
            continue;
        if (!InImage(side))
            break;
        const float ms = static_cast<float>(SideModuleSize(i));
        const int in = side.CalcPointPositionStatus(centre, 1);
        const int out = in == LSTD_LEFT_NORMAL ? LSTD_RIGHT_NORMAL : LSTD_LEFT_NORMAL;
        const float ranges[3] = {0.6f * ms, 0.2f * ms, 1.1f * ms};
        for (int pass = 0; pass < 3; ++pass) {
            // A side whose stored difference already exceeds thr, which is at least 120, skips the
            // three passes, not just the first.
            if (pass == 0 && side.sideDiffNarrow > thr)
                break;
            std::vector<LineSegmentInfos> cands;
            // The first two passes move a set of slightly turned lines inwards, by up to 0.6 and
            // then 0.2 of a module. The last keeps the angle found and moves outwards by up to 1.1
            // modules.
            if (pass < 2)
                FindAllLineSegmentInLimitedAngleRange(side, 6, cands);
            else
                cands.assign(1, side);
            // Keeps each pass to at most 15 positions. For ms = 50 the outward range of 55 gives a
            // step of 4 and offsets 0, 4 and so on to 52.
            const int step = static_cast<int>(ranges[pass] / 15) + 1;
            LineSegmentInfos best = side;
            // Starting from 0, a candidate must be brighter outside than inside to win; if none
            // is, the side stays as it entered the pass.
            float bestDiff = 0.0f;
            for (int offset = 0; static_cast<float>(offset) < ranges[pass]; offset += step) {
                for (LineSegmentInfos& cand : cands) {
                    if (!InImage(cand))
                        continue;
                    std::vector<VTPoint_<int>> pixels;
                    float outer = 0.0f, inner = 0.0f;
                    CalcMeanValOfTwoSidesOfLineSimple(cand, pixels, static_cast<int>(0.25f * ms), 0.5f, outer, inner);
                    cand.sideDiffNarrow = outer - inner;
                    if (cand.sideDiffNarrow > bestDiff) {
                        bestDiff = cand.sideDiffNarrow;
                        best = cand;
                    }
                }
                // The shift comes after the measurement, so offset 0 is tested too. Shifts add up
                // in cands, and offset merely tracks the distance covered.
                TranslateLines(cands, pass < 2 ? in : out, step);
            }
            side = best;
        }
    }
    RebuildSides(sides);
}

// Handles the flagged sides one after another, each building on the sides left by the one before.
// On false, sides may already hold a changed edge, so a caller that wants to go on with the old
// boundary needs its own copy.
bool KJQMarkMatrixBoundDetector::AdjustWrongEdgeByGrayProjection(std::vector<LineSegmentInfos>& sides, float contrast,
                                                                 int* extremeCounts, bool* wrong)
{
    if (sides.size() != 4 || !grayImage)
        return false;
    VTPoint_<int> vertices[4];
    {
        // Works on a copy, because the corners are needed here before sides itself may change.
        std::vector<LineSegmentInfos> edges = sides;
        RebuildSides(edges, vertices);
    }
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        for (int k = 0; k < 4; ++k)
            VTLog::m_instance.WriteTextLog(9, "AdjustWrongEdgeByGrayProjection vertices %d, (%d, %d)", k,
                                           vertices[k].x, vertices[k].y);
    const cv::Mat& gray = grayImage->GetMat();
    const int maxTilt = isDotCode ? 18 : 10;
    float reach = 0.0f;
    // Finds the farthest that an endpoint moves when a side turns by maxTilt about its middle. The
    // crop is widened by this reach, within the image, so that tilted sides still have pixels
    // around them.
    for (const LineSegmentInfos& side : sides)
        for (int sign : {1, -1}) {
            VT_LineSegmentEnhanced turned(side.startPoint, side.endPoint);
            turned.Rotate(LSPA_MIDDLE_POINT, sign * maxTilt);
            reach = std::max({reach, Distance(turned.startPoint, side.startPoint),
                              Distance(turned.endPoint, side.endPoint)});
        }
    const int e = static_cast<int>(1.2f * reach);
    std::vector<int> box;
    GetMinAndMaxCoords(vertices, 4, box);
    const int x0 = std::max(0, box[0] - e), x1 = std::min(gray.cols - 1, box[1] + 2 * e);
    const int y0 = std::max(0, box[2] - e), y1 = std::min(gray.rows - 1, box[3] + 2 * e);
    if (x1 < x0 || y1 < y0)
        return false;
    const VTMatrix crop(*grayImage, VTRect_<int>(x0, y0, x1 - x0 + 1, y1 - y0 + 1), true);

    for (int s = 0; s < 4; ++s) {
        if (!wrong[s])
            continue;
        const int ms = std::max(1, SideModuleSize(s));
        std::vector<int> tilts;
        // Tilt 0 comes first so that reference holds the score of the unturned side before others
        // are compared. The order is 0, 2 up to maxTilt, then -2 down to -maxTilt, which makes 19
        // tilts for a dot code and 11 otherwise.
        for (int t = 0; t <= maxTilt; t += 2)
            tilts.push_back(t);
        for (int t = -2; t >= -maxTilt; t -= 2)
            tilts.push_back(t);
        float reference = 0.0f, bestScore = 0.0f;
        int bestExtremes = 0, bestTilt = 0;
        LineSegmentInfos best = sides[static_cast<size_t>(s)];
        for (int tilt : tilts) {
            std::vector<LineSegmentInfos> cand = sides;
            LineSegmentInfos& c = cand[static_cast<size_t>(s)];
            c.Rotate(LSPA_MIDDLE_POINT, tilt);
            // Saved before the shift below, because the result goes back into sides in full image
            // coordinates while the warp works in crop coordinates.
            const LineSegmentInfos turned = c;
            for (LineSegmentInfos& l : cand) {
                l.startPoint = Shifted(l.startPoint, -x0, -y0);
                l.endPoint = Shifted(l.endPoint, -x0, -y0);
                l.Init();
            }
            VTPoint_<int> quad[4];
            RebuildSides(cand, quad);
            std::vector<int> pair = {(s + 1) % 4, (s + 2) % 4};
            VTMatrix m;
            GetWarpMatOfCode(nullptr, quad, pair, 30, m);
            if (m.GetMat().empty())
                continue;
            std::vector<VTPoint_<float>> frame = {{0.0f, 0.0f},
                                                  {static_cast<float>(crop.cols()), 0.0f},
                                                  {static_cast<float>(crop.cols()), static_cast<float>(crop.rows())},
                                                  {0.0f, static_cast<float>(crop.rows())}},
                                         mappedFrame;
            VTTransform::VTPerspectiveTransform(frame, mappedFrame, &m);
            float maxX = 1.0f, maxY = 1.0f;
            bool finite = true;
            for (const VTPoint_<float>& p : mappedFrame) {
                // A quadrilateral folded by the tilt maps the frame to infinity.
                finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < 1e6f &&
                         std::fabs(p.y) < 1e6f;
                maxX = std::max(maxX, p.x);
                maxY = std::max(maxY, p.y);
            }
            if (!finite)
                continue;
            // Limits the warped image to 1..5000 pixels per axis, so a tilt that stretches the
            // crop cannot demand a huge buffer.
            const int ww = std::max(1, static_cast<int>(std::min(5000.0f, maxX)));
            const int wh = std::max(1, static_cast<int>(std::min(5000.0f, maxY)));
            VTMatrix warped;
            VTTransform::VTWarpPerspective(&crop, &warped, &m, ww, wh, 1, 0);
            VTPoint_<int> mapped[4];
            for (int k = 0; k < 4; ++k)
                VTTransform::VTPerspectiveTransform(quad[k], mapped[k], &m);
            std::vector<int> mb;
            GetMinAndMaxCoords(mapped, 4, mb);
            const int cx0 = std::max(0, mb[0]), cx1 = std::min(mb[1], ww - 1);
            // The higher of the side's two mapped ends bounds the band, so the rows read do not
            // run past the side where it is not level.
            const int sideY = std::min(mapped[s].y, mapped[(s + 1) % 4].y);
            int ry0 = std::max(0, mb[2]), ry1 = std::min(sideY, wh - 1);
            if (cx1 < cx0 || ry1 < ry0)
                continue;
            const int middleY = (mb[2] + mb[3]) / 2;
            // Keeps the half of the band chosen by where the side lies. With rows 0..99, a side at
            // or below the middle keeps 50..99, and one above it keeps 0..49.
            if (sideY >= middleY)
                ry0 = (ry0 + ry1 + 1) / 2;
            else
                ry1 = (ry0 + ry1) / 2;
            Projection p;
            const cv::Mat& w = warped.GetMat();
            // Averaging along a row gives strong peaks and valleys when the mark rows lie level in
            // the warped image, and blurs them when they are tilted. Dot codes are inverted to
            // match the other codes.
            for (int y = ry0; y <= ry1; ++y) {
                const double mean = cv::mean(w(cv::Rect(cx0, y, cx1 - cx0 + 1, 1)))[0];
                p.profile.push_back(isDotCode ? 255.0 - mean : mean);
            }
            FindExtremes(p, contrast);
            const float score = ProjectionScore(p, ms);
            if (tilt == 0)
                reference = score;
            const int extremes = static_cast<int>(std::max(p.peaks.size(), p.valleys.size()));
            if (IsRegular(p, ms, contrast)) {
                best = turned;
                bestTilt = tilt;
                break;
            }
            // More extremes are enough to take over even at a lower score, and bestScore then
            // drops to that score.
            if (score > bestScore || extremes > bestExtremes) {
                bestScore = score;
                bestExtremes = extremes;
                best = turned;
                bestTilt = tilt;
            }
        }
        if (TimedOut())
            return false;
        const std::vector<LineSegmentInfos> before = sides;
        // Ten points are what one more valley adds in ProjectionScore; a smaller gain leaves the
        // side as it was.
        if (bestScore >= reference + 10)
            sides[static_cast<size_t>(s)] = best;
        if (bestTilt == 0)
            continue;

        // Keep the tilted side off the image frame.
        LineSegmentInfos& side = sides[static_cast<size_t>(s)];
        // Despite its name, this is true when the point keeps at least 3 pixels from each border;
        // for 100 columns x must be 3..96.
        auto offFrame = [&](const VTPoint_<int>& q) {
            return q.x >= 3 && q.y >= 3 && q.x < gray.cols - 3 && q.y < gray.rows - 3;
        };
        VTPoint_<int> c4[4];
        for (int k = 0; k < 4; ++k)
            c4[k] = sides[static_cast<size_t>(k)].startPoint;
        const VTPoint_<int> quadCentre = VT_Quad(c4).GetCentralPoint();
        const int in = side.CalcPointPositionStatus(quadCentre, 1);
        const LineSegmentInfos placed = side;
        // Moves the side towards the quad centre until both ends keep that margin. Each try starts
        // again from placed, so t is the whole shift and not an increment, and the search gives up
        // once t exceeds the shorter image dimension.
        for (int t = 1; !(offFrame(side.startPoint) && offFrame(side.endPoint)); ++t) {
            if (t > std::min(gray.cols, gray.rows))
                return false;
            side = placed;
            side.TranslateBasedOnDirection(static_cast<VT_LS_Translating_Direction>(in), t);
        }

        RebuildSides(sides, c4);
        const VTPoint_<int> centre = VT_Quad(c4).GetCentralPoint();
        bool only[4] = {false, false, false, false};
        // Restricts both pushes to the side being corrected.
        only[s] = true;
        if (!PushInBoundary(sides, centre, true, contrast, extremeCounts, only))
            return false;
        // The middle of the opposite side must still lie on the same hand of this side as before;
        // a change means that the side was pushed across it.
        const VTPoint_<int> mid2 = before[(s + 2) % 4].CalcMiddlePointCoord();
        if (before[static_cast<size_t>(s)].CalcPointPositionStatus(mid2, 1) !=
            sides[static_cast<size_t>(s)].CalcPointPositionStatus(sides[(s + 2) % 4].CalcMiddlePointCoord(), 1))
            return false;
        RebuildSides(sides);
        // An edge shorter than 3 pixels means the quad has collapsed, so it is refused before the
        // outward push.
        for (const LineSegmentInfos& edge : sides)
            if (edge.GetPixelLength() < 3)
                return false;
        if (!PushOutBoundary(sides, centre, true, contrast, only))
            return false;
        if (!InImage(sides[static_cast<size_t>(s)]))
            return false;

        // The marks along the side must agree with its new angle.
        std::vector<VTPoint_<int>> marks = Info().markCentres;
        // Drops the farthest mark from short lists and keeps ten from longer ones: 5 marks keep 4,
        // 11 and 12 keep 10. The test for empty stops the unsigned size from wrapping round at 0 -
        // 1.
        const size_t keep = marks.size() <= 11 ? (marks.empty() ? 0 : marks.size() - 1) : 10;
        marks = NearestMarks(sides[static_cast<size_t>(s)], marks, keep);
        // A single pair is enough here, unlike the three in FindWrongEdge. Above 6 degrees all
        // four sides return to their state before this correction; with no usable pair the angle
        // is 0 and the new side stays.
        if (MarkAngle(sides[static_cast<size_t>(s)], marks, static_cast<float>(AlongModuleSize(s)), 1) > 6)
            sides = before;
        if (TimedOut())
            return false;
    }
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
