/*
 * Measures point lists and one-dimensional profiles: bounding boxes, smoothing, extremes, regular
 * spacing and likeness of waves. No state is kept between calls; everything passes through the
 * caller's vectors. SeekPeakValleys adds to its output lists and reads their last entries, whereas
 * the other functions replace what they write.
 */
#include "scanlocators/MarkMatrixStatistics.h"

#include <climits>
#include <cstdlib>

#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

void GetMinAndMaxCoords(const VTPoint_<int>* points, int count, std::vector<int>& box)
{
    // The limits start inverted so that the first point sets all four. With a count of 0 they stay
    // that way, minimum above maximum.
    box.assign({INT_MAX, INT_MIN, INT_MAX, INT_MIN});
    for (int i = 0; i < count; ++i) {
        box[0] = std::min(box[0], points[i].x);
        box[1] = std::max(box[1], points[i].x);
        box[2] = std::min(box[2], points[i].y);
        box[3] = std::max(box[3], points[i].y);
    }
}

void GetMinAndMaxCoords(const std::vector<VTPoint_<int>>& points, std::vector<int>& box)
{
    GetMinAndMaxCoords(points.data(), static_cast<int>(points.size()), box);
}

void MeanFilterVector(std::vector<double>& values, int width)
{
    const int half = width < 2 ? 1 : width / 2;
    const int n = static_cast<int>(values.size());
    // The means go to a separate vector because later windows still need the unsmoothed values.
    // Windows shrink at the ends and divide by what they hold: {3, 6, 9} with width 3 becomes
    // {4.5, 6, 7.5}.
    std::vector<double> out(values.size());
    for (int i = 0; i < n; ++i) {
        const int from = std::max(0, i - half), to = std::min(n - 1, i + half);
        double sum = 0;
        for (int k = from; k <= to; ++k)
            sum += values[static_cast<size_t>(k)];
        out[static_cast<size_t>(i)] = sum / (to - from + 1);
    }
    values.swap(out);
}

void SeekPeakValleys(const std::vector<double>& values, float minStep, std::vector<int>& peaks,
                     std::vector<int>& valleys, int minWidth, int start, float minAbsValue)
{
    const int size = static_cast<int>(values.size());
    // prev is the last accepted extreme, or the sample at the start before there is one; cand is
    // the sample under test and k + 1 looks ahead of it. With minStep 10 and minAbsValue 0, {0, 0,
    // 40, 0, 40} gives peak 2 and valley 3. The last sample is only looked at, never reported.
    int prev = 0, cand = 0;
    bool resetPrev = true, resetCand = true;
    auto at = [&](int i) { return values[static_cast<size_t>(i)]; };
    for (int k = std::max(0, start) + 1; k < size - 1; ++k) {
        if (resetPrev)
            prev = k - 1;
        if (resetCand)
            cand = k;
        resetPrev = false;
        resetCand = false;
        if (std::fabs(at(cand)) < minAbsValue) {
            resetCand = true;
            continue;
        }
        const double d1 = at(cand) - at(prev);
        if (std::fabs(d1) < minStep || (cand - prev < minWidth && std::fabs(d1) < 30)) {
            resetCand = true;
            continue;
        }
        const double d2 = at(cand) - at(k + 1);
        // The profile still moves on in the same direction, or is level with the candidate, so the
        // candidate slides forward. On a flat top its last sample is the one that counts.
        if (d1 * d2 <= 0) {
            resetCand = true;
            continue;
        }
        // The way back is still too small or too short. The candidate stays and only k advances,
        // so a slow fall can add up over several samples.
        if (std::fabs(d2) < minStep || ((k + 1) - cand < minWidth && std::fabs(d2) < 30))
            continue;
        int index = -1;
        if (d1 > 0) {
            for (int i = cand; i <= k; ++i)
                if (at(i) > 0 && (index < 0 || at(i) > at(index)))
                    index = i;
            // Two peaks with no valley between them: the new one was measured as a rise from prev,
            // the old one, so it is higher and takes its place. Valleys mirror this below.
            if (!peaks.empty() && !valleys.empty() && peaks.back() > valleys.back())
                peaks.pop_back();
            peaks.push_back(index < 0 ? cand : index);
        } else {
            for (int i = cand; i <= k; ++i)
                if (at(i) < 256 && (index < 0 || at(i) < at(index)))
                    index = i;
            if (!peaks.empty() && !valleys.empty() && valleys.back() > peaks.back())
                valleys.pop_back();
            valleys.push_back(index < 0 ? cand : index);
        }
        if (index < 0)
            index = cand;
        prev = index;
        cand = k + 1;
    }
}

