// Finder-pattern measurement of the direct-scan base: from two crossings of
// a QR finder pattern or an Aztec bull's-eye to its four sides.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "api/BarcodeModes.h"
#include "classification/AztecLocationPattern.h"
#include "localization/KJQQRLocatorBase.h"
#include "scanlocators/KJQDirectScanLocatorBase.h"

namespace veltrosan {
namespace kjq {

namespace {

using Segments = std::vector<VT_BinaryImageProbeLine::SegmentInfo>;

constexpr int kInk = 255;
// Bull's-eye module size, in pixels, below which the eye found here is taken
// as located.
constexpr float kThinRingModule = 1.5f;

// Treats the lines as undirected: angles of 350 and 10 differ by 340, which the remainder turns
// into 160 and the fold into 20. The result is 0 to 90.
int FoldedAngle(const VT_LineSegmentEnhanced& a, const VT_LineSegmentEnhanced& b)
{
    int d = std::abs(a.CalcAngle() - b.CalcAngle()) % 180;
    return d > 90 ? 180 - d : d;
}

// The integer sums are divided as floats and rounded once at the end, so the centre does not drift
// by one rounding per corner.
VTPoint_<int> MeanPoint(const VTPoint_<int>* p)
{
    const float x = (p[0].x + p[1].x + p[2].x + p[3].x) / 4.0f;
    const float y = (p[0].y + p[1].y + p[2].y + p[3].y) / 4.0f;
    return VTPoint_<int>(MathUtils::round(x), MathUtils::round(y));
}

}  // namespace

// Slides over the runs of line two at a time and scores each window against 1:1:3:1:1. Without
// candidates the best window goes to pts, and typeOut tells its shape: 5 for the full five runs, 3
// for 1:5:1 in edge mode, 1 for a single run as long as refWidth. With candidates the windows go
// there, best first, and pts and typeOut stay untouched. On false pts is not written.
bool KJQDirectScanLocatorBase::FindProbeLineSatisifyQROrAztecPatternRatioIntervalPts(
    const VT_LineSegmentEnhanced& line, VTPoint_<int>* pts, bool edgeMode, int refWidth, int* typeOut,
    bool useSumRange, std::vector<InterPtsScore>* candidates)
{
    if (candidates)
        candidates->clear();
    const VT_BinaryImageProbeLine probe = Probe(line);
    const Segments& s = probe.GetSegmentInfoVector();
    const int n = static_cast<int>(s.size());
    // A five-run window needs a run before and after it, so fewer than seven runs cannot hold one.
    // Edge mode goes on, since one or three runs may be enough there.
    if (n == 0 || (!edgeMode && n <= 6))
        return false;
    const bool hasRef = refWidth > 0;
    const float ref = static_cast<float>(refWidth);
    // The middle run should be 3/7 of refWidth. The factors allow 0.68 to 1.32 times that with
    // useSumRange and half to one and a half times without: for a refWidth of 70, 20.4 to 39.6
    // pixels or 15 to 45.
    const float midLow = (useSumRange ? 0.29142857f : 0.21428572f) * ref;
    const float midHigh = (useSumRange ? 0.5657143f : 0.64285713f) * ref;
    const int patternColour = isAztecMode ? 0 : kInk;
    // Neighbouring runs differ in colour, so a start on the pattern's colour and a step of 2 keep
    // every window on that colour. Run 0 is passed over because the line's end may have cut it
    // short.
    int start = n > 1 && s[1].color == patternColour ? 1 : 2;
    float best = 0.0f;
    int bestType = -1;
    VTPoint_<int> bestPts[2];
    auto finish = [&]() {
        if (candidates) {
            std::stable_sort(candidates->begin(), candidates->end(), PairComperatorOfInterPtsScore());
            return !candidates->empty();
        }
        if (best < 0.74f)
            return false;
        pts[0] = bestPts[0];
        pts[1] = bestPts[1];
        if (typeOut)
            *typeOut = bestType;
        return true;
    };
    // A line along the border may hold the pattern's colour from its first run.
    if (edgeMode && n <= 2)
        start = s[0].color == patternColour ? 0 : 1;
    // Edge mode also looks at the last run, which may be the solid side of the pattern.
    for (; start < n - 1 || (edgeMode && start < n); start += 2) {
        const auto& first = s[static_cast<size_t>(start)];
        // A run about as long as the pattern is wide means the line lies along a side. For a
        // refWidth of 70, runs of 67 to 83 pixels are taken as type 1, while 84 or more belongs to
        // something larger and ends the search with false, even when an earlier window had scored.
        if (edgeMode && hasRef) {
            const float w = static_cast<float>(first.length) / ref;
            if (w >= 1.2f)
                return false;
            if (w > 0.95f) {
                if (candidates)
                    return finish();
                pts[0] = first.startPixel;
                pts[1] = first.endPixel;
                if (typeOut)
                    *typeOut = 1;
                return true;
            }
        }
        // The bound leaves one run behind the window, so its fifth run is not one cut off by the
        // line's end.
        if (start < n - 5) {
            int sum = 0;
            for (int i = 0; i < 5; ++i)
                sum += s[static_cast<size_t>(start + i)].length;
            const float middle = static_cast<float>(s[static_cast<size_t>(start + 2)].length);
            bool inRange = true;
            if (hasRef) {
                inRange = middle >= midLow && middle <= midHigh;
                if (useSumRange)
                    inRange = inRange && sum >= 0.7f * ref && sum <= 1.3f * ref;
            }
            // The five runs span seven modules. Runs of 10, 11, 30, 9, 10 sum to 70 and give a
            // unit of 10; the closenesses 1, 0.91, 1, 0.9 and 1 average 0.96. The middle may be as
            // weak as 0.69 here, but the average must still reach 0.74.
            const float unit = static_cast<float>(sum) / 7.0f;
            const float middleClose = KJQDirectScanLocatorBase::CalcCloseness(middle, 3.0f * unit);
            if (inRange && middleClose >= 0.69f) {
                float score = middleClose;
                for (int i : {0, 1, 3, 4})
                    score += KJQDirectScanLocatorBase::CalcCloseness(static_cast<float>(s[static_cast<size_t>(start + i)].length), unit);
                score /= 5.0f;
                if (candidates) {
                    if (score >= 0.74f)
                        candidates->push_back(
                            {{first.startPixel, s[static_cast<size_t>(start + 4)].endPixel}, score});
                } else if (score > best) {
                    best = score;
                    bestType = 5;
                    bestPts[0] = first.startPixel;
                    bestPts[1] = s[static_cast<size_t>(start + 4)].endPixel;
                }
            }
        }
        // A line between the border and the core crosses border, gap and border, which is 1:5:1.
        // The gap should be 5/7 of refWidth, give or take 15 percent: 42.5 to 57.5 pixels for 70.
        // The score competes with the five-run windows for the same best.
        if (edgeMode && hasRef && n > 4 && start < n - 3) {
            const float second = static_cast<float>(s[static_cast<size_t>(start + 1)].length);
            if (second >= 0.60714287f * ref && second <= 0.8214286f * ref) {
                const float sum = static_cast<float>(first.length) + second +
                                  static_cast<float>(s[static_cast<size_t>(start + 2)].length);
                const float unit = sum / 7.0f;
                const float score = (KJQDirectScanLocatorBase::CalcCloseness(static_cast<float>(first.length), unit) +
                                     KJQDirectScanLocatorBase::CalcCloseness(second, 5.0f * unit) +
                                     KJQDirectScanLocatorBase::CalcCloseness(static_cast<float>(s[static_cast<size_t>(start + 2)].length), unit)) /
                                    3.0f;
                if (!candidates && score > best) {
                    best = score;
                    bestType = 3;
                    bestPts[0] = first.startPixel;
                    bestPts[1] = s[static_cast<size_t>(start + 2)].endPixel;
                }
            }
        }
        // The first window at 0.8 or better ends the search, even if a later one might score
        // higher. A caller collecting candidates gets the whole line searched.
        if (!candidates && best >= 0.8f)
            break;
    }
    return finish();
}

// Moves its own copy of line by step along angle for as long as the probe still sees the pattern;
// pts and type hold the last hit, the one farthest out. The result tells whether there was a hit
// that moved the line, and pts is left alone when there was none.
bool KJQDirectScanLocatorBase::ExtendQROrAztecPatternBoundary(VT_LineSegmentEnhanced line, int angle, int step,
                                                              VTPoint_<int>* pts, int refWidth, bool keepGoing,
                                                              int& type, bool wider)
{
    // The probe has to reach past the pattern on both ends, because a five-run window may use
    // neither the first nor the last run.
    line.StretchLength(LSPA_MIDDLE_POINT, (wider && !isAztecMode) ? 0.5f : 0.25f, LSLTM_RATIO);
    type = -1;
    const int initialStep = step;
    bool any = false, retried = false;
    // Each success moves the line by at least a pixel; the image bounds the count.
    for (int guard = ImageWidth() + ImageHeight(); guard > 0; --guard) {
        if (!line.TranslateBasedOnAngle(angle, step))
            break;
        VTPoint_<int> found[2];
        int foundType = -1;
        if (FindProbeLineSatisifyQROrAztecPatternRatioIntervalPts(line, found, true, refWidth, &foundType, true,
                                                                  nullptr)) {
            // A solid run at the first step, without keepGoing, gives the caller no crossing to
            // follow: type says 1, but the result is false and pts stays as it was.
            if (!any && foundType == 1 && !keepGoing) {
                type = 1;
                return false;
            }
            any = true;
            type = foundType;
            pts[0] = found[0];
            pts[1] = found[1];
            step = initialStep;
            continue;
        }
        // Without keepGoing the first miss ends the walk. With it one miss per call is forgiven,
        // as retried is not cleared by later hits, but not after a solid side, since the border
        // has then been reached.
        if (!keepGoing || retried || type == 1)
            break;
        retried = true;
        // The retry goes on from the place of the miss with a shorter step: 8 becomes 4, and
        // anything below 4 becomes 2. Aztec mode keeps its step.
        if (!isAztecMode) {
            if (step > 0)
                step = step < 4 ? 2 : step / 2;
            else
                step = step > -4 ? -2 : step / 2;
        }
    }
    return any;
}

// The refWidth of -1 switches off the size limits, so a QR trial is judged on its proportions
// alone.
bool KJQDirectScanLocatorBase::FindPatternOnTrial(const VT_LineSegmentEnhanced& trial, VTPoint_<int>* pts)
{
    if (isAztecMode)
        return IsProbeLineSatisifyEqualRatioIntervalPtsNearByCenter(trial, pts, false);
    return FindProbeLineSatisifyQROrAztecPatternRatioIntervalPts(trial, pts, false, -1, nullptr, true, nullptr);
}

// A line through the middle of a square is shortest when it stands square to the sides. A pattern
// 70 wide crossed 24 degrees askew measures about 77; turns of 8 degrees bring that to 73, 71 and
// 70, and the next one lengthens it again and stops the search. The opposite turn is tried only if
// the first brought nothing.
int KJQDirectScanLocatorBase::SquareCrossing(VTPoint_<int>* crossing, int firstTurn)
{
    for (const int turn : {firstTurn, -firstTurn}) {
        VT_LineSegmentEnhanced work(crossing[0], crossing[1]);
        float length = work.GetRealLength();
        bool improved = false;
        // Beyond about 90 degrees a turn no longer squares anything.
        for (int trial = 0; trial < 11; ++trial) {
            if (!work.Rotate(LSPA_MIDDLE_POINT, turn))
                break;
            // The first trials need some extra length to reach past the pattern. Once a shorter
            // crossing is found, work still has the length of the original one and is long enough
            // without it.
            VT_LineSegmentEnhanced probe = work;
            if (!improved)
                probe.StretchLength(LSPA_MIDDLE_POINT, 0.1f, LSLTM_RATIO);
            VTPoint_<int> found[2];
            if (FindPatternOnTrial(probe, found)) {
                const VT_LineSegmentEnhanced shorter(found[0], found[1]);
                // No gain means the best angle is passed, and crossing keeps the previous, shorter
                // hit.
                if (shorter.GetRealLength() >= length)
                    break;
                crossing[0] = found[0];
                crossing[1] = found[1];
                length = shorter.GetRealLength();
                // A miss is forgiven on the first trial only; a later one ends this direction.
                improved = true;
            } else if (trial > 0) {
                break;
            }
        }
        if (improved)
            return turn;
    }
    return 0;
}

// Both crossings belong to the same tilted square, so the turn that helped the horizontal one is
// tried first on the vertical one. The order of the two calls matters for that reason.
void KJQDirectScanLocatorBase::AdjustQROrAztecPatternHorVerInitScanLine(VTPoint_<int>* horizontal,
                                                                        VTPoint_<int>* vertical)
{
    const int first = SquareCrossing(horizontal, 8);
    SquareCrossing(vertical, first == -8 ? -8 : 8);
}

// Each crossing comes in twice, in lines[k][0] and lines[k][1]. The two copies are pushed apart
// along the other crossing's direction, the first backwards and the second forwards, until they
// lie near opposite sides. Two rounds are made, so that the second can use the directions
// corrected in the first. False means that neither copy of a pair could be moved in the first
// round.
bool KJQDirectScanLocatorBase::FindQROrAztecPatternDirectionByIteration(VT_LineSegmentEnhanced lines[2][2])
{
    float length[2] = {lines[0][0].GetRealLength(), lines[1][0].GetRealLength()};
    int pushAngle[2] = {lines[1][0].CalcAngle(), lines[0][0].CalcAngle()};
    int counter[2][2] = {{0, 0}, {0, 0}};
    bool wider = true;
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 2; ++k) {
            // At least a pixel, and no more: a two-pixel step jumps whole
            // rings of a pattern drawn one pixel a module.
            const int step = std::max(1, static_cast<int>(0.15f * length[1 - k]));
            bool moved = false;
            for (int j = 0; j < 2; ++j) {
                // A counter of -1 marks a line that has reached a solid side and must not be
                // pushed further. Otherwise it counts the rounds done, so keepGoing below is false
                // in the first round and true in the second.
                if (counter[k][j] == -1)
                    continue;
                VTPoint_<int> pts[2];
                int type = -1;
                if (ExtendQROrAztecPatternBoundary(lines[k][j], pushAngle[k], j == 0 ? -step : step, pts,
                                                   static_cast<int>(length[k]), counter[k][j] > 0, type, wider)) {
                    lines[k][j].SetVertices(pts[0], pts[1]);
                    moved = true;
                    if (type == 1)
                        counter[k][j] = -1;
                }
            }
            // Standing still is a failure in the first round only; in the second the lines may
            // already be at the sides.
            if (!moved) {
                if (round == 0)
                    return false;
                wider = true;
            } else if (round == 1 && k == 1) {
                wider = true;
            } else {
                // The line joining the middles of the separated copies shows the push direction
                // better than the first crossing did. If it is off by 5 degrees or more, the other
                // pair is turned with it and measured again. The difference is wrapped: 3 against
                // 358 gives 5, not -355.
                const VT_LineSegmentEnhanced across(lines[k][0].CalcMiddlePointCoord(),
                                                    lines[k][1].CalcMiddlePointCoord());
                const int corrected = across.CalcAngle();
                const int diff = ((corrected - pushAngle[k]) % 360 + 360) % 360;
                if (diff >= 5 && diff <= 355) {
                    for (VT_LineSegmentEnhanced& other : lines[1 - k])
                        other.Rotate(LSPA_MIDDLE_POINT, diff);
                    length[1 - k] = lines[1 - k][0].GetRealLength();
                    pushAngle[k] = corrected;
                    wider = true;
                } else {
                    wider = false;
                }
            }
            for (int& c : counter[k])
                if (c != -1)
                    ++c;
        }
    }
    return true;
}

