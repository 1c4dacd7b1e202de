/*
 * Fits y as a polynomial of x, of order 1 to 4, to sample points and derives height, slope, bend,
 * length and distance from it. InitBySamplePoints makes the fit and puts both end points on the
 * curve; the other methods work from the stored order, coefficients and ends. CalcY and the two
 * derivatives return kNoValue for an order outside that range.
 */
#include "falvex/VT_PolynomialCurve.h"

#include <algorithm>
#include <cmath>

#include "falvex/VTPolyFit.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {

namespace {

constexpr float kNoValue = 3.4028235e38f;

}  // namespace

VT_PolynomialCurve::VT_PolynomialCurve(const std::vector<VTPoint_<int>>& samples, int order)
{
    InitBySamplePoints(samples, order);
}

void VT_PolynomialCurve::InitCurve()
{
    m_lengthOfX = -1;
    m_order = -1;
    std::fill(m_coefficients, m_coefficients + 5, 0.0f);
}

void VT_PolynomialCurve::InitBySamplePoints(const std::vector<VTPoint_<int>>& samples, int order)
{
    // A negative value marks the length as not computed yet. GetLengthOfX keeps its result, so a
    // new fit has to clear it.
    m_lengthOfX = -1;
    // Order 4 fills the five coefficients. An order also needs more samples than its own number,
    // so order 2 takes at least three.
    order = std::min(order, 4);
    // Order 0 has no slope to fit; it is treated like too few samples.
    if (order >= 1 && order < static_cast<int>(samples.size())) {
        size_t left = 0, right = 0;
        int minY = samples[0].y, maxY = samples[0].y;
        for (size_t i = 1; i < samples.size(); ++i) {
            if (samples[i].x < samples[left].x)
                left = i;
            if (samples[i].x > samples[right].x)
                right = i;
            minY = std::min(minY, samples[i].y);
            maxY = std::max(maxY, samples[i].y);
        }
        const int minX = samples[left].x, maxX = samples[right].x;
        std::vector<double> k;
        // Samples that spread further in y than in x are turned down before any fitting.
        if (maxY - minY <= maxX - minX && VTPolyFit::PolyFit(samples, order, k)) {
            m_order = order;
            for (int i = 0; i < 5; ++i)
                m_coefficients[i] = i < static_cast<int>(k.size()) && i <= order ? static_cast<float>(k[static_cast<size_t>(i)]) : 0.0f;
            // CalcY reads the order and coefficients, so they must be set by now. The ends take
            // the outermost sample columns, but the height of the curve there, not that of the
            // samples.
            startPoint = VTPoint_<int>(minX, MathUtils::round(CalcY(minX)));
            endPoint = VTPoint_<int>(maxX, MathUtils::round(CalcY(maxX)));
            m_leftSample = samples[left];
            m_rightSample = samples[right];
            return;
        }
    }
    Init();
}

void VT_PolynomialCurve::SwapVertices()
{
    std::swap(startPoint, endPoint);
}

float VT_PolynomialCurve::CalcY(int x) const
{
    if (m_order < 1 || m_order > 4)
        return kNoValue;
    const float fx = static_cast<float>(x);
    const float s = m_coefficients[1] * fx + m_coefficients[0];
    if (m_order == 1)
        return s;
    double sum = s;
    const double dx = static_cast<double>(x);
    double power = dx;
    for (int i = 2; i <= m_order; ++i) {
        // The power is raised before it is used, starting from x: coefficients 1, 2, 3 at x = 2
        // give 5 + 4 * 3 = 17.
        power *= dx;
        sum += power * m_coefficients[i];
    }
    return static_cast<float>(sum);
}

float VT_PolynomialCurve::CalcSlope(int x) const
{
    const double dx = x;
    const float* c = m_coefficients;
    switch (m_order) {
    case 1: return c[1];
    case 2: return static_cast<float>(2 * c[2] * dx + c[1]);
    case 3: return static_cast<float>(3 * c[3] * dx * dx + (2 * c[2] * dx + c[1]));
    case 4: return static_cast<float>(4 * c[4] * dx * dx * dx + (2 * c[2] * dx + c[1] + 3 * c[3] * dx * dx));
    default: return kNoValue;
    }
}

float VT_PolynomialCurve::CalcSecondDerivative(int x) const
{
    const double dx = x;
    const float* c = m_coefficients;
    switch (m_order) {
    case 1: return 0.0f;
    case 2: return 2 * c[2];
    case 3: return static_cast<float>(6 * c[3] * dx + 2 * c[2]);
    case 4: return static_cast<float>(6 * c[3] * dx + 2 * c[2] + 12 * c[4] * dx * dx);
    default: return kNoValue;
    }
}

// Adds one step per column between heights cut to whole pixels: a level step adds 1, a change of
// one pixel about 1.41. The result is 0 when the start is not left of the end.
float VT_PolynomialCurve::GetCurveLength() const
{
    float length = 0.0f;
    int previous = startPoint.y;
    for (int x = startPoint.x + 1; x <= endPoint.x; ++x) {
        const int y = static_cast<int>(CalcY(x) + 0.5f);
        const double dy = static_cast<double>(y) - previous;
        length += static_cast<float>(std::sqrt(dy * dy + 1));
        previous = y;
    }
    return length;
}

// Averages the other curve's y minus this one's over the shared columns, so the sign tells which
// has the larger y. Negative end coordinates or no shared column give -1.
int VT_PolynomialCurve::CalcDistanceToAnothrCurve(const VT_PolynomialCurve& other) const
{
    for (const VT_PolynomialCurve* c : {this, &other})
        if (c->startPoint.x < 0 || c->startPoint.y < 0 || c->endPoint.x < 0 || c->endPoint.y < 0)
            return -1;
    const int lo = std::max(startPoint.x, other.startPoint.x);
    const int hi = std::min(endPoint.x, other.endPoint.x);
    if (hi < lo)
        return -1;
    // A width of 40 is sampled at 0, 20 and 40 from lo, a width of 400 every 50. Column lo is
    // always sampled, so the division below never meets zero.
    const int step = hi - lo < 160 ? 20 : (hi - lo) / 8;
    long long sum = 0;
    int samples = 0;
    for (int x = lo; x <= hi; x += step) {
        sum += static_cast<int>(other.CalcY(x)) - static_cast<int>(CalcY(x));
        ++samples;
    }
    return static_cast<int>(sum / samples);
}

void VT_PolynomialCurve::TranslateOnDirectionY(int dy)
{
    startPoint.y += dy;
    endPoint.y += dy;
    // Shifting the constant term moves the whole curve and keeps it in line with the moved ends.
    m_coefficients[0] += static_cast<float>(dy);
}

int VT_PolynomialCurve::GetLengthOfX()
{
    if (m_lengthOfX < 0)
        m_lengthOfX = std::abs(startPoint.x - endPoint.x);
    return m_lengthOfX;
}

}  // namespace veltrosan
