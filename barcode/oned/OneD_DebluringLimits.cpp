/*
 * Turns the column profile of an image into a list of bar edges. segmentGrad makes the profile and
 * the peak and valley lists, and segmentBar passes them to cropHist, which cuts them in place
 * around the centre. segmentBar then trims the valleys to one fewer than the peaks, because
 * findMostGrad pairs them by index to place edges on the steepest steps. The closing edge has no
 * valley to bound it and is searched for last. Peaks and valleys are column positions and must be
 * in ascending order.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "falvex/VT_ImageProcess.h"
#include "oned/OneD_Debluring.h"

// The left and right limits of a linear code from its darkness profile:
// the run of bars around a column inside the code, cut at the quiet zones.
namespace veltrosan {
namespace kjq {

namespace {

// Steps that would reach outside the profile count as 0, so callers may ask for positions next to
// the borders.
double Step(const double* p, int count, int k)
{
    return k >= 0 && k + 1 < count ? p[k + 1] - p[k] : 0.0;
}

// The column of the steepest step in [from, to) in one direction, preferring
// columns inside a monotonic flank.
int SteepestStep(const double* p, int count, int from, int to, bool decrease)
{
    from = std::max(from, 0);
    to = std::min(to, count - 1);
    int best = -1;
    int fallback = -1;
    double bestStep = 0.0;
    double fallbackStep = 0.0;
    for (int k = from; k < to; ++k) {
        const double s = decrease ? -Step(p, count, k) : Step(p, count, k);
        if (fallback < 0 || s > fallbackStep) {
            fallback = k;
            fallbackStep = s;
        }
        if (IsPosMatchInDecreaseDir(p, count, k, decrease) && (best < 0 || s > bestStep)) {
            best = k;
            bestStep = s;
        }
    }
    return best >= 0 ? best : fallback;
}

}  // namespace

// Checks the step at the position and those on both sides: none may go against the wanted
// direction by 2 or more. Small ripple below that is tolerated.
bool IsPosMatchInDecreaseDir(const double* profile, int count, int position, bool decrease)
{
    const double sign = decrease ? 1.0 : -1.0;
    return sign * Step(profile, count, position - 1) < 2.0 && sign * Step(profile, count, position + 1) < 2.0 &&
           sign * Step(profile, count, position) < 2.0;
}

// Walks from the bar at the centre to both sides until a gap is wide enough to be a quiet zone. If
// no usable pair of peak and valley exists, the lists stay as they are and the limits are 0 and
// limit.
void cropHist(std::vector<int>& peaks, std::vector<int>& valleys, int centre, int& start, int& end, int limit)
{
    start = 0;
    end = limit;
    if (peaks.empty() || valleys.empty())
        return;
    int anchor = 0;
    for (int i = 0; i < static_cast<int>(peaks.size()); ++i)
        if (peaks[i] <= centre)
            anchor = i;
    auto valleyAfter = [&](int peak) {
        for (int v = 0; v < static_cast<int>(valleys.size()); ++v)
            if (valleys[v] >= peaks[peak])
                return v;
        return -1;
    };
    int valley = valleyAfter(anchor);
    // The last bar may have no valley behind it, so the walk starts one bar earlier.
    if (valley < 0) {
        if (anchor == 0)
            return;
        --anchor;
        valley = valleyAfter(anchor);
        if (valley < 0)
            return;
    }

    const int np = static_cast<int>(peaks.size());
    // With the anchor at 500 and outer peaks at 100 and 700, reach is 120, so only peaks between
    // 380 and 620 are counted. The counts set how many gaps must pass before a quiet zone is
    // accepted, with six as the least.
    const double reach = 0.6 * std::min(peaks[anchor] - peaks.front(), peaks.back() - peaks[anchor]);
    int leftCount = 0;
    int rightCount = 0;
    for (int i = 0; i <= anchor; ++i)
        leftCount += peaks[i] > peaks[anchor] - reach;
    for (int i = anchor; i < np; ++i)
        rightCount += peaks[i] < peaks[anchor] + reach;
    const int minLeft = std::max(6, leftCount);
    const int minRight = std::max(6, rightCount);

    // Both walks share these two, so the rightward walk starts with the spacing learnt on the
    // left.
    int smallest = 0;
    int largest = 0;
    // One gap between a bar centre and a space centre; true stops the walk.
    auto quietZone = [&](int gap, int steps, int minSteps) {
        gap = std::abs(gap);
        if (steps >= minSteps && largest > 0) {
            // With gaps from 4 to 10 a quiet zone must exceed 30. With gaps from 4 to 16 the
            // widths are uneven, the largest is taken as a wide element, and 24 is enough.
            const bool uneven = largest > 3.5 * smallest;
            if (gap > (uneven ? 1.5 : 3.0) * largest)
                return true;
        }
        // A gap of one column counts as 2 in the smallest, so that it does not make the spacing
        // look uneven too easily.
        const int counted = gap == 1 ? 2 : gap;
        smallest = smallest == 0 ? counted : std::min(smallest, counted);
        largest = std::max(largest, gap);
        return false;
    };

    // Leftwards: the valley before the current peak, then the peak before it.
    int leftPeak = anchor;
    int leftValley = valley;
    bool ranOff = true;
    // v is the valley after peak p, so v - 1 is the one before it. The valley next to the quiet
    // gap becomes the limit.
    for (int p = anchor, v = valley, steps = 0;;) {
        if (v - 1 < 0)
            break;
        if (quietZone(peaks[p] - valleys[v - 1], ++steps, minLeft)) {
            leftValley = v - 1;
            ranOff = false;
            break;
        }
        --v;
        leftValley = v;
        if (p - 1 < 0)
            break;
        if (quietZone(valleys[v] - peaks[p - 1], ++steps, minLeft)) {
            ranOff = false;
            break;
        }
        --p;
        leftPeak = p;
    }
    // A valley to the right of the leftmost kept peak can't bound it, so the start falls back to
    // 0.
    if (leftValley >= 0 && valleys[leftValley] > peaks[leftPeak])
        leftValley = -1;
    start = ranOff || leftValley < 0 ? 0 : valleys[leftValley];

    // Rightwards: the next peak, then the valley after it.
    int rightPeak = anchor;
    int rightValley = valley;
    ranOff = true;
    for (int p = anchor, v = valley, steps = 0;;) {
        if (p + 1 >= np)
            break;
        if (quietZone(peaks[p + 1] - valleys[v], ++steps, minRight)) {
            ranOff = false;
            break;
        }
        ++p;
        rightPeak = p;
        if (v + 1 >= static_cast<int>(valleys.size()))
            break;
        if (quietZone(valleys[v + 1] - peaks[p], ++steps, minRight)) {
            rightValley = v + 1;
            ranOff = false;
            break;
        }
        ++v;
        rightValley = v;
    }
    // Likewise a valley before the last kept peak is no right limit, and end becomes limit.
    if (valleys[rightValley] < peaks[rightPeak])
        ranOff = true;
    end = ranOff ? limit : valleys[rightValley];

    std::vector<int> keptPeaks(peaks.begin() + leftPeak, peaks.begin() + rightPeak + 1);
    std::vector<int> keptValleys;
    for (int v : valleys)
        if (v >= start && v <= end)
            keptValleys.push_back(v);
    peaks.swap(keptPeaks);
    valleys.swap(keptValleys);
}

// Adds one rising edge, then a fall and a rise for each space, so n bars give 2n - 1 edges and the
// last bar is still open.
void findMostGrad(const double* profile, int count, const std::vector<int>& peaks, const std::vector<int>& valleys,
                  int start, std::vector<int>& edges)
{
    if (peaks.empty())
        return;
    edges.push_back(SteepestStep(profile, count, start, peaks.front(), false));
    for (size_t i = 0; i < valleys.size() && i + 1 < peaks.size(); ++i) {
        edges.push_back(SteepestStep(profile, count, peaks[i], valleys[i], true));
        edges.push_back(SteepestStep(profile, count, valleys[i], peaks[i + 1], false));
    }
}

bool segmentBar(const double* profile, int count, std::vector<int>& peaks, std::vector<int>& valleys,
                std::vector<int>& edges, int limit, int centre)
{
    edges.clear();
    int start = 0;
    int end = limit;
    // Only start is used further on; end has already done its work in choosing the kept valleys.
    cropHist(peaks, valleys, centre, start, end, limit);
    (void)end;
    // One bar more than spaces between them.
    while (!valleys.empty() && valleys.size() >= peaks.size()) {
        if (valleys.front() < peaks.front())
            valleys.erase(valleys.begin());
        else
            valleys.pop_back();
    }
    if (peaks.empty() || valleys.size() + 1 != peaks.size())
        return false;
    findMostGrad(profile, count, peaks, valleys, start, edges);

    // The closing edge: the steepest fall after the last bar, up to a run of
    // five flat steps behind it.
    int best = -1;
    double strength = 0.0;
    // Only a stronger fall resets this count, so the five flat steps need not be adjacent. None
    // count before the first fall is found.
    int flat = 0;
    for (int k = peaks.back(); k + 1 < count; ++k) {
        const double fall = -Step(profile, count, k);
        if (fall > strength) {
            strength = fall;
            best = k;
            flat = 0;
        } else if (best >= 0 && std::fabs(fall) < 5.0 && ++flat >= 5) {
            break;
        }
    }
    // Without a clear fall the last bar can't be closed, so its rising edge is removed and the
    // list ends on a fall. Three bars give six edges, or four if the last stays open.
    if (best >= 0 && strength > 1.0)
        edges.push_back(best);
    else if (!edges.empty())
        edges.pop_back();
    return edges.size() >= 3;
}

// The edges are cleared first, so an unusable image or a failed projection leaves the list empty.
bool segmentGrad(VTMatrix* image, std::vector<int>& edges, int limit, int centre)
{
    edges.clear();
    if (!image || image->empty() || image->cols() < 3)
        return false;
    VTArrayRef<double> profile =
        VT_ImageProcess::GetImgGrayProjection(image, 0, image->cols() - 1, 0, image->rows() - 1, true);
    if (!profile)
        return false;
    std::vector<int> peaks, valleys, smallPeaks, smallValleys;
    SeekGrayImgPeakValleys(profile->data(), profile->size(), peaks, valleys, smallPeaks, smallValleys, false, 3);
    return segmentBar(profile->data(), profile->size(), peaks, valleys, edges, limit, centre);
}

}  // namespace kjq
}  // namespace veltrosan