// Samples the outer ring along each side and rejects the pattern when two sides are mostly
// interrupted. Opposite sides lie seven modules apart, so a fourteenth of their distance is half a
// module and moves a side onto the middle of its ring: 56 pixels give 4. When either shift is
// below 3 pixels the pattern is accepted without sampling.
bool KJQDirectScanLocatorBase::StrengthVerifyQROrAztecPattern(const VTPoint_<int>* corners)
{
    VT_LineSegmentEnhanced sides[4];
    for (int i = 0; i < 4; ++i)
        sides[i].SetVertices(corners[i], corners[(i + 1) % 4]);
    const int half02 = MathUtils::round(
        VT_LineSegmentEnhanced(sides[0].CalcMiddlePointCoord(), sides[2].CalcMiddlePointCoord()).GetRealLength() /
        14.0f);
    const int half13 = MathUtils::round(
        VT_LineSegmentEnhanced(sides[1].CalcMiddlePointCoord(), sides[3].CalcMiddlePointCoord()).GetRealLength() /
        14.0f);
    if (half02 < 3 || half13 < 3)
        return true;
    const VTPoint_<int> centre = MeanPoint(corners);
    const VTMatrix* bin = BinaryImage();
    // The colour the ring must not show: ink in Aztec mode, where the measured outer ring is
    // white, and white for QR.
    const unsigned char wrong = isAztecMode ? kInk : 0;
    int failures = 0;
    for (int i = 0; i < 4; ++i) {
        VT_LineSegmentEnhanced side = sides[i];
        const int inward = side.CalcPointPositionStatus(centre, 0);
        side.TranslateBasedOnDirection(inward == 3 ? LSTD_LEFT_NORMAL : LSTD_RIGHT_NORMAL,
                                       i % 2 == 0 ? half02 : half13);
        // Shortened about its middle to keep the samples away from the corners.
        side.StretchLength(LSPA_MIDDLE_POINT, -0.30919337f, LSLTM_RATIO);
        std::vector<VTPoint_<int>> pixels;
        side.Pixelate(pixels, VPM_SAMPLED_LINE, 1, -1);
        int off = 0;
        for (const VTPoint_<int>& p : pixels) {
            // A single sample outside the image rejects the whole pattern.
            if (!bin->isValidPoint(p.x, p.y))
                return false;
            off += bin->GetMat().at<unsigned char>(p.y, p.x) == wrong;
        }
        // A side fails from a fifth of wrong pixels on: 12 of 50 fail, 8 do not. One failing side
        // is tolerated.
        if (!pixels.empty() && off >= 0.2f * static_cast<float>(pixels.size()) && ++failures == 2)
            return false;
        // After three good sides the fourth could add just one failure, which would not change the
        // result.
        if (i == 2 && failures == 0)
            return true;
    }
    return true;
}

