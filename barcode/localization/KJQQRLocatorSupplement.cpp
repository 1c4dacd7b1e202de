// Zones from two linked finder patterns and from single patterns.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "localization/KJQQRLocatorBase.h"
#include "localization/QRPatternGeometry.h"
#include "ostrune/FunctionLogScope.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace kjq {

using namespace qrgeometry;

namespace {

// Angle in degrees (0..180) between the vectors o->a and o->b.
float AngleBetween(const VTPoint_<int>& o, const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    // A zero-length vector has no direction, so coinciding points yield 0 instead of a division by
    // zero.
    const double ax = a.x - o.x, ay = a.y - o.y, bx = b.x - o.x, by = b.y - o.y;
    const double na = std::sqrt(ax * ax + ay * ay), nb = std::sqrt(bx * bx + by * by);
    if (na <= 0 || nb <= 0)
        return 0;
    // Rounding can push the cosine slightly past 1 or -1, where acos returns NaN, so it is clamped
    // first.
    const double c = std::max(-1.0, std::min(1.0, (ax * bx + ay * by) / (na * nb)));
    return static_cast<float>(std::acos(c) * 180.0 / 3.141592653589793);
}

float Clamp(float v, float lo, float hi)
{
    return std::min(hi, std::max(lo, v));
}

// Position codes double as moving directions: a line moved by the code of a point goes toward that
// point's side. The cast relies on the enum numbering its values the same way.
VT_LS_Translating_Direction SideDirection(int code)
{
    return static_cast<VT_LS_Translating_Direction>(code);
}

// The side of p linked to pattern other; fallback when no side is.
int SideLinkedTo(const AssemblingQRPatternInfo& p, int other, int fallback)
{
    // The fallback is tested first so that it wins when several sides link to the same pattern. It
    // indexes the array, so it must be 0..3.
    if (p.linkedPatterns[fallback] == other)
        return fallback;
    for (int s = 0; s < 4; ++s)
        if (p.linkedPatterns[s] == other)
            return s;
    return fallback;
}

}  // namespace

// Completes a zone from one edge. On entry quad[0] and quad[recordIndex[0]] hold the outer corners
// of a and b; the slots recordIndex[1] and recordIndex[2] are written here. Each missing corner is
// the known edge turned about one of its ends by the angle measured in that end's pattern and
// scaled by a side ratio.
void KJQQRLocatorBase::SupplementQRCodeByTwoPatterns(AssemblingQRPatternInfo& a, AssemblingQRPatternInfo& b,
                                                     VTPoint_<int> quad[4], int recordIndex[3], int cornerA,
                                                     int cornerB, bool flipped)
{
    const VTPoint_<int>& qa = quad[0];
    const VTPoint_<int>& qb = quad[recordIndex[0]];
    const VTPoint_<int>& a1 = a.vertices[(cornerA + 1) % 4];
    const VTPoint_<int>& a3 = a.vertices[(cornerA + 3) % 4];
    const VTPoint_<int>& b1 = b.vertices[(cornerB + 1) % 4];
    const VTPoint_<int>& b3 = b.vertices[(cornerB + 3) % 4];
    const float la1 = Distance(qa, a1), la3 = Distance(qa, a3);
    const float lb1 = Distance(qb, b1), lb3 = Distance(qb, b3);
    // Each ratio divides the pattern side leading away from the known edge by the side running
    // along it. The flag swaps the two because b then sits in slot 3 instead of slot 1. A zero
    // divisor gives 1.
    float ratioA = flipped ? (la3 > 0 ? la1 / la3 : 1) : (la1 > 0 ? la3 / la1 : 1);
    float ratioB = flipped ? (lb1 > 0 ? lb3 / lb1 : 1) : (lb3 > 0 ? lb1 / lb3 : 1);
    const float angleA = AngleBetween(qa, a1, a3);
    const float angleB = AngleBetween(qb, b1, b3);
    // When both corners are within 4 degrees of square, the side lengths are ignored and the new
    // edges get the length of the known one. Otherwise the ratio is limited: sides of 30 along and
    // 21 across give 0.7, raised to 0.8, so a 200 pixel edge yields a 160 pixel one.
    if (angleA >= 86 && angleA <= 94 && angleB >= 86 && angleB <= 94) {
        ratioA = ratioB = 1;
    } else {
        ratioA = Clamp(ratioA, 0.8f, 1.2f);
        ratioB = Clamp(ratioB, 0.8f, 1.2f);
    }
    // rotTheta takes its points by non-const reference, so the const references qa and qb cannot
    // be passed; copies are used.
    VTPoint_<int> c0 = quad[0], c1 = quad[recordIndex[0]];
    // The two turns have opposite signs because they start from opposite ends of the edge and must
    // land on the same side of it. Flipping reverses both.
    rotTheta(c0, c1, flipped ? -angleA : angleA, ratioB, quad[recordIndex[1]]);
    rotTheta(c1, c0, flipped ? angleB : -angleB, ratioA, quad[recordIndex[2]]);
}

