/*
 * Classifies a candidate line on a long 1D side by counting pixels of the target colour on
 * neighbouring lines, one inward and one outward, with a second outward line for doubtful cases.
 * The halves fill the record and feed the edge test, while the thirds show whether content outward
 * is spread along the side or limited to one end. The status, tilt and rotation hint go back to
 * the search loop, which moves, turns, rotates or accepts the line accordingly.
 */
#include <algorithm>
#include <vector>

#include "localization/PixBoundDetector.h"

namespace veltrosan {
namespace kjq {

namespace {

struct Thirds {
    int count[3] = {0, 0, 0};
    int runs[3] = {0, 0, 0};
};

// A length of 0 gives 0, which covers the empty thirds of a line with fewer than three samples.
float Ratio(int count, int length)
{
    return length > 0 ? static_cast<float>(count) / static_cast<float>(length) : 0.0f;
}

}  // namespace

// A long 1D side is judged by thirds as well as halves: a third that sees
// quiet zone outward and code inward names the end the rotation keeps fixed.
void PixBoundDetector::CalculateLineInfoRelatedToBoundaryForOneDLongerBound(
    BoundLineInfo& record, SearchDirection direction, bool countRuns, LinePositionStatus& status, int& tilt,
    int& rotationHint, bool darkMarks, float) const
{
    const VT_Binary_Color value = static_cast<VT_Binary_Color>(TargetValue(darkMarks));
    const VT_LineSegmentEnhanced line(record.first, record.second);
    std::vector<VTPoint_<int>> pixels;
    // The sampling value grows with the length, for example 4 for 1000 pixels. From here on n, the
    // halves and the thirds count sampled pixels, not image distance.
    line.Pixelate(pixels, VPM_SAMPLED_LINE, line.GetPixelLength() / 256 + 1, -1);
    const int n = static_cast<int>(pixels.size());
    const int half = n / 2;
    const int t = n / 3;
    rotationHint = -1;
    tilt = 0;
    record.InitProbes();
    BdProbeLineResultInfo& in = record.inward;
    BdProbeLineResultInfo& out = record.outward;

    std::vector<VTPoint_<int>> inner;
    std::vector<VTPoint_<int>> outer;
    GetOuterProbeLinePixels(pixels, direction, -1, inner);
    GetOuterProbeLinePixels(pixels, direction, 1, outer);
    CountWhitePixelAndSegmentNumberOnLine(inner, 0, half, in.firstHalfCount, nullptr, value);
    CountWhitePixelAndSegmentNumberOnLine(inner, half, n, in.secondHalfCount, nullptr, value);
    CountWhitePixelAndSegmentNumberOnLine(outer, 0, half, out.firstHalfCount, countRuns ? &out.firstHalfRuns : nullptr,
                                          value);
    CountWhitePixelAndSegmentNumberOnLine(outer, half + 1, n, out.secondHalfCount,
                                          countRuns ? &out.secondHalfRuns : nullptr, value);
    auto setRatios = [&](BdProbeLineResultInfo& p) {
        p.firstHalfRatio = Ratio(p.firstHalfCount, half);
        p.secondHalfRatio = Ratio(p.secondHalfCount, n - half);
    };
    setRatios(in);
    setRatios(out);

    auto countThirds = [&](const std::vector<VTPoint_<int>>& px, bool outward, Thirds& th) {
        const int skip = outward ? 1 : 0;
        const int from[3] = {0, t + skip, n - t + skip};
        const int to[3] = {t, n - t, n};
        for (int k = 0; k < 3; ++k) {
            std::vector<VTPoint_<int>> copy(px);
            CountWhitePixelAndSegmentNumberOnLine(copy, from[k], to[k], th.count[k], &th.runs[k], value);
        }
    };
    Thirds inT;
    Thirds outT;
    countThirds(inner, false, inT);
    countThirds(outer, true, outT);
    // The middle third takes the remainder: 100 samples split into 33, 34 and 33.
    const int lengths[3] = {t, n - 2 * t, t};

    int busy = 0;
    int clear = 0;
    int largestExcess = 0;
    for (int k = 0; k < 3; ++k) {
        // The cast drops fractions, so a third is busy when it exceeds a fifth of t by at least
        // one whole pixel. With t 50 the allowance is 10, and a count of 15 gives an excess of 5.
        // A third between 15 and 20 percent is neither busy nor clear.
        const int excess = static_cast<int>(static_cast<float>(outT.count[k]) - 0.2f * t);
        if (excess > 0)
            ++busy;
        largestExcess = std::max(largestExcess, excess);
        if (Ratio(outT.count[k], lengths[k]) < 0.15f)
            ++clear;
    }
    auto applyHint = [&]() {
        if (rotationHint != -1)
            return;
        // The first third is tested before the last, so it wins when both qualify.
        if (Ratio(outT.count[0], lengths[0]) < 0.1f && Ratio(inT.count[0], lengths[0]) > 0.25f)
            rotationHint = 0;
        else if (Ratio(outT.count[2], lengths[2]) < 0.1f && Ratio(inT.count[2], lengths[2]) > 0.25f)
            rotationHint = 1;
    };
    // Expects the line to be clear outward already. Content on a fifth of the inward samples then
    // makes it an edge, otherwise the line is outside.
    auto edgeTest = [&]() {
        if (in.firstHalfCount + in.secondHalfCount >= 0.2f * n) {
            status = LPS_ON_BOUNDARY;
            tilt = TiltOnEdge(record);
        } else {
            status = LPS_OUTSIDE_CODE;
        }
    };
    // Few clear thirds: the halves decide as on a short line, with the
    // second outward line for a small excess.
    auto halvesRule = [&]() {
        // Up to a tenth of the samples may be set outward. With n 300 that is 30, so a count of 37
        // leaves 7: too many to ignore, but few enough to let the second outward line decide.
        const int e = static_cast<int>(static_cast<float>(out.firstHalfCount + out.secondHalfCount) - 0.1f * n);
        if (e > 4) {
            if (e < 10 || e < 0.05f * n) {
                int a = 0;
                int b = 0;
                std::vector<VTPoint_<int>> second;
                GetOuterProbeLinePixels(pixels, direction, 2, second);
                CountWhitePixelAndSegmentNumberOnLine(second, 0, half, a, nullptr, value);
                CountWhitePixelAndSegmentNumberOnLine(second, half + 1, n, b, nullptr, value);
                if (a + b <= 0.1f * n) {
                    out.firstHalfRatio = Ratio(a, half);
                    out.secondHalfRatio = Ratio(b, n - half);
                    edgeTest();
                    return;
                }
            }
            status = LPS_INSIDE_CODE;
            return;
        }
        edgeTest();
    };

    bool decided = false;
    status = LPS_INSIDE_CODE;
    if (busy >= 2 && largestExcess > 4) {
        bool replaced = false;
        // A small excess may be just a rough edge. With t 100 an excess of 9 qualifies, and if the
        // second line has at most one busy third, its counts replace the outward ones and the
        // decision goes on below.
        if ((largestExcess < 10 && largestExcess < 0.25f * t) || largestExcess < 0.05f * t) {
            std::vector<VTPoint_<int>> second;
            GetOuterProbeLinePixels(pixels, direction, 2, second);
            Thirds secondT;
            countThirds(second, true, secondT);
            int secondBusy = 0;
            for (int k = 0; k < 3; ++k)
                secondBusy += static_cast<int>(static_cast<float>(secondT.count[k]) - 0.2f * t) > 0 ? 1 : 0;
            if (secondBusy <= 1) {
                CountWhitePixelAndSegmentNumberOnLine(second, 0, half, out.firstHalfCount, nullptr, value);
                CountWhitePixelAndSegmentNumberOnLine(second, half + 1, n, out.secondHalfCount, nullptr, value);
                setRatios(out);
                replaced = true;
            }
        }
        if (!replaced) {
            status = LPS_INSIDE_CODE;
            if (clear >= 1)
                applyHint();
            decided = true;
        }
    }
    if (!decided) {
        // A half with almost nothing on either side has run past the code, which is enough to call
        // the line outside.
        if ((in.firstHalfRatio < 0.1f && out.firstHalfRatio < 0.1f) ||
            (in.secondHalfRatio < 0.1f && out.secondHalfRatio < 0.1f)) {
            status = LPS_OUTSIDE_CODE;
        } else if (clear < 2) {
            halvesRule();
            if (status == LPS_INSIDE_CODE && clear == 1)
                applyHint();
        } else if (in.firstHalfRatio + in.secondHalfRatio > 0.75f) {
            // Strong inward content with two clear thirds outward settles the status as on the
            // edge; edgeTest is used here for its tilt.
            edgeTest();
            if (status != LPS_ON_BOUNDARY) {
                status = LPS_ON_BOUNDARY;
                tilt = 0;
            }
        } else if (in.firstHalfRatio >= 0.15f && in.secondHalfRatio >= 0.15f) {
            if (Ratio(outT.count[1], lengths[1]) < 0.15f && Ratio(inT.count[1], lengths[1]) < 0.15f)
                applyHint();
            // Inward content must reach at least two thirds of the side. If two or more hold less
            // than a tenth of t, the line is outside.
            int thinInward = 0;
            for (int k = 0; k < 3; ++k)
                thinInward += inT.count[k] < 0.1f * t ? 1 : 0;
            if (thinInward < 2)
                halvesRule();
            else
                status = LPS_OUTSIDE_CODE;
        } else {
            status = LPS_OUTSIDE_CODE;
        }
    }
    // More than 40 outward runs may come from texture rather than bars. The run counts stay 0
    // unless countRuns is set, so the texture test needs it. Tilt is still 0 here, since edgeTest
    // alone sets it, so a line changed to on the edge is accepted without a turn.
    if (status == LPS_INSIDE_CODE && out.firstHalfRuns + out.secondHalfRuns > 40 &&
        IsBoundaryLineOnTexture(pixels, direction))
        status = LPS_ON_BOUNDARY;
    record.status = status;
}

}  // namespace kjq
}  // namespace veltrosan
