#include "scanlocators/GrayRunEdges.h"

#include <algorithm>
#include <cmath>

namespace veltrosan {
namespace kjq {

namespace {

// A blurred narrow run keeps its edges at about three quarters of its own
// depth; the full-contrast midpoint would make it narrower still, or lose it.
constexpr float kNarrowDepth = 0.75f;

}  // namespace

bool RefineRunWidthsOnGray(const VTMatrix& gray, int y, int x0, bool firstIsBar, std::vector<int>& runs,
                           int* firstEdge)
{
    const int n = static_cast<int>(runs.size());
    const cv::Mat& mat = gray.GetMat();
    if (n == 0 || mat.type() != CV_8UC1 || y < 0 || y >= mat.rows || x0 < kGrayRunQuietPixels)
        return false;
    const auto isBar = [firstIsBar](int i) { return (i % 2 == 0) == firstIsBar; };
    if (!isBar(0) || !isBar(n - 1))
        return false;
    // One block for the edges (n + 1), the slots' levels and peaks (n + 2
    // each) and the moved edges (n + 1): rows are refined by the thousand.
    std::vector<int> store(4 * static_cast<size_t>(n) + 6);
    int* edges = store.data();
    int* level = edges + n + 1;
    int* peak = level + n + 2;
    int* moved = peak + n + 2;
    edges[0] = x0;
    for (int i = 0; i < n; ++i) {
        if (runs[static_cast<size_t>(i)] <= 0)
            return false;
        edges[i + 1] = edges[i] + runs[static_cast<size_t>(i)];
    }
    if (edges[n] + kGrayRunQuietPixels > mat.cols)
        return false;
    const unsigned char* g = mat.ptr<unsigned char>(y);

    // Slot s holds run s - 1; slots 0 and n + 1 are the quiet zones. The
    // extreme of each and where it lies: the darkest pixel of a bar, the
    // lightest of a space, looked for a pixel past the run's ends as the
    // binarisation may have moved them.
    int dark = 255;
    int light = 0;
    for (int s = 0; s <= n + 1; ++s) {
        const int from = s == 0 ? x0 - kGrayRunQuietPixels : edges[s - 1] - 1;
        const int to = s == n + 1 ? edges[n] + kGrayRunQuietPixels : std::min(mat.cols, edges[s] + 1);
        const bool bar = s >= 1 && s <= n && isBar(s - 1);
        const unsigned char* at = bar ? std::min_element(g + from, g + to) : std::max_element(g + from, g + to);
        level[s] = *at;
        peak[s] = static_cast<int>(at - g);
        if (bar)
            dark = std::min(dark, level[s]);
        else
            light = std::max(light, level[s]);
    }
    const float middle = 0.5f * static_cast<float>(dark + light);

    for (int e = 0; e <= n; ++e) {
        // Edge e lies between slots e and e + 1.
        const bool darkBefore = e > 0 && isBar(e - 1);
        const int bar = darkBefore ? level[e] : level[e + 1];
        const int space = darkBefore ? level[e + 1] : level[e];
        if (space <= bar)
            return false;
        const float depth = kNarrowDepth * static_cast<float>(space - bar);
        const float threshold =
            std::clamp(middle, static_cast<float>(space) - depth, static_cast<float>(bar) + depth);
        // The crossing between the two extremes nearest the binary edge; pixel
        // a covers [a, a + 1), so a crossing between a and a + 1 lies between
        // their centres.
        float best = -1.0f;
        for (int a = peak[e]; a < peak[e + 1]; ++a) {
            const float ga = g[a];
            const float gb = g[a + 1];
            const bool crosses = darkBefore ? ga < threshold && gb >= threshold : ga >= threshold && gb < threshold;
            if (!crosses)
                continue;
            const float at = static_cast<float>(a) + 0.5f + (threshold - ga) / (gb - ga);
            if (best < 0.0f || std::fabs(at - static_cast<float>(edges[e])) <
                                   std::fabs(best - static_cast<float>(edges[e])))
                best = at;
        }
        if (best < 0.0f)
            return false;
        moved[e] = static_cast<int>(std::floor(best + 0.5f));
    }
    for (int i = 0; i < n; ++i)
        if (moved[i + 1] <= moved[i])
            return false;
    for (int i = 0; i < n; ++i)
        runs[static_cast<size_t>(i)] = moved[i + 1] - moved[i];
    if (firstEdge != nullptr)
        *firstEdge = moved[0];
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
