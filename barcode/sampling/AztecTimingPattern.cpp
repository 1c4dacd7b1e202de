// The timing lines through an Aztec bull's eye: the central row and column
// of the reference grid alternate dark and light module by module.
#include <algorithm>
#include <cmath>

#include "sampling/AztecSampler.h"

namespace veltrosan {
namespace kjq {

// Folds noise runs into their neighbours so that the widths left still alternate in colour. A run
// of at most minLength pixels takes the run after it along, since that one has the colour of the
// run before: with minLength 1, runs 5, 1, 4, 6 become 10, 6. The first run stays however short it
// is.
void DeNoise(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs, std::vector<int>& widths, int minLength)
{
    widths.clear();
    if (runs.empty())
        return;
    widths.push_back(runs[0].length);
    for (std::size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].length > minLength) {
            widths.push_back(runs[i].length);
            continue;
        }
        // A noise run joins the run before it, together with the run after.
        widths.back() += runs[i].length;
        // The run after is taken without a length test of its own, so 5, 1, 1, 4 gives 7, 4.
        if (i + 1 < runs.size()) {
            widths.back() += runs[i + 1].length;
            ++i;
        }
    }
}

// moduleSize and count carry a weighted mean from call to call. With fewer than 10 runs the
// function returns before it writes any output, deviation included.
bool isTimingPatternVec(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs, int& count, float& moduleSize,
                        float* deviation, int)
{
    if (runs.size() < 10)
        return false;
    std::vector<int> widths;
    DeNoise(runs, widths, 1);
    const int m = static_cast<int>(widths.size());
    // The middle 80 percent of the widths is judged, which leaves out the ends of the line: 10
    // widths give k = 8, s = 1 and h = 4.
    const int k = static_cast<int>(0.8f * static_cast<float>(m) + 0.5f);
    const int s = static_cast<int>(0.1f * static_cast<float>(m) + 0.5f);
    const int h = k / 2;
    // Merged noise can leave too few widths for both classes.
    if (h < 2 || s + k > m) {
        if (deviation)
            *deviation = -1.0f;
        return false;
    }
    float sums[2] = {0.0f, 0.0f};
    for (int j = 0; j < k; ++j)
        sums[j % 2] += static_cast<float>(widths[static_cast<std::size_t>(s + j)]);
    // Each colour has its own mean, so bleeding that widens dark runs and narrows light ones does
    // not count as irregular.
    const float avg[2] = {sums[0] / static_cast<float>(k % 2 ? h + 1 : h), sums[1] / static_cast<float>(h)};
    float total = 0.0f;
    for (int j = 0; j < k; ++j) {
        const float diff = std::fabs(static_cast<float>(widths[static_cast<std::size_t>(s + j)]) - avg[j % 2]);
        // A width below the mean cannot differ by more than the mean, so this refuses runs over
        // twice as long: at mean 4, a 9 fails and a 1 passes.
        if (diff > avg[j % 2]) {
            if (deviation)
                *deviation = -1.0f;
            return false;
        }
        total += diff;
    }
    if (deviation)
        *deviation = total / static_cast<float>(k);
    const float hf = static_cast<float>(h);
    const float line = (avg[0] * hf + avg[1] * hf) / (2.0f * hf);
    // Within 20 percent the old size and this line are averaged by run count: size 4 from 10 runs
    // and means 5 and 3.8 with h = 5 give 84 / 20 = 4.2.
    if (std::fabs(line - moduleSize) <= 0.2f * line) {
        moduleSize = (static_cast<float>(count) * moduleSize + avg[0] * hf + avg[1] * hf) /
                     (2.0f * hf + static_cast<float>(count));
        count += 2 * h;
    } else if (moduleSize <= 1.0f || count < 2 * h) {
        moduleSize = line;
        count = 2 * h;
    }
    return true;
}

VT_BinaryImageProbeLine findTimingPattern(VTRef<VTMatrix> image, VTPoint_<int> p1, VTPoint_<int> p2,
                                          float& moduleOut, float moduleSize, bool alongY)
{
    const int off = std::min(static_cast<int>(moduleSize), 8);
    const int n = 2 * std::max(off, 0) + 1;
    moduleOut = -1.0f;
    std::vector<VT_BinaryImageProbeLine> lines;
    std::vector<float> mod(static_cast<std::size_t>(n), 0.0f), dev(static_cast<std::size_t>(n), 0.0f);
    // A perfectly regular line has deviation 0, as has a line too short to
    // judge: which lines were judged regular is kept apart.
    std::vector<char> regular(static_cast<std::size_t>(n), 0);
    lines.reserve(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        const int t = j - std::max(off, 0);
        const VTPoint_<int> e = alongY ? VTPoint_<int>(0, t) : VTPoint_<int>(t, 0);
        // The two ends shift in opposite directions, so the lines fan out around a common midpoint
        // and test slants, not parallels. A moduleSize of 5.6 gives 11 lines, with t from -5 to 5.
        VT_BinaryImageProbeLine::ParameterObject param(image.get(), VTPoint_<int>(p1.x + e.x, p1.y + e.y),
                                                       VTPoint_<int>(p2.x - e.x, p2.y - e.y));
        param.probeMode = moduleSize > 4.0f ? 1 : 0;
        param.firstSegmentColor = VBC_WHITE;
        lines.emplace_back(param, 0);
        int count = 0;
        regular[static_cast<std::size_t>(j)] =
            isTimingPatternVec(lines.back().GetSegmentInfoVector(), count, mod[static_cast<std::size_t>(j)],
                               &dev[static_cast<std::size_t>(j)], 0);
    }
    int best = -1;
    for (int j = 0; j < n; ++j)
        if (regular[static_cast<std::size_t>(j)] &&
            (best < 0 || dev[static_cast<std::size_t>(j)] < dev[static_cast<std::size_t>(best)]))
            best = j;
    if (best < 0) {
        VT_BinaryImageProbeLine::ParameterObject none(image.get(), VTPoint_<int>(-1, -1), VTPoint_<int>(-1, -1));
        none.probeNow = false;
        return VT_BinaryImageProbeLine(none, 0);
    }
    const float ref = dev[static_cast<std::size_t>(best)];
    auto close = [&](int j) {
        const float d = dev[static_cast<std::size_t>(j)];
        return regular[static_cast<std::size_t>(j)] && d >= 0.0f && std::fabs(d - ref) <= 1.0f;
    };
    int lo = best;
    while (lo > 0 && close(lo - 1))
        --lo;
    int hi = best + 1;
    while (hi < n && close(hi))
        ++hi;
    const int mid = (lo + hi - 1) / 2;
    moduleOut = mod[static_cast<std::size_t>(mid)];
    return lines[static_cast<std::size_t>(mid)];
}

}  // namespace kjq
}  // namespace veltrosan
