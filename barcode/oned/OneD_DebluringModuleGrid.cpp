#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "oned/OneD_Debluring.h"
#include "ostrune/PerThread.h"

// Blur pushes the edges of a narrow element apart, so the narrowest widths
// overstate the module; the edges and the element centres still sit near
// the module grid.
namespace veltrosan {
namespace kjq {

namespace {

// Sub-pixel position of the transition after column e: the extremum of a
// parabola through the gradient around e.
double EdgePosition(const double* g, int length, int e)
{
    double pos = e + 0.5;
    if (e < 1 || e + 1 >= length)
        return pos;
    const double curvature = g[e - 1] - 2.0 * g[e] + g[e + 1];
    if (std::fabs(curvature) < 1e-9)
        return pos;
    const double offset = 0.5 * (g[e - 1] - g[e + 1]) / curvature;
    return offset > -0.5 && offset < 0.5 ? pos + offset : pos;
}

// Working lists of one grid search, kept per thread.
struct GridLists {
    std::vector<double> edges;
    std::vector<double> centres;
    std::vector<double> power;
    std::vector<double> re;
    std::vector<double> im;
    std::vector<double> turnRe;
    std::vector<double> turnIm;
};

// Normalised grid power of points x at the frequencies fLow + s * step,
// times harmonic: the phases are turned step by step instead of recomputed,
// in plain real arithmetic (a complex product goes through the library's
// special-value handling, which dominated the deblur decode).
void GridPower(const std::vector<double>& x, double fLow, double step, int harmonic, std::vector<double>& power,
               GridLists& lists)
{
    const double twoPi = 6.283185307179586;
    const size_t n = x.size();
    std::vector<double>& re = lists.re;
    std::vector<double>& im = lists.im;
    std::vector<double>& turnRe = lists.turnRe;
    std::vector<double>& turnIm = lists.turnIm;
    re.resize(n);
    im.resize(n);
    turnRe.resize(n);
    turnIm.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const std::complex<double> phase = std::polar(1.0, twoPi * harmonic * x[k] * fLow);
        const std::complex<double> turn = std::polar(1.0, twoPi * harmonic * x[k] * step);
        re[k] = phase.real();
        im[k] = phase.imag();
        turnRe[k] = turn.real();
        turnIm[k] = turn.imag();
    }
    const double n2 = static_cast<double>(n) * static_cast<double>(n);
    // Four frequencies a pass over the points: each point's phase is turned
    // through them in registers, and each sum still adds the points in
    // order. A last short pass turns past the end; those sums are unused.
    constexpr size_t kPass = 4;
    const size_t steps = power.size();
    for (size_t s = 0; s < steps; s += kPass) {
        double sumRe[kPass] = {};
        double sumIm[kPass] = {};
        for (size_t k = 0; k < n; ++k) {
            double r = re[k];
            double i = im[k];
            const double tr = turnRe[k];
            const double ti = turnIm[k];
            for (size_t j = 0; j < kPass; ++j) {
                sumRe[j] += r;
                sumIm[j] += i;
                const double turned = r * tr - i * ti;
                i = r * ti + i * tr;
                r = turned;
            }
            re[k] = r;
            im[k] = i;
        }
        for (size_t j = 0; j < kPass && s + j < steps; ++j)
            power[s + j] += (sumRe[j] * sumRe[j] + sumIm[j] * sumIm[j]) / n2;
    }
}

}  // namespace

float OneD_Debluring::RefineModuleSizeByEdgeGrid(float moduleSize, float lowestRatio) const
{
    const int real = RealSegmentCount();
    if (moduleSize <= 0.0f || real < 9 || !gradient)
        return moduleSize;
    GridLists& lists = PerThread<GridLists>();
    // Transitions lie between a segment's first column and the one before.
    std::vector<double>& edges = lists.edges;
    edges.clear();
    for (int i = 0; i < real; ++i)
        edges.push_back(EdgePosition(gradient->data(), gradientLength, segments[static_cast<size_t>(i)].startPos - 1) -
                        segments[0].startPos);
    edges.push_back(EdgePosition(gradient->data(), gradientLength, segments[static_cast<size_t>(real - 1)].endPos) -
                    segments[0].startPos);
    const double span = edges.back() - edges.front();
    if (span <= 0.0)
        return moduleSize;
    // Element centres lie on the grid of half modules.
    std::vector<double>& centres = lists.centres;
    centres.resize(static_cast<size_t>(real));
    for (size_t i = 0; i < centres.size(); ++i)
        centres[i] = 0.5 * (edges[i] + edges[i + 1]);

    // The overstated size is near the upper end of the search; further
    // below it blurred edges of an already right size form false grids.
    // Frequencies step a quarter of a grid's main lobe (one over the span).
    const double fLow = 1.0 / (1.1 * moduleSize);
    const double fHigh = 1.0 / (lowestRatio * moduleSize);
    const double step = 0.25 / span;
    const int steps = static_cast<int>((fHigh - fLow) / step) + 1;
    std::vector<double>& power = lists.power;
    power.assign(static_cast<size_t>(steps), 0.0);
    GridPower(edges, fLow, step, 1, power, lists);
    GridPower(centres, fLow, step, 2, power, lists);
    int best = 0;
    for (int s = 1; s < steps; ++s)
        if (power[static_cast<size_t>(s)] > power[static_cast<size_t>(best)])
            best = s;
    // A weak grid (bent rows, many split or merged edges) keeps the
    // estimate; random phases reach about 4 / n in each of the two sums.
    const double threshold = std::max(0.12, 8.0 / static_cast<double>(edges.size()));
    if (power[static_cast<size_t>(best)] < threshold)
        return moduleSize;
    double f = fLow + best * step;
    if (best > 0 && best + 1 < steps) {
        const double a = power[static_cast<size_t>(best - 1)];
        const double b = power[static_cast<size_t>(best)];
        const double c = power[static_cast<size_t>(best + 1)];
        const double curvature = a - 2.0 * b + c;
        if (curvature < 0.0)
            f += 0.5 * (a - c) / curvature * step;
    }
    return static_cast<float>(1.0 / f);
}

}  // namespace kjq
}  // namespace veltrosan