int KJQDirectScanLocatorBase::RefineAztecSides(VTPoint_<int>* corners, float mA, float mB)
{
    VT_LineSegmentEnhanced refined[4];
    for (int i = 0; i < 4; ++i) {
        const VTPoint_<int>& a = corners[i];
        const VTPoint_<int>& b = corners[(i + 1) % 4];
        const VT_LineSegmentEnhanced side(a, b);
        // The preceding side ends at corner a, so its direction carried on from there points out
        // of the core.
        const VT_LineSegmentEnhanced preceding(corners[(i + 3) % 4], a);
        // The outward probes run along the neighbouring sides, so their module size applies and
        // not that of the side itself.
        const float m = i % 2 == 0 ? mB : mA;
        const int length = static_cast<int>(4.0f * m + 0.5f);
        VTPoint_<int> found[2];
        for (int f = 0; f < 2; ++f) {
            VTPoint_<int> from;
            // Two probes per side, an eighth of its length in from each end, give the new side
            // both its place and its slant.
            side.CalcPointFromRelativeCoord(f == 0 ? 0.125f : 0.875f, from);
            const VT_LineSegmentEnhanced out(from, preceding.CalcAngle(), length);
            VT_BinaryImageProbeLine::ParameterObject p(BinaryImage(), out);
            p.firstSegmentColor = VT_BINARY_WHITE;
            const VT_BinaryImageProbeLine probe(p, 0);
            const Segments& s = probe.GetSegmentInfoVector();
            // The first two runs must each be about one module long. Up to a module of 30 pixels
            // the tolerance is 3: for a module of 4, lengths of 1 to 7 pass.
            const float tolerance = std::max(3.0f, 0.1f * m);
            if (s.size() < 3 || s.size() > 6 || std::fabs(static_cast<float>(s[0].length) - m) > tolerance ||
                std::fabs(static_cast<float>(s[1].length) - m) > tolerance)
                return 0;
            found[f] = s[1].endPixel;
        }
        refined[i].SetVertices(found[0], found[1]);
    }
    VTPoint_<int> moved[4];
    // Corner i is where the sides before and after it meet, as in corners. The results are
    // collected in moved first, so a failure leaves corners unchanged.
    for (int i = 0; i < 4; ++i)
        if (!refined[(i + 3) % 4].CalcIntersectionOfTwoLines(refined[i], moved[i], ImageWidth(), ImageHeight(), 0.1f))
            return -1;
    std::copy(moved, moved + 4, corners);
    return 1;
}

