#include "sampling/OneDEdgeSearch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace veltrosan {
namespace kjq {

namespace {
std::atomic<OneDEdgeSearchFunc> g_edgeSearch{&GradientPeakEdges};
// Weakest step, in grey levels per column, that counts as an edge.
constexpr double kMinStep = 3.8;
constexpr int kMinEdgeGap = 3;
}  // namespace

void SetOneDEdgeSearch(OneDEdgeSearchFunc func)
{
    g_edgeSearch.store(func ? func : &GradientPeakEdges);
}

OneDEdgeSearchFunc GetOneDEdgeSearch()
{
    return g_edgeSearch.load();
}

bool GradientPeakEdges(VTMatrix* image, std::vector<int>& edges, int width, int)
{
    edges.clear();
    if (!image || image->empty() || image->channels() != 1)
        return false;
    const int w = std::min(width, image->cols());
    const int rows = image->rows();
    if (w < 3)
        return false;
    // The middle half of the rows: the band's ends may hold text or border.
    const int r0 = rows / 4;
    const int r1 = std::max(r0 + 1, rows - rows / 4);
    std::vector<double> profile(static_cast<std::size_t>(w), 0.0);
    for (int r = r0; r < r1; ++r) {
        const unsigned char* row = image->GetMat().ptr<unsigned char>(r);
        for (int x = 0; x < w; ++x)
            profile[static_cast<std::size_t>(x)] += row[x];
    }
    for (double& v : profile)
        v /= (r1 - r0);
    std::vector<double> step(static_cast<std::size_t>(w), 0.0);
    double strongest = 0.0;
    for (int x = 1; x + 1 < w; ++x) {
        step[static_cast<std::size_t>(x)] = std::fabs(profile[x + 1] - profile[x - 1]) * 0.5;
        strongest = std::max(strongest, step[static_cast<std::size_t>(x)]);
    }
    const double floor = std::max(kMinStep, strongest * 0.2);
    for (int x = 1; x + 1 < w; ++x) {
        const double s = step[static_cast<std::size_t>(x)];
        if (s < floor || s < step[x - 1] || s < step[x + 1])
            continue;
        // A plateau of equal steps gives one edge, and two edges of one
        // transition keep the stronger.
        if (!edges.empty() && x - edges.back() < kMinEdgeGap) {
            if (s > step[static_cast<std::size_t>(edges.back())])
                edges.back() = x;
            continue;
        }
        edges.push_back(x);
    }
    return edges.size() >= 3;
}

}  // namespace kjq
}  // namespace veltrosan
