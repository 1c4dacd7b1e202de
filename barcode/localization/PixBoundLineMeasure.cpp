/*
 * Decides whether a line lies inside a code, on its edge or outside it. The main measurement turns
 * the record's line into pixels, shifts copies of them inward and outward across the search
 * direction, and counts code pixels and value changes on each copy. Thresholds on those counts
 * give the status, and for an edge the two halves are compared to give the tilt. Results go to the
 * record and the output parameters; the detector's own members are only read. The direction comes
 * in as an argument and need not equal m_direction.
 */
#include <algorithm>
#include <cmath>

#include "api/KJQ_CodeArea.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "localization/PixBoundDetector.h"

namespace veltrosan {
namespace kjq {

namespace {

void SetRatios(BdProbeLineResultInfo& probe, int half, int n)
{
    // A line of one pixel has an empty first half and a line of none has two; their ratios become
    // 0 instead of dividing by zero.
    probe.firstHalfRatio = half > 0 ? static_cast<float>(probe.firstHalfCount) / static_cast<float>(half) : 0.0f;
    probe.secondHalfRatio =
        n - half > 0 ? static_cast<float>(probe.secondHalfCount) / static_cast<float>(n - half) : 0.0f;
}

}  // namespace

// Toward the half that still sees code outward, else toward the fuller
// inward half.
int PixBoundDetector::TiltOnEdge(const BoundLineInfo& r)
{
    const BdProbeLineResultInfo& o = r.outward;
    const BdProbeLineResultInfo& i = r.inward;
    // The 0.08 keeps a few stray pixels from tilting the line: 0.05 against 0 is ignored, while
    // 0.30 against 0.10 exceeds 0.23 and tilts. The inward tests have no such margin.
    if (o.firstHalfRatio > 1.5f * o.secondHalfRatio + 0.08f)
        return 1;
    if (o.secondHalfRatio > 1.5f * o.firstHalfRatio + 0.08f)
        return -1;
    if (i.firstHalfRatio > 1.5f * i.secondHalfRatio)
        return 1;
    if (i.secondHalfRatio > 1.5f * i.firstHalfRatio)
        return -1;
    return 0;
}

int PixBoundDetector::PixelAt(int x, int y) const
{
    // Takes the row first and does no range check of its own; callers test isValidPoint before.
    return m_image->GetMat().at<unsigned char>(y, x);
}

void PixBoundDetector::CountWhitePixelAndSegmentNumberOnLine(std::vector<VTPoint_<int>>& pixels, int from, int to,
                                                             int& count, int* runs, VT_Binary_Color value) const
{
    count = 0;
    int changes = 0;
    int previous = -1;
    from = std::max(from, 0);
    to = std::min(to, static_cast<int>(pixels.size()));
    for (int i = from; i < to; ++i) {
        const VTPoint_<int>& p = pixels[i];
        // Pixels outside the image are skipped without clearing previous, so a change across such
        // a gap still counts. The result in runs is the number of changes, hence 0 for a line of
        // one value.
        if (!m_image->isValidPoint(p.x, p.y))
            continue;
        const int v = PixelAt(p.x, p.y);
        if (v == static_cast<int>(value))
            ++count;
        if (previous >= 0 && v != previous)
            ++changes;
        previous = v;
    }
    if (runs)
        *runs = changes;
}

void PixBoundDetector::GetOuterProbeLinePixels(std::vector<VTPoint_<int>>& pixels, SearchDirection direction,
                                               int distance, std::vector<VTPoint_<int>>& shifted)
{
    // Image rows grow downward, so down and right are the positive directions. A positive distance
    // moves outward and a negative one inward.
    const int s = (direction == SD_DOWN || direction == SD_RIGHT) ? 1 : -1;
    const bool alongY = direction == SD_UP || direction == SD_DOWN;
    shifted.resize(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        shifted[i] = pixels[i];
        if (alongY)
            shifted[i].y += s * distance;
        else
            shifted[i].x += s * distance;
    }
}

bool PixBoundDetector::IsLineMatchSearchDir(const VTPoint_<int>* endpoints, SearchDirection direction,
                                            int tolerance)
{
    const int dx = std::abs(endpoints[0].x - endpoints[1].x);
    const int dy = std::abs(endpoints[0].y - endpoints[1].y);
    // The comparison is strict: with a tolerance of 0 a 45 degree line matches no direction, and
    // with 3 a line of dx 10 and dy 12 still matches up and down.
    if (direction == SD_UP || direction == SD_DOWN)
        return dx + tolerance > dy;
    return dy + tolerance > dx;
}

bool PixBoundDetector::IsBoundaryLineOnTexture(std::vector<VTPoint_<int>>& pixels, SearchDirection direction) const
{
    static const int kDistances[3] = {2, 4, 8};
    int inward = 0;
    int outward = 0;
    std::vector<VTPoint_<int>> shifted;
    // Each distance is probed on both sides, so the two totals cover the same number of lines and
    // can be compared directly.
    for (int d : kDistances) {
        int count = 0;
        int runs = 0;
        GetOuterProbeLinePixels(pixels, direction, -d, shifted);
        CountWhitePixelAndSegmentNumberOnLine(shifted, 0, static_cast<int>(shifted.size()), count, &runs, VBC_WHITE);
        inward += runs;
        GetOuterProbeLinePixels(pixels, direction, d, shifted);
        CountWhitePixelAndSegmentNumberOnLine(shifted, 0, static_cast<int>(shifted.size()), count, &runs, VBC_WHITE);
        outward += runs;
    }
    // Float quotient: an inward mean of 0 against outward changes is texture,
    // 0 against 0 is not (NaN compares false).
    const float inMean = static_cast<float>(inward / 3);
    // The integer division drops the remainder, so totals of 0 to 2 count as a mean of 0. Totals
    // of 12 inward and 21 outward give 4 and 7, and the quotient of 1.75 is texture.
    const float outMean = static_cast<float>(outward / 3);
    return outMean / inMean > 1.7f;
}

float PixBoundDetector::EstimateLineWhitePixelRatio(const VTPoint_<int>* endpoints) const
{
    const VT_LineSegmentEnhanced line(endpoints[0], endpoints[1]);
    VT_BinaryImageProbeLine::ParameterObject p(m_image, endpoints[0], endpoints[1]);
    // Long lines are sampled more coarsely to bound the work: a length of 600 gives a step of 3,
    // about 200 samples.
    p.step = line.GetPixelLength() / 256 + 1;
    const VT_BinaryImageProbeLine probe(p, 0);
    const float ratio = probe.CalcWhitePixelRatio();
    // A ratio outside 0..1, NaN included, is reported as 0.
    return ratio >= 0.0f && ratio <= 1.0f ? ratio : 0.0f;
}

void PixBoundDetector::CalculateLineInfoRelatedToBoundary(BoundLineInfo& record, SearchDirection direction,
                                                          bool countRuns, LinePositionStatus& status, int& tilt,
                                                          int farDistance, bool darkMarks) const
{
    const unsigned char value = TargetValue(darkMarks);
    const VT_LineSegmentEnhanced line(record.first, record.second);
    std::vector<VTPoint_<int>> pixels;
    line.Pixelate(pixels, VPM_SAMPLED_LINE, line.GetPixelLength() / 256 + 1, -1);
    const int n = static_cast<int>(pixels.size());
    const int half = n / 2;
    const int third = n / 3;
    // The middle part takes the remainder of the division: 100 pixels give halves of 50, outer
    // thirds of 33 and a middle of 34.
    const int midLen = n - 2 * third;
    const int s = (direction == SD_DOWN || direction == SD_RIGHT) ? 1 : -1;
    const bool alongY = direction == SD_UP || direction == SD_DOWN;

    // A far probe that would leave the image looks one pixel out instead.
    if (farDistance > 0 && n > 0) {
        const int limit = alongY ? m_height : m_width;
        const int a = (alongY ? record.first.y : record.first.x) + s * farDistance;
        const int b = (alongY ? record.second.y : record.second.x) + s * farDistance;
        if (a < 0 || a >= limit || b < 0 || b >= limit)
            farDistance = 1;
    }

    // Has to come before the counting, because the inward counts below are incremented in place.
    record.InitProbes();
    BdProbeLineResultInfo& in = record.inward;
    BdProbeLineResultInfo& out = record.outward;
    auto shiftedCount = [&](int distance, int from, int to, int& count, int* runs) {
        std::vector<VTPoint_<int>> shifted;
        GetOuterProbeLinePixels(pixels, direction, distance, shifted);
        CountWhitePixelAndSegmentNumberOnLine(shifted, from, to, count, runs, static_cast<VT_Binary_Color>(value));
    };

    {
        // The inward probe is one pixel inside the line. One pass fills the halves and the middle
        // third, which overlaps both halves.
        std::vector<VTPoint_<int>> shifted;
        GetOuterProbeLinePixels(pixels, direction, -1, shifted);
        for (int i = 0; i < n; ++i) {
            const VTPoint_<int>& p = shifted[i];
            if (!m_image->isValidPoint(p.x, p.y) || PixelAt(p.x, p.y) != value)
                continue;
            if (i < half)
                ++in.firstHalfCount;
            else
                ++in.secondHalfCount;
            if (i >= third && i < n - third)
                ++in.middleThirdCount;
        }
    }
    // Without run counting the outward side is not probed; it takes the inward counts, and the far
    // probe gets no counts either.
    if (!countRuns) {
        out.firstHalfCount = in.firstHalfCount;
        out.secondHalfCount = in.secondHalfCount;
        out.middleThirdCount = in.middleThirdCount;
    } else {
        shiftedCount(1, 0, half, out.firstHalfCount, &out.firstHalfRuns);
        shiftedCount(1, half + 1, n, out.secondHalfCount, &out.secondHalfRuns);
        shiftedCount(1, third, n - third, out.middleThirdCount, nullptr);
        if (farDistance > 0) {
            shiftedCount(farDistance, 1, half, record.farProbe.firstHalfCount, nullptr);
            shiftedCount(farDistance, half + 1, n, record.farProbe.secondHalfCount, nullptr);
        }
    }
    SetRatios(in, half, n);
    SetRatios(out, half, n);
    tilt = 0;

    BdProbeLineResultInfo second;
    bool haveSecond = false;
    // The line two pixels out is measured only when the nearer one is in doubt, and at most once
    // per call.
    auto countSecond = [&]() {
        if (haveSecond)
            return;
        shiftedCount(2, 0, half, second.firstHalfCount, &second.firstHalfRuns);
        shiftedCount(2, half + 1, n, second.secondHalfCount, &second.secondHalfRuns);
        shiftedCount(2, third, n - third, second.middleThirdCount, nullptr);
        SetRatios(second, half, n);
        haveSecond = true;
    };

    LinePositionStatus result = LPS_INSIDE_CODE;
    bool outwardNearlyFree = false;
    // The middle third may hold 20 percent of code pixels and still pass as quiet. With a middle
    // of 34 the allowance is 6.8: a count of 7 leaves no excess, 10 leaves 3 and asks the line two
    // pixels out, and 20 leaves 13, which means inside the code.
    const int excess = static_cast<int>(static_cast<float>(out.middleThirdCount) - 0.2f * static_cast<float>(midLen));
    if (excess < 1) {
        outwardNearlyFree = true;
    } else if ((excess < 10 && excess < 0.25f * midLen) || excess < 0.05f * midLen) {
        countSecond();
        outwardNearlyFree = second.middleThirdCount <= 0.2f * midLen;
    }

    if (outwardNearlyFree) {
        const BdProbeLineResultInfo& f = record.farProbe;
        // Used once the outward side is accepted as quiet, so the inward side decides: code on at
        // least 20 percent of the line makes it an edge, less puts it outside.
        auto edgeTest = [&]() {
            if (in.firstHalfCount + in.secondHalfCount >= 0.2f * n) {
                result = LPS_ON_BOUNDARY;
                tilt = TiltOnEdge(record);
            } else {
                result = LPS_OUTSIDE_CODE;
            }
        };
        if (f.firstHalfCount > 0.2f * half && f.secondHalfCount > 0.2f * (n - half)) {
            result = LPS_INSIDE_CODE;  // a space inside the code
        } else if ((in.firstHalfRatio < 0.1f && out.firstHalfRatio < 0.1f) ||
                   (in.secondHalfRatio < 0.1f && out.secondHalfRatio < 0.1f)) {
            // One half sees almost nothing on either side, so the line usually runs past the code.
            // It still counts as an edge when more than 80 percent of its own pixels are code, as
            // on a bar one pixel thick.
            int onLine = 0;
            CountWhitePixelAndSegmentNumberOnLine(pixels, 0, n, onLine, nullptr, static_cast<VT_Binary_Color>(value));
            result = onLine <= 0.8f * n ? LPS_OUTSIDE_CODE : LPS_ON_BOUNDARY;
        } else {
            // The whole line is held to a stricter 10 percent than the middle third, which catches
            // code near the ends. With 100 pixels, 14 code pixels leave an excess of 4, small
            // enough to ask the line two pixels out.
            int e = static_cast<int>(static_cast<float>(out.firstHalfCount + out.secondHalfCount) - 0.1f * n);
            // If that line was already measured and is nearly empty, the pixels next to the edge
            // are taken as roughness and the excess is dropped.
            if (haveSecond && second.firstHalfCount + second.secondHalfCount < 0.1f * n)
                e = 0;
            if (e > 0) {
                if (e < 10 || e < 0.05f * n) {
                    countSecond();
                    if (second.firstHalfCount + second.secondHalfCount <= 0.1f * n)
                        edgeTest();
                    else
                        result = LPS_INSIDE_CODE;
                } else {
                    result = LPS_INSIDE_CODE;
                }
            } else {
                edgeTest();
            }
        }
    }
    // Has to follow the edge test, whose tilt uses the ratios one pixel out. From here the record
    // holds ratios from two pixels out beside counts from one pixel out.
    if (haveSecond) {
        out.firstHalfRatio = second.firstHalfRatio;
        out.secondHalfRatio = second.secondHalfRatio;
    }

    // Checked last because it costs six more probe lines. More than 40 changes just outside,
    // growing further outward, point to a textured background and not to code. The tilt stays 0
    // here, since only the edge test sets it and that never leaves the status at inside.
    if (result == LPS_INSIDE_CODE && out.firstHalfRuns + out.secondHalfRuns > 40 &&
        IsBoundaryLineOnTexture(pixels, direction))
        result = LPS_ON_BOUNDARY;
    record.status = result;
    status = result;
}

}  // namespace kjq
}  // namespace veltrosan