// Pushes copies of the two crossings out to the pattern's borders, joins their ends into four
// sides and intersects those into corners. A QR pattern is then appended to out; an Aztec core
// becomes initCodeArea and is reported at once, without using qrBase or out.
bool KJQDirectScanLocatorBase::GenerateSingleQROrAztecPattern(VTPoint_<int>* horizontal, VTPoint_<int>* vertical,
                                                              KJQQRLocatorBase* qrBase,
                                                              std::vector<AssemblingQRPatternInfo>* out)
{
    VT_LineSegmentEnhanced lines[2][2];
    for (int j = 0; j < 2; ++j) {
        lines[0][j].SetVertices(horizontal[0], horizontal[1]);
        lines[1][j].SetVertices(vertical[0], vertical[1]);
    }
    if (!FindQROrAztecPatternDirectionByIteration(lines))
        return false;
    VT_LineSegmentEnhanced sides[4];
    // Each pair supplies the sides at its own ends: the vertical pair sides 0 and 2, the
    // horizontal pair sides 1 and 3. Taken in this order the sides go round the pattern, which the
    // intersections of neighbours below depend on.
    sides[0].SetVertices(lines[1][0].startPoint, lines[1][1].startPoint);
    sides[1].SetVertices(lines[0][0].endPoint, lines[0][1].endPoint);
    sides[2].SetVertices(lines[1][0].endPoint, lines[1][1].endPoint);
    sides[3].SetVertices(lines[0][0].startPoint, lines[0][1].startPoint);
    if (FoldedAngle(sides[0], sides[2]) > 15 || FoldedAngle(sides[1], sides[3]) > 15)
        return false;
    bool ringCheck = false;
    for (const VT_LineSegmentEnhanced& side : sides) {
        if (side.GetRealLength() < 1.0f)
            return false;
        // A side below 7 pixels has less than a pixel per module, so the ring check is asked for.
        ringCheck = ringCheck || side.GetRealLength() < 7.0f;
    }
    VTPoint_<int> corners[4];
    for (int i = 0; i < 4; ++i)
        if (!sides[i].CalcIntersectionOfTwoLines(sides[(i + 1) % 4], corners[i], ImageWidth(), ImageHeight(), 0.1f))
            return false;
    // The cross product of the first two edges gives the sense of rotation, computed in 64 bits.
    // Corners (10,0), (10,10), (0,10) give 100 and stay; at 0 or less the two swaps reverse the
    // order, so that the corners go round the same way for every pattern.
    const long long turn = static_cast<long long>(corners[1].x - corners[0].x) * (corners[2].y - corners[1].y) -
                           static_cast<long long>(corners[1].y - corners[0].y) * (corners[2].x - corners[1].x);
    if (turn < 1) {
        std::swap(corners[0], corners[1]);
        std::swap(corners[2], corners[3]);
    }
    if (ringCheck && !StrengthVerifyQROrAztecPattern(corners))
        return false;

    if (!isAztecMode) {
        if (!qrBase || !out)
            return false;
        AssemblingQRPatternInfo record;
        std::copy(corners, corners + 4, record.vertices);
        record.confidence = 100;
        record.centre = MeanPoint(corners);
        qrBase->CaclAssemblingQRPatternInfo(record);
        out->push_back(record);
        return true;
    }

    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(ImageWidth(), ImageHeight());
    std::copy(corners, corners + 4, zone->aztecCorners);
    const auto sideLength = [&](int i) { return VT_LineSegmentEnhanced(corners[i], corners[(i + 1) % 4]).GetRealLength(); };
    // Two opposite sides together span fourteen modules: 70 and 70 pixels give a module of 10.
    const float mA = (sideLength(0) + sideLength(2)) / 14.0f;
    const float mB = (sideLength(1) + sideLength(3)) / 14.0f;
    zone->aztecCentre[0] = (corners[0].x + corners[1].x + corners[2].x + corners[3].x) / 4.0f;
    zone->aztecCentre[1] = (corners[0].y + corners[1].y + corners[2].y + corners[3].y) / 4.0f;
    zone->aztecValue = 100;
    zone->aztecModuleSize = (mA + mB) / 2.0f;
    zone->moduleSize = zone->aztecModuleSize;
    // Rings of about a pixel are too thin for the classifier's own probes,
    // which land a pixel off them: the eye measured here stands for it.
    if (zone->moduleSize < kThinRingModule)
        zone->aztecState = AZTEC_COMPACT;
    // The refinement works on a copy, so aztecCorners keeps the corners as measured. With a result
    // of 0 the zone gets these unrefined corners and is flagged for it; -1 drops the pattern.
    VTPoint_<int> vertices[4];
    std::copy(corners, corners + 4, vertices);
    const int refined = RefineAztecSides(vertices, mA, mB);
    if (refined < 0)
        return false;
    zone->aztecSidesUnrefined = refined == 0;
    zone->SetVertices(vertices);
    zone->locationMode = LM_SCAN_DIRECTLY;
    zone->formatContainer.locatedType |= LBF_AZTEC;
    // Widens the quad set above, so it must follow SetVertices. The product is cut to whole
    // pixels: a module of 2.5 gives 7.
    zone->ExpandQuad(static_cast<int>(3.0f * zone->moduleSize));
    // Must be set before the call below, which compares initCodeArea with the zones already
    // reported and returns false for a repeat.
    initCodeArea = zone;
    return DealWithDetectedSuccessCodeArea();
}

}  // namespace kjq
}  // namespace veltrosan