void FindDataMatchedDistanceRequirement(const std::vector<int>& positions, int startIndex, float pitch,
                                        std::vector<int>& matched)
{
    if (positions.empty() || startIndex < 0 || startIndex >= static_cast<int>(positions.size()))
        return;
    const int p = MathUtils::round(pitch);
    const int tolerance = std::max(2, MathUtils::round(0.3f * pitch));
    std::vector<int> working = {positions[static_cast<size_t>(startIndex)]};
    // A pitch that rounds to 0 would divide by zero in the remainder below, so only the start
    // position is returned.
    if (p <= 0) {
        matched = working;
        return;
    }
    // Passes repeat until nothing joins, because a new member can bring others within reach. With
    // pitch 10 (tolerance 3) from 0, position 25 fails at first but joins once 12 is in, 13 away.
    // A position already in the set is its own nearest member and is skipped, which ends the loop
    // and drops duplicates. The result is in order of joining, not sorted.
    for (bool added = true; added;) {
        added = false;
        for (int h : positions) {
            int nearest = working.front();
            for (int w : working)
                if (std::abs(h - w) < std::abs(h - nearest))
                    nearest = w;
            if (h == nearest)
                continue;
            const int dist = std::abs(h - nearest), rest = dist % p;
            if (dist > p - tolerance && (rest <= tolerance || p - rest <= tolerance)) {
                working.push_back(h);
                added = true;
            }
        }
    }
    matched = working;
}

int CompareWavesShape(const std::vector<double>& profile, const std::vector<int>& positions, int halfWidth,
                      std::vector<int>& similar, float ratio)
{
    if (positions.size() < 2)
        return 1;
    const int n = static_cast<int>(profile.size());
    std::vector<float> heights;
    std::vector<double> left, right;
    for (int p : positions) {
        left.clear();
        right.clear();
        // Differences are taken from the value at p, so the walls of a valley count as positive. A
        // position outside the profile collects no samples and gets height 0.
        for (int k = 1; k <= halfWidth && p >= 0 && p < n; ++k) {
            if (p - k >= 0)
                left.push_back(profile[static_cast<size_t>(p - k)] - profile[static_cast<size_t>(p)]);
            if (p + k < n)
                right.push_back(profile[static_cast<size_t>(p + k)] - profile[static_cast<size_t>(p)]);
        }
        const int l = FindIndexOfMaxVal(left), r = FindIndexOfMaxVal(right);
        const double hl = l < 0 ? 0.0 : std::fabs(left[static_cast<size_t>(l)]);
        const double hr = r < 0 ? 0.0 : std::fabs(right[static_cast<size_t>(r)]);
        heights.push_back(static_cast<float>(std::max(hl, hr)));
    }
    // CalcMinAndMaxValOfVector sorts in place, and heights must stay in step with positions, so it
    // works on a copy.
    std::vector<float> sorted = heights;
    // Two waves are both the highest share (it holds at least two).
    float lowHigh[2] = {0.0f, (heights[0] + heights[1]) / 2};
    CalcMinAndMaxValOfVector(sorted, ratio, lowHigh);
    const float high = lowHigh[1];
    similar.clear();
    for (size_t i = 0; i < positions.size(); ++i) {
        const float h = heights[i], small = std::min(h, high), large = std::max(h, high);
        // The equality admits waves when high is 0, where the ratio cannot be formed. For high =
        // 50 a height of 41 passes, but 40 gives exactly 1.25 and fails.
        if (h == high || (small > 0 && large / small < 1.25f))
            similar.push_back(positions[i]);
    }
    return static_cast<int>(similar.size());
}

}  // namespace kjq
}  // namespace veltrosan