// Tries three kinds of evidence in falling order of preference: timing patterns, sides without a
// link weight, then black and white stripes parallel to the centre line. The last one always
// decides, so the result is 1 or 3 even with weak evidence.
int KJQQRLocatorBase::CalcOtherPatternPositionRelatedToCentralLine(VT_LineSegmentEnhanced& centreLine,
                                                                   AssemblingQRPatternInfo& a,
                                                                   AssemblingQRPatternInfo& b)
{
    // Timing evidence: the inner corner lies on the code's side.
    AssemblingQRPatternInfo* const order[4] = {&a, &b, &a, &b};
    // The order is timing record 0 of a, then of b, then record 1 of a, then of b. The first with
    // a positive score settles this stage.
    for (int k = 0; k < 4; ++k) {
        const AssemblingQRPatternInfo& p = *order[k];
        if (p.timingPatterns[k / 2].score <= 0)
            continue;
        if (p.timingCorner >= 0) {
            const int code = centreLine.CalcPointPositionStatus(p.vertices[p.timingCorner], 1);
            if (code != 0)
                return code;
        }
        // A timing pattern without a usable corner, or with one that gets code 0, leads straight
        // to the stripe test; the side weights are not consulted.
        goto stripes;
    }
    // A side that faces no code: the code lies beyond the opposite one.
    for (int n = 0; n < 2; ++n) {
        for (AssemblingQRPatternInfo* p : {&a, &b}) {
            if (p->matchedDirection < 0)
                continue;
            // Looks at the two sides next to the linked one, first +1 for both patterns, then +3.
            const int side = (p->matchedDirection + (n == 0 ? 1 : 3)) % 4;
            const VT_LineSegmentEnhanced& other = p->sideProbes[(side + 2) % 4];
            // A positive weight means the side does face something. An opposite probe nearly
            // parallel to the centre line would not show clearly which side it points to.
            if (p->directionWeights[side] > 0 || ParallelWithin(other.CalcAngle(), centreLine.CalcAngle(), 9))
                continue;
            const int code = centreLine.CalcPointPositionStatus(other.endPoint, 1);
            if (code != 0)
                return code;
            goto stripes;
        }
    }
stripes:
    VTMatrix* bin = m_contourImg ? m_contourImg->GetBinImg() : nullptr;
    // Seven modules of the mean size, the width of a QR finder pattern.
    const float w = 3.5f * (a.moduleSize + b.moduleSize);
    const int move = static_cast<int>((centreLine.GetRealLength() - w) / 6 + 0.5f);
    int uniform[4] = {0, 0, 0, 0};
    for (const int code : {1, 3}) {
        VT_LineSegmentEnhanced line = centreLine;
        for (int m = 0; m < 5; ++m) {
            // The first move also clears half a finder pattern. With both module sizes 4 and
            // centres 88 apart, w is 28 and move is 10, so the lines lie 24, 34, 44, 54 and 64
            // from the centre line.
            line.TranslateBasedOnDirection(SideDirection(code), move + (m == 0 ? static_cast<int>(w / 2) : 0));
            float ratio = 0;
            // A line that cannot be measured rules its side out at once, so side 3 is not scanned
            // if side 1 fails.
            if (LineWRatio(bin, line, ratio, 0) == -1)
                return code == 1 ? 3 : 1;
            if (ratio < 0.2f || ratio > 0.8f)
                ++uniform[code];
        }
    }
    // Code modules mix both colours, so the side with fewer nearly uniform lines wins; a tie goes
    // to 1.
    return uniform[3] < uniform[1] ? 3 : 1;
}

