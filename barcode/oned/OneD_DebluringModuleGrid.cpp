#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <utility>
#include <vector>

#include "falvex/Avx2Usable.h"
#include "oned/OneD_Debluring.h"
#include "ostrune/PerThread.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A search's inputs and what it found.
struct GridSearch {
    std::vector<double> edges;
    float moduleSize = 0.0f;
    float lowestRatio = 0.0f;
    float found = 0.0f;

    bool Holds(const std::vector<double>& x, float size, float ratio) const
    {
        return edges.size() == x.size() && SameBits(size, moduleSize) && SameBits(ratio, lowestRatio) &&
               std::memcmp(edges.data(), x.data(), x.size() * sizeof(double)) == 0;
    }
    template <typename T>
    static bool SameBits(T a, T b)
    {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
};

// Working lists of one grid search, kept per thread. A point's phase and
// turn are held as (real, imaginary) pairs side by side. The last two
// searches are kept, newest first: a row deblurred for several target
// formats asks the same again, and the search is a function of its edges,
// estimate and ratio alone.
struct GridLists {
    std::vector<double> edges;
    std::vector<double> centres;
    std::vector<double> power;
    std::vector<double> phases;
    std::vector<double> turnReal;
    std::vector<double> turnImag;
    GridSearch searches[2];
};

// Two doubles worked on as one: a phase or a sum as (real, imaginary).
#if defined(__SSE2__)
using Pair = __m128d;
inline Pair LoadPair(const double* p) { return _mm_loadu_pd(p); }
inline void StorePair(double* p, Pair v) { _mm_storeu_pd(p, v); }
inline Pair ZeroPair() { return _mm_setzero_pd(); }
inline Pair Add(Pair a, Pair b) { return _mm_add_pd(a, b); }
inline Pair Mul(Pair a, Pair b) { return _mm_mul_pd(a, b); }
inline Pair Swapped(Pair a) { return _mm_shuffle_pd(a, a, 1); }
inline double First(Pair a) { return _mm_cvtsd_f64(a); }
inline double Second(Pair a) { return _mm_cvtsd_f64(_mm_unpackhi_pd(a, a)); }
#else
struct Pair {
    double first;
    double second;
};
inline Pair LoadPair(const double* p) { return {p[0], p[1]}; }
inline void StorePair(double* p, Pair v)
{
    p[0] = v.first;
    p[1] = v.second;
}
inline Pair ZeroPair() { return {0.0, 0.0}; }
inline Pair Add(Pair a, Pair b) { return {a.first + b.first, a.second + b.second}; }
inline Pair Mul(Pair a, Pair b) { return {a.first * b.first, a.second * b.second}; }
inline Pair Swapped(Pair a) { return {a.second, a.first}; }
inline double First(Pair a) { return a.first; }
inline double Second(Pair a) { return a.second; }
#endif

// A phase (r, i) turned by (tr, ti) is (r, i) * (tr, tr) + (i, r) *
// (-ti, ti): the products and sums of r * tr - i * ti and i * tr + r * ti,
// both parts at once.
inline Pair Turned(Pair p, Pair real, Pair imag) { return Add(Mul(p, real), Mul(Swapped(p), imag)); }

// Twelve frequencies a pass over the points, as many sums as registers
// allow beside a phase and its turn: each point's phase is turned through
// them in registers, and each sum still adds the points in order.
constexpr size_t kPass = 12;

// The sums of one pass, as (real, imaginary) pairs, each phase left turned
// past the pass.
void PassSums(double* phase, const double* turnR, const double* turnI, size_t n, double* out)
{
    Pair sums[kPass];
    for (Pair& sum : sums)
        sum = ZeroPair();
    for (size_t k = 0; k < 2 * n; k += 2) {
        Pair p = LoadPair(phase + k);
        const Pair real = LoadPair(turnR + k);
        const Pair imag = LoadPair(turnI + k);
        for (size_t j = 0; j < kPass; ++j) {
            sums[j] = Add(sums[j], p);
            p = Turned(p, real, imag);
        }
        StorePair(phase + k, p);
    }
    for (size_t j = 0; j < kPass; ++j)
        StorePair(out + 2 * j, sums[j]);
}

#if KIT_AVX2_TARGET
// Turned for two points side by side.
__attribute__((target("avx2"))) inline __m256d Turned(__m256d p, __m256d real, __m256d imag)
{
    return _mm256_add_pd(_mm256_mul_pd(p, real), _mm256_mul_pd(_mm256_permute_pd(p, 5), imag));
}

// PassSums two points at a time: a phase register holds points k and
// k + 1, and a sum register frequencies j and j + 1, which take point k
// and then point k + 1. AVX2 alone brings no fused multiply-add: each
// product is rounded as in the plain pass.
__attribute__((target("avx2"))) void WidePassSums(double* phase, const double* turnR, const double* turnI, size_t n,
                                                  double* out)
{
    static_assert(kPass % 2 == 0, "frequencies in pairs");
    __m256d sums[kPass / 2];
    for (__m256d& sum : sums)
        sum = _mm256_setzero_pd();
    size_t k = 0;
    for (; k + 4 <= 2 * n; k += 4) {
        __m256d p = _mm256_loadu_pd(phase + k);
        const __m256d real = _mm256_loadu_pd(turnR + k);
        const __m256d imag = _mm256_loadu_pd(turnI + k);
        for (size_t j = 0; j < kPass / 2; ++j) {
            const __m256d even = p;
            const __m256d odd = Turned(even, real, imag);
            p = Turned(odd, real, imag);
            sums[j] = _mm256_add_pd(sums[j], _mm256_permute2f128_pd(even, odd, 0x20));
            sums[j] = _mm256_add_pd(sums[j], _mm256_permute2f128_pd(even, odd, 0x31));
        }
        _mm256_storeu_pd(phase + k, p);
    }
    if (k < 2 * n) {
        // An odd last point on its own.
        Pair p = LoadPair(phase + k);
        const Pair real = LoadPair(turnR + k);
        const Pair imag = LoadPair(turnI + k);
        for (size_t j = 0; j < kPass / 2; ++j) {
            const Pair even = p;
            const Pair odd = Turned(even, real, imag);
            p = Turned(odd, real, imag);
            sums[j] = _mm256_add_pd(sums[j], _mm256_set_m128d(odd, even));
        }
        StorePair(phase + k, p);
    }
    for (size_t j = 0; j < kPass / 2; ++j)
        _mm256_storeu_pd(out + 4 * j, sums[j]);
}
#endif

// Normalised grid power of points x at the frequencies fLow + s * step,
// times harmonic: the phases are turned step by step instead of recomputed,
// in plain real arithmetic (a complex product goes through the library's
// special-value handling, which dominated the deblur decode).
void GridPower(const std::vector<double>& x, double fLow, double step, int harmonic, std::vector<double>& power,
               GridLists& lists)
{
    const double twoPi = 6.283185307179586;
    const size_t n = x.size();
    std::vector<double>& phases = lists.phases;
    std::vector<double>& turnReal = lists.turnReal;
    std::vector<double>& turnImag = lists.turnImag;
    phases.resize(2 * n);
    turnReal.resize(2 * n);
    turnImag.resize(2 * n);
    for (size_t k = 0; k < n; ++k) {
        const std::complex<double> phase = std::polar(1.0, twoPi * harmonic * x[k] * fLow);
        const std::complex<double> turn = std::polar(1.0, twoPi * harmonic * x[k] * step);
        phases[2 * k] = phase.real();
        phases[2 * k + 1] = phase.imag();
        turnReal[2 * k] = turnReal[2 * k + 1] = turn.real();
        turnImag[2 * k] = -turn.imag();
        turnImag[2 * k + 1] = turn.imag();
    }
    const double n2 = static_cast<double>(n) * static_cast<double>(n);
#if KIT_AVX2_TARGET
    const bool wide = Avx2Usable();
#endif
    // A last short pass turns past the end; those sums are unused.
    const size_t steps = power.size();
    double sums[2 * kPass];
    for (size_t s = 0; s < steps; s += kPass) {
#if KIT_AVX2_TARGET
        if (wide)
            WidePassSums(phases.data(), turnReal.data(), turnImag.data(), n, sums);
        else
#endif
            PassSums(phases.data(), turnReal.data(), turnImag.data(), n, sums);
        for (size_t j = 0; j < kPass && s + j < steps; ++j) {
            const double re = sums[2 * j];
            const double im = sums[2 * j + 1];
            power[s + j] += (re * re + im * im) / n2;
        }
    }
}

// The module size of the strongest grid of the edges between lowestRatio
// and 1.1 times the estimate moduleSize; the estimate when there is none.
float GridModuleSize(float moduleSize, float lowestRatio, GridLists& lists)
{
    const std::vector<double>& edges = lists.edges;
    const double span = edges.back() - edges.front();
    if (span <= 0.0)
        return moduleSize;
    // Element centres lie on the grid of half modules.
    std::vector<double>& centres = lists.centres;
    centres.resize(edges.size() - 1);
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
    GridSearch* searches = lists.searches;
    if (searches[0].Holds(edges, moduleSize, lowestRatio))
        return searches[0].found;
    // The older search becomes the newest, as it was or made anew.
    std::swap(searches[0], searches[1]);
    GridSearch& search = searches[0];
    if (!search.Holds(edges, moduleSize, lowestRatio)) {
        search.edges = edges;
        search.moduleSize = moduleSize;
        search.lowestRatio = lowestRatio;
        search.found = GridModuleSize(moduleSize, lowestRatio, lists);
    }
    return search.found;
}

}  // namespace kjq
}  // namespace veltrosan
