#pragma once

// Robust means and extremes of number vectors for the mark-matrix bound
// detector and the direct-part-mark stage, which depends on their exact
// numbers, truncations included.

#include <algorithm>
#include <cmath>
#include <vector>

#include "ostrune/VTExport.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// Mean of the first (int)(size * ratio) values, at least one of a non-empty
// vector; -1 for an empty one. The running sum is truncated to an int after
// every addition ({1.5, 1.5, 1.5} gives 1.0).
template <typename T>
float CalcMeanValOfVector(const std::vector<T>& values, float ratio)
{
    if (values.empty())
        return -1.0f;
    const int n = std::min(static_cast<int>(values.size()),
                           std::max(1, static_cast<int>(static_cast<float>(values.size()) * ratio)));
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum = static_cast<int>(static_cast<T>(sum) + values[static_cast<size_t>(i)]);
    return static_cast<float>(sum) / static_cast<float>(n);
}

// Index of the first value whose integer part beats the running maximum
// (held as an int), so {5.7, 5.9} gives 1 and {5.0, 5.0} gives 0; -1 when empty.
template <typename T>
int FindIndexOfMaxVal(const std::vector<T>& values)
{
    int best = -1000000, index = -1;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] > best) {
            best = static_cast<int>(values[i]);
            index = static_cast<int>(i);
        }
    return index;
}

// Population mean and standard deviation; nothing written for an empty vector.
template <typename T>
void CalcVariance(const std::vector<T>& values, float& mean, float& deviation)
{
    if (values.empty())
        return;
    float sum = 0.0f;
    for (const T& v : values)
        sum += static_cast<float>(v);
    const float m = sum / static_cast<float>(values.size());
    float squares = 0.0f;
    for (const T& v : values)
        squares += (static_cast<float>(v) - m) * (static_cast<float>(v) - m);
    mean = m;
    deviation = std::sqrt(squares / static_cast<float>(values.size()));
}

// Sorts values and writes the means of the n lowest and n highest, n =
// (int)(size * ratio) but at least 2; nothing for fewer than 3 values.
template <typename T>
void CalcMinAndMaxValOfVector(std::vector<T>& values, float ratio, float* lowHigh)
{
    if (values.size() < 3)
        return;
    std::sort(values.begin(), values.end(),
              [](const T& a, const T& b) { return static_cast<float>(a) < static_cast<float>(b); });
    const int size = static_cast<int>(values.size());
    const int n = std::min(size, std::max(2, static_cast<int>(static_cast<float>(size) * ratio)));
    float low = 0.0f, high = 0.0f;
    for (int i = 0; i < n; ++i) {
        low += static_cast<float>(values[static_cast<size_t>(i)]);
        high += static_cast<float>(values[static_cast<size_t>(size - 1 - i)]);
    }
    lowHigh[0] = low / static_cast<float>(n);
    lowHigh[1] = high / static_cast<float>(n);
}

// box = {minX, maxX, minY, maxY} of a non-empty point list.
VT_API void GetMinAndMaxCoords(const std::vector<VTPoint_<int>>& points, std::vector<int>& box);
VT_API void GetMinAndMaxCoords(const VTPoint_<int>* points, int count, std::vector<int>& box);

// Each value becomes the mean of its neighbours within width / 2 (1 below
// width 2) that exist.
VT_API void MeanFilterVector(std::vector<double>& values, int width);

// Appends the indexes of the alternating peaks and valleys of a profile
// whose rise and fall reach minStep over at least minWidth samples (any
// width for a step of 30 or more).
VT_API void SeekPeakValleys(const std::vector<double>& values, float minStep, std::vector<int>& peaks,
                            std::vector<int>& valleys, int minWidth, int start, float minAbsValue);

// From positions[startIndex], grows the set of positions that lie at
// multiples of the pitch (within 30 %, at least 2) from their nearest
// member; nothing, not even clearing, for no positions.
VT_API void FindDataMatchedDistanceRequirement(const std::vector<int>& positions, int startIndex, float pitch,
                                               std::vector<int>& matched);

// Heights of the waves at positions (the larger rise within halfWidth on
// either side, 0 for a side without samples); similar receives the positions
// whose height lies within 1.25 times the mean of the highest ratio share.
// Returns their number, or 1 with similar untouched for fewer than 2 waves.
VT_API int CompareWavesShape(const std::vector<double>& profile, const std::vector<int>& positions, int halfWidth,
                             std::vector<int>& similar, float ratio);

}  // namespace kjq
}  // namespace veltrosan