int KJQQRLocatorBase::SupplementPatternForType1(std::vector<AssemblingQRPatternInfo>& patterns,
                                                std::vector<VTRef<KJQ_CodeArea>>& zones)
{
    FunctionLogScope scope(1, "SupplementPatternForType1");
    VTLog::m_instance.WriteTextLog(9, "patternSize %d", static_cast<int>(patterns.size()));
    int made = 0;
    // Each pass pairs a pattern with the one its matched side links to. Assembled patterns are
    // skipped on both ends, so no pattern enters two zones.
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        AssemblingQRPatternInfo& a = patterns[i];
        if (a.assembled || a.matchedDirection < 0)
            continue;
        const int j = a.linkedPatterns[a.matchedDirection];
        if (j < 0 || j >= static_cast<int>(patterns.size()) || static_cast<std::size_t>(j) == i ||
            patterns[static_cast<std::size_t>(j)].assembled)
            continue;
        AssemblingQRPatternInfo& b = patterns[static_cast<std::size_t>(j)];
        if (b.matchedDirection < 0)
            continue;
        // The partner's last link may run on to a third pattern; its corners
        // are taken from the side that faces this one.
        b.matchedDirection = SideLinkedTo(b, static_cast<int>(i), b.matchedDirection);
        // The side test and outerCorner below both read matchedDirection, so the partner's value
        // has to be settled by now.
        VT_LineSegmentEnhanced centreLine(a.centre, b.centre);
        const int side = CalcOtherPatternPositionRelatedToCentralLine(centreLine, a, b);
        const bool flipped = side == 3;
        const int recordB = flipped ? 3 : 1;
        // Slots are the known neighbour of corner 0, the missing neighbour, and the opposite
        // corner: {1, 3, 2}, or {3, 1, 2} when flipped.
        int order[3] = {recordB, recordB == 1 ? 3 : 1, 2};
        // The zone needs the corner farthest from both the partner and the code. With d = 1 it is
        // vertex 3 if vertex 1 lies on the code's side, otherwise vertex 0.
        auto outerCorner = [&](const AssemblingQRPatternInfo& p) {
            const int d = p.matchedDirection;
            return (d + (centreLine.CalcPointPositionStatus(p.vertices[d], 1) == side ? 2 : 3)) % 4;
        };
        const int ca = outerCorner(a), cb = outerCorner(b);
        VTPoint_<int> quad[4];
        quad[0] = a.vertices[ca];
        quad[recordB] = b.vertices[cb];
        SupplementQRCodeByTwoPatterns(a, b, quad, order, ca, cb, flipped);

        VTRef<KJQ_CodeArea> zone =
            MakeRef<KJQ_CodeArea>(m_contourImg ? m_contourImg->GetBinImgWidth() : 0,
                                  m_contourImg ? m_contourImg->GetBinImgHeight() : 0);
        // Clearing comes first because FillFinderRecord writes the timing records that are
        // present; the reverse order would lose them.
        ClearTimingRecords(*zone);
        FillFinderRecord(*zone, 0, a, (ca + 2) % 4);
        FillFinderRecord(*zone, recordB, b, (cb + 2) % 4);
        zone->formatContainer.locatedType |= LBF_QR_CODE;
        zone->formatContainer.SetFormatScore(LBF_QR_CODE, 90);
        zone->moduleSize = (a.moduleSize + b.moduleSize) / 2;
        zone->SetVertices(quad);
        zones.push_back(zone);
        a.assembled = b.assembled = true;
        ++made;
    }
    return made;
}

// Picks the vertex pointing into the code. Corner k lies between sides k-1 and k, so sides 0 and 1
// give 1, and sides 3 and 0 give 0. Three or four weighted sides are settled by votes; with none,
// no corner gets a vote and the result is 1.
int KJQQRLocatorBase::CalcInnerIndexByDirWeightForType3(AssemblingQRPatternInfo& info)
{
    int sides[4], count = 0;
    for (int s = 0; s < 4; ++s)
        if (info.directionWeights[s] > 0)
            sides[count++] = s;
    if (count == 1 || count == 2) {
        const int a = sides[0], b = count == 2 ? sides[1] : 0;
        if ((a == 0 && b == 3) || (count == 1 && a == 3))
            return 0;
        return std::max(a, b);
    }
    VTMatrix* bin = m_contourImg ? m_contourImg->GetBinImg() : nullptr;
    const int step = MathUtils::round(1.75f * info.moduleSize);
    int votes[5] = {0, 0, 0, 0, 0};
    for (int k = 1; k <= 4; ++k) {
        if (info.directionWeights[k - 1] <= 0 || info.directionWeights[k % 4] <= 0)
            continue;
        VT_LineSegmentEnhanced& u = info.sideProbes[k - 1];
        VT_LineSegmentEnhanced& v = info.sideProbes[k % 4];
        const int su = u.CalcPointPositionStatus(v.endPoint, 1);
        const int sv = v.CalcPointPositionStatus(u.endPoint, 1);
        if (su == 0 || sv == 0)
            continue;
        u.TranslateBasedOnDirection(SideDirection(su), static_cast<int>(5 * info.moduleSize));
        v.TranslateBasedOnDirection(SideDirection(sv), static_cast<int>(5 * info.moduleSize));
        // The probes must cross at more than 60 and less than 120 degrees: a difference of 75
        // passes, one of 50 does not.
        if (std::abs(Mod(u.CalcAngle() - v.CalcAngle(), 180) - 90) >= 30)
            continue;
        for (int t = 0; t < 5; ++t) {
            float ratio = 0;
            u.TranslateBasedOnDirection(SideDirection(su), step);
            if (LineWRatio(bin, u, ratio, 0) == -1)
                break;
            // A mixed line suggests code modules, so it votes for the corner. A failed measurement
            // ends the scan but keeps the votes already given.
            if (ratio > 0.2f && ratio < 0.8f)
                ++votes[k];
            v.TranslateBasedOnDirection(SideDirection(sv), step);
            if (LineWRatio(bin, v, ratio, 0) == -1)
                break;
            if (ratio > 0.2f && ratio < 0.8f)
                ++votes[k];
        }
    }
    int best = 1;
    for (int k = 2; k <= 4; ++k)
        if (votes[k] > votes[best])
            best = k;
    // Candidate 4 stands for corner 0. Ties keep the lower candidate.
    return best % 4;
}

