// The timing-pattern walk of the DataMatrix classifier: a warped side is
// followed chunk by chunk, each chunk looking for evenly alternating modules.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "classification/DataMatrixClassifier.h"
#include "localization/KJQBoundDetectorBase.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

// Judges the runs of one probe line as a timing pattern and, only when they pass, folds them into
// the running estimate. Runs at even and odd positions are each held to their own mean, so dark
// modules printed wider than light ones still pass. On false, count and moduleSize are untouched.
bool DataMatrixClassifier::isTimingPatternVec(const std::vector<SegmentInfo>& runs, int& count, float& moduleSize)
{
    const int m = static_cast<int>(runs.size()) - 1;  // the last run may be cut off
    // At least four runs are needed, the dropped last one included; an empty list gives m = -1 and
    // fails here too.
    if (m <= 2)
        return false;
    const int h = m / 2;
    float even = 0.0f, odd = 0.0f;
    for (int i = 0; i < m; ++i)
        (i % 2 == 0 ? even : odd) += static_cast<float>(runs[static_cast<std::size_t>(i)].length);
    // With m = 5, h is 2: three runs sit at even positions and two at odd ones.
    even /= static_cast<float>(m % 2 == 1 ? h + 1 : h);
    odd /= static_cast<float>(h);
    for (int i = 0; i < m; ++i) {
        const float average = i % 2 == 0 ? even : odd;
        if (std::fabs(static_cast<float>(runs[static_cast<std::size_t>(i)].length) - average) > 0.2f * average)
            return false;
    }
    // The mean of both averages: even 6 and odd 4 give a period of 5.
    const float period = (static_cast<float>(h) * even + static_cast<float>(h) * odd) / static_cast<float>(2 * h);
    if (std::fabs(period - moduleSize) <= 0.2f * period) {
        // Weighted mean over all modules so far. With count 8 at size 5 and h = 3, even 6, odd 5,
        // this gives (40 + 18 + 15) / 14 = 5.21, and count becomes 14.
        moduleSize = (static_cast<float>(count) * moduleSize + static_cast<float>(h) * even +
                      static_cast<float>(h) * odd) /
                     static_cast<float>(2 * h + count);
        count += 2 * h;
    } else if (count < 2 * h) {
        // A period that disagrees replaces the estimate only if it rests on more modules. The
        // first pattern found lands here, because a moduleSize of 0 never agrees.
        count = 2 * h;
        moduleSize = period;
    }
    return true;
}

// Tries the segment at several sideways offsets and stops at the first that shows a pattern.
// Offsets whose end points leave the image are skipped.
bool DataMatrixClassifier::isTimingPatternSegment(int index, VTPoint_<int> start, VTPoint_<int> end, int& count,
                                                  float& moduleSize)
{
    const int extent = std::max(std::abs(end.x - start.x), std::abs(end.y - start.y));
    const VT_LineSegmentEnhanced segment(start, end);
    const int width = m_image->cols(), height = m_image->rows();
    auto inside = [width, height](const VTPoint_<int>& p) { return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height; };
    for (int k = 0; k < kProbeCount; ++k) {
        // Each shift starts from the untouched segment, so the offsets do not add up.
        VT_LineSegmentEnhanced moved(segment);
        moved.TranslateBasedOnDirection(LSTD_RIGHT_NORMAL, probeDistances[k]);
        if (!inside(moved.startPoint) || !inside(moved.endPoint))
            continue;
        VT_BinaryImageProbeLine::ParameterObject parameter(m_image, moved.startPoint, moved.endPoint);
        parameter.probeMode = 1;
        parameter.step = 1;
        // Only the first chunk of a side asks for a white start; later ones may begin on either
        // colour.
        parameter.firstSegmentColor = index == 0 ? VBC_WHITE : VBC_ANY;
        parameter.completeFirstSegment = true;
        const VT_BinaryImageProbeLine probe(parameter, 0);
        const auto& runs = probe.GetSegmentInfoVector();
        // The pattern test ignores the last run, so an overlong one must be caught here: on an
        // extent of 100, at most 40 pixels.
        if (!runs.empty() && static_cast<float>(runs.back().length) <= 0.4f * static_cast<float>(extent) &&
            isTimingPatternVec(runs, count, moduleSize))
            return true;
    }
    return false;
}

