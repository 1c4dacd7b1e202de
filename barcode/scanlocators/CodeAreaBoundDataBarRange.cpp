// The span of a DataBar side that holds the symbol, and a cut end trimmed
// back to the content.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "scanlocators/BoundPointInImage.h"
#include "scanlocators/CodeAreaBoundDetector.h"

namespace veltrosan {
namespace kjq {

// Bisects the side for up to ten rounds. The nearly empty half is cut off and becomes the next
// range, so later rounds move the cut back outward until the halves no longer differ that way.
// Take a long side from 0 to 160, module size 1, with even ink of ratio 0.5 from 50 on: round one
// cuts at 80, round two at 40, each then trimmed to about 50, and round three finds two empty
// halves and stops. A false return leaves out equal to line, and alignment and cutEnd untouched.
bool CodeAreaBoundDetector::FindActualDatabarBoundLineRange(const VT_LineSegmentEnhanced& line,
                                                            const VT_LineSegmentEnhanced& opposite,
                                                            VT_LineSegmentEnhanced& out,
                                                            VT_LS_Point_Alignment& alignment, bool& cutEnd,
                                                            bool longSide)
{
    out = line;
    const float length = line.GetRealLength();
    // A sixteenth of the length, so 160 pixels give 10; below 48 pixels it is 3, which is also
    // what 48 gives.
    const int step0 = length >= 48.0f ? static_cast<int>(length + 0.5f) >> 4 : 3;
    const float lo = longSide ? 0.3f : 0.35f, hi = longSide ? 0.4f : 0.35f;
    const float m = std::max(1.0f, codeArea->moduleSize);
    // With modules of 3 pixels, a half of a long side must measure at least 45 pixels and a half
    // of a short side 15.
    const float shortest = (longSide ? 15.0f : 5.0f) * m;
    VT_LineSegmentEnhanced range = line;
    int lastDecision = -1;
    bool decided = false;
    for (int round = 0; round < 10; ++round) {
        VT_LineSegmentEnhanced A = range, B = range;
        A.StretchLength(LSPA_END_POINT, -0.5f, LSLTM_RATIO);  // keeps the start half
        B.StretchLength(LSPA_START_POINT, -0.5f, LSLTM_RATIO);
        if (A.GetRealLength() < shortest || B.GetRealLength() < shortest)
            break;
        int decision = -1;
        int shift = 0;  // of the long-side trial that decided
        if (longSide) {
            for (int trial = 0; trial < 2 && decision < 0; ++trial) {
                VT_LineSegmentEnhanced a = A, b = B;
                shift = trial == 0 ? step0 : -step0;
                a.TranslateBasedOnDirection(shift > 0 ? LSTD_LEFT_NORMAL : LSTD_RIGHT_NORMAL, std::abs(shift));
                b.TranslateBasedOnDirection(shift > 0 ? LSTD_LEFT_NORMAL : LSTD_RIGHT_NORMAL, std::abs(shift));
                // Leaving the image ends the whole search, second trial included, but the cuts of
                // earlier rounds stand.
                if (a.GetRealLength() <= 4.0f || b.GetRealLength() <= 4.0f ||
                    !inImage(a.startPoint, imageWidth, imageHeight) || !inImage(a.endPoint, imageWidth, imageHeight) ||
                    !inImage(b.startPoint, imageWidth, imageHeight) || !inImage(b.endPoint, imageWidth, imageHeight))
                    return decided;
                float ha[2], hb[2];
                const float ra = CalcLineBlackWhiteRatio(binImage, a, 255, true, 1, ha);
                const float rb = CalcLineBlackWhiteRatio(binImage, b, 255, true, 1, hb);
                // A half is even when neither of its quarters holds 75 percent of its ink.
                // Quarters of 0.2 and 0.2 are even, so the half counts as sparse content and is
                // kept; 0.05 and 0.35 are not, and the half may be cut. Below 0.05 evenness is not
                // asked.
                const bool evenA = std::max(ha[0], ha[1]) < 0.75f * (ha[0] + ha[1]);
                const bool evenB = std::max(hb[0], hb[1]) < 0.75f * (hb[0] + hb[1]);
                if ((ra < 0.05f && rb > 0.25f) || (ra < lo && rb > hi && !evenA)) {
                    decision = 0;
                } else if ((rb < 0.05f && ra > 0.25f) || (rb < lo && ra > hi && !evenB)) {
                    decision = 1;
                }
            }
        } else {
            // Sides run round the quad, so the opposite one is swapped to make its halves face A
            // and B. Each probe then crosses between two facing midpoints and goes on 15 modules
            // beyond this side.
            VT_LineSegmentEnhanced reversed = opposite;
            reversed.SwapVertices();
            VT_LineSegmentEnhanced oa = reversed, ob = reversed;
            oa.StretchLength(LSPA_END_POINT, -0.5f, LSLTM_RATIO);
            ob.StretchLength(LSPA_START_POINT, -0.5f, LSLTM_RATIO);
            float r[2];
            const VT_LineSegmentEnhanced* halves[2] = {&A, &B};
            const VT_LineSegmentEnhanced* from[2] = {&oa, &ob};
            for (int k = 0; k < 2; ++k) {
                VT_LineSegmentEnhanced across(from[k]->CalcMiddlePointCoord(), halves[k]->CalcMiddlePointCoord());
                const float extra = 15.0f * m;
                if (across.GetRealLength() > 0.0f)
                    across.StretchLength(LSPA_END_POINT, extra, LSLTM_PIXELS);
                r[k] = CalcLineBlackWhiteRatio(binImage, across, 255, true, 1, nullptr);
            }
            if ((r[0] < 0.05f && r[1] > 0.25f) || (r[0] < lo && r[1] > hi))
                decision = 0;
            else if ((r[1] < 0.05f && r[0] > 0.25f) || (r[1] < lo && r[0] > hi))
                decision = 1;
        }
        // The cut must keep coming from the same end. After a start cut at 80, an end cut inside
        // the range 0 to 80 would put the end at 40, before the start.
        if (decision < 0 || (lastDecision >= 0 && decision != lastDecision))
            break;
        const VTPoint_<int> middle = range.CalcMiddlePointCoord();
        if (decision == 0)
            out.SetVertices(middle, out.endPoint);
        else
            out.SetVertices(out.startPoint, middle);
        if (longSide)
            TrimCutEndToContent(out, decision == 0 ? range.startPoint : range.endPoint, decision == 0, shift);
        // Only a middle alignment is replaced, so the first decision stays and names the end that
        // was cut.
        if (alignment == LSPA_MIDDLE_POINT)
            alignment = decision == 0 ? LSPA_START_POINT : LSPA_END_POINT;
        cutEnd = decision == 1;
        decided = true;
        lastDecision = decision;
        range = decision == 0 ? A : B;
    }
    return decided;
}

void CodeAreaBoundDetector::TrimCutEndToContent(VT_LineSegmentEnhanced& line, const VTPoint_<int>& far,
                                                bool startCut, int shift)
{
    // The content lies along the shifted position that decided: from the
    // kept end toward the far end of the empty half, the cut end goes to
    // where the last ink there ends.
    const VTPoint_<int> kept = startCut ? line.endPoint : line.startPoint;
    // Shifted in the side's own direction, then walked from the kept end.
    VT_LineSegmentEnhanced probe = startCut ? VT_LineSegmentEnhanced(far, kept) : VT_LineSegmentEnhanced(kept, far);
    // The normals depend on the direction of the line, so swapping before this step would shift a
    // start cut to the wrong side.
    probe.TranslateBasedOnDirection(shift > 0 ? LSTD_LEFT_NORMAL : LSTD_RIGHT_NORMAL, std::abs(shift));
    if (startCut)
        probe.SwapVertices();
    if (!inImage(probe.startPoint, imageWidth, imageHeight) || !inImage(probe.endPoint, imageWidth, imageHeight))
        return;
    VT_LineSegmentEnhanced trimmed;
    FindActualBoundLine(trimmed, probe.startPoint, probe.endPoint);
    // Back onto the line: the trimmed end less the shift.
    const VTPoint_<int> end(trimmed.endPoint.x - (probe.startPoint.x - kept.x),
                            trimmed.endPoint.y - (probe.startPoint.y - kept.y));
    // With the kept end at (200, 50), the probe starting at (200, 40) and its ink ending at (60,
    // 40), the new end is (60, 50).
    if (startCut)
        line.SetVertices(end, line.endPoint);
    else
        line.SetVertices(line.startPoint, end);
}

}  // namespace kjq
}  // namespace veltrosan
