/*
 * Finds the dominant period of a step profile by direct Fourier sums at closely spaced trial
 * periods, and takes the strongest one's phase as the first boundary. The centres are then laid on
 * that lattice and pulled onto nearby marks, so a successful fit must come first: centres divides
 * by pitch, which starts at zero.
 */
#include "sampling/MXRowLattice.h"

#include <cmath>

namespace veltrosan {
namespace kjq {

bool MXRowLattice::fit(const std::vector<long long>& steps, float minPitch, float maxPitch)
{
    const int n = static_cast<int>(steps.size());
    if (minPitch <= 1.0f || maxPitch < minPitch || n < 4 * maxPitch)
        return false;
    const double twoPi = 2.0 * std::acos(-1.0);
    double bestPower = 0.0;
    for (double p = minPitch; p <= maxPitch; p += 0.002 * minPitch) {
        double re = 0.0;
        double im = 0.0;
        for (int y = 0; y < n; ++y) {
            const double angle = twoPi * y / p;
            re += static_cast<double>(steps[static_cast<std::size_t>(y)]) * std::cos(angle);
            im += static_cast<double>(steps[static_cast<std::size_t>(y)]) * std::sin(angle);
        }
        const double power = re * re + im * im;
        if (power > bestPower) {
            bestPower = power;
            pitch = p;
            // The step between rows y and y + 1 starts a row at y + 1.
            const double phase = std::fmod(std::atan2(im, re) / twoPi * p + 1.0, p);
            // fmod keeps the sign of a negative phase, so one period is added to bring it up from
            // below zero.
            offset = phase < 0.0 ? phase + p : phase;
        }
    }
    return bestPower > 0.0;
}

std::vector<int> MXRowLattice::centres(const std::vector<int>& marks, double start, int count) const
{
    const double half = 0.5 * pitch;
    // With offset 2, pitch 12 and start 21 the first index is 1 and its position 20; a mark at 22
    // replaces it, one at 23 does not.
    const int k0 = static_cast<int>(std::lround((start - offset - half) / pitch));
    const double tolerance = pitch / 6.0;
    std::vector<int> out;
    for (int k = k0; k < k0 + count; ++k) {
        const double want = offset + half + pitch * k;
        int best = static_cast<int>(std::lround(want));
        double nearest = tolerance;
        for (int m : marks)
            if (std::fabs(m - want) <= nearest) {
                nearest = std::fabs(m - want);
                best = m;
            }
        out.push_back(best);
    }
    return out;
}

}  // namespace kjq
}  // namespace veltrosan