void DataMatrixClassifier::IdentifyBorderBySegments(int side)
{
    // Sides 2 and 3 are walked backwards so that an upright zone is walked
    // in rising coordinates on every side.
    VTPoint_<int> a = m_zone.GetVertex(side), b = m_zone.GetVertex((side + 1) % 4);
    if (side >= 2)
        std::swap(a, b);
    const int dx = b.x - a.x, dy = b.y - a.y;
    // The walk advances along the longer axis; a side at exactly 45 degrees counts as horizontal.
    const bool alongY = std::abs(dx) < std::abs(dy);
    auto main = [alongY](const VTPoint_<int>& p) { return alongY ? p.y : p.x; };
    auto other = [alongY](const VTPoint_<int>& p) { return alongY ? p.x : p.y; };
    auto make = [alongY](int mainValue, int otherValue) {
        return alongY ? VTPoint_<int>(otherValue, mainValue) : VTPoint_<int>(mainValue, otherValue);
    };
    const int span = main(b) - main(a);
    if (span == 0)
        return;
    const int direction = span > 0 ? 1 : -1;
    // Every chunk moves at least one pixel towards b, so the walk ends.
    auto forward = [direction](int length) { return direction * std::max(std::abs(length), 1); };
    // Until a module size is known, a chunk is a fifth of the side.
    int step = forward(span / 5);
    float slope = static_cast<float>(other(b) - other(a)) / static_cast<float>(span);
    const VT_LS_Translating_Direction shiftDirection = std::abs(dx) >= std::abs(dy) ? LSTD_LEFT_NORMAL : LSTD_RIGHT_NORMAL;
    static const SearchDirection kSearch[4] = {SD_UP, SD_RIGHT, SD_DOWN, SD_LEFT};

    int count = 0, successes = 0, chunks = 0;
    float m = 0.0f;
    KJQBoundDetectorBase detector(m_image);
    VTPoint_<int> p = a;
    for (int i = 0; successes < 3; ++i) {
        const int nextMain = main(p) + step;
        // A chunk that would pass the end of the side is not probed, so a short tail stays
        // unjudged.
        if ((direction > 0 && nextMain > main(b)) || (direction < 0 && nextMain < main(b)))
            break;
        ++chunks;
        VTPoint_<int> q = make(nextMain, static_cast<int>(static_cast<float>(other(p)) + static_cast<float>(step) * slope));
        if (isTimingPatternSegment(i, p, q, count, m)) {
            ++successes;
            // Once m is known, chunks span about eight modules: m = 5.2 gives 41 pixels.
            step = forward(static_cast<int>(8.0f * m));
            p = q;
            continue;
        }
        // No timing here: the true border may lie off the chunk.
        VT_LineSegmentEnhanced line(p, q);
        line.TranslateBasedOnDirection(shiftDirection, m > 0.0f ? static_cast<int>(m) : 10);
        VT_LineSegmentEnhanced bound;
        float score = 0.0f;
        bool good = false;
        detector.SearchForBarcodeBoundLine(line, kSearch[side], false, m > 0.0f ? MathUtils::round(m) : 10, false, bound,
                                           score, good, nullptr, false, 0, false, -1, nullptr, nullptr, false);
        if (bound.GetPixelLength() <= 3)
            return;  // lost the border: the side stays as it was
        // The found end is taken over only if it lies ahead of p; otherwise the planned q stands
        // and the walk still advances.
        if (direction * (main(bound.endPoint) - main(p)) > 0)
            q = bound.endPoint;
        if (isTimingPatternSegment(i, bound.startPoint, bound.endPoint, count, m)) {
            ++successes;
            // The slope follows the found border, so later chunks bend with a warped side. A zero
            // span would divide by zero and keeps the old slope.
            const int boundSpan = main(bound.endPoint) - main(bound.startPoint);
            if (boundSpan != 0)
                slope = static_cast<float>(other(bound.endPoint) - other(bound.startPoint)) / static_cast<float>(boundSpan);
            step = forward(static_cast<int>(8.0f * m));
        }
        p = q;
    }
    // Short walks pass with fewer hits: one success in three chunks is enough (3 / 2 = 1), one in
    // four is not.
    if (successes >= 3 || (successes >= 1 && successes >= chunks / 2)) {
        auto& scanner = borderScanners[static_cast<std::size_t>(side)];
        scanner.status = BORDER_DASHED;
        scanner.moduleSize = m;
    }
}

}  // namespace kjq
}  // namespace veltrosan