int KJQQRLocatorBase::SupplementPatternForType3(std::vector<AssemblingQRPatternInfo>& patterns,
                                                std::vector<VTRef<KJQ_CodeArea>>& zones)
{
    FunctionLogScope scope(1, "SupplementPatternForType3");
    int made = 0;
    for (auto& p : patterns) {
        if (p.assembled)
            continue;
        // A scored timing pattern with a known corner outranks the estimate from side weights.
        const int inner = std::max(p.timingPatterns[0].score, p.timingPatterns[1].score) >= 1 && p.timingCorner >= 0
                              ? p.timingCorner
                              : CalcInnerIndexByDirWeightForType3(p);
        const VTPoint_<int> o = p.vertices[(inner + 2) % 4];
        VT_LineSegmentEnhanced a(o, p.vertices[(inner + 1) % 4]);
        VT_LineSegmentEnhanced b(o, p.vertices[(inner + 3) % 4]);
        const float factor = p.patternType == 1 ? 2.0f : 0.5f;
        a.StretchLength(LSPA_END_POINT, factor, LSLTM_RATIO);
        b.StretchLength(LSPA_END_POINT, factor, LSLTM_RATIO);
        // The fourth corner closes a parallelogram: the vector from o to b's end is added to a's
        // end. With o (10,10), a ending at (50,10) and b at (10,50), it is (50,50).
        VTPoint_<int> far = a.endPoint;
        const int length = MathUtils::round(b.GetRealLength());
        const double angle = std::atan2(static_cast<double>(b.endPoint.y - o.y), static_cast<double>(b.endPoint.x - o.x));
        far.x += static_cast<int>(length * std::cos(angle));
        far.y += static_cast<int>(length * std::sin(angle));
        const VTPoint_<int> quad[4] = {o, b.endPoint, far, a.endPoint};

        VTRef<KJQ_CodeArea> zone =
            MakeRef<KJQ_CodeArea>(m_contourImg ? m_contourImg->GetBinImgWidth() : 0,
                                  m_contourImg ? m_contourImg->GetBinImgHeight() : 0);
        ClearTimingRecords(*zone);
        FillFinderRecord(*zone, 0, p, inner);
        // Each timing pattern adds 15 percent of its score to a base of 70, truncated each time:
        // scores 80 and 60 give 82, then 91.
        int score = 70;
        if (p.timingPatterns[0].score > 0)
            score = static_cast<int>(0.15f * p.timingPatterns[0].score + 70);
        if (p.timingPatterns[1].score > 0)
            score = static_cast<int>(score + 0.15f * p.timingPatterns[1].score);
        // Type 1 is reported as QR only and type 2 as Micro QR only; any other value leaves both
        // formats open with the same score.
        if (p.patternType != 2) {
            zone->formatContainer.locatedType |= LBF_QR_CODE;
            zone->formatContainer.SetFormatScore(LBF_QR_CODE, score);
        }
        if (p.patternType != 1) {
            zone->formatContainer.locatedType |= LBF_MICRO_QR;
            zone->formatContainer.SetFormatScore(LBF_MICRO_QR, score);
        }
        zone->moduleSize = p.moduleSize;
        zone->SetVertices(quad);
        zones.push_back(zone);
        p.assembled = true;
        ++made;
    }
    return made;
}

}  // namespace kjq
}  // namespace veltrosan
