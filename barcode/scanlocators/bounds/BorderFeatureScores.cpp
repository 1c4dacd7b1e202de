/*
 * Rates a list of run lengths in two independent ways, keeping no state between calls. The dash
 * score estimates the commonest run length from a histogram, then measures how far the runs stray
 * from it. The solid score instead sums every second run and compares that with the total length.
 * Both give 0 when the list is null, empty or has no positive total.
 */
#include "scanlocators/bounds/BorderFeatureScores.h"

#include <algorithm>
#include <cmath>

#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

int BorderFeatureScores::CalDashBorderFeatureScore(const std::vector<int>* runs, int first, int last,
                                                   float tolerance, int minCount, float* period, bool scaleShort)
{
    if (!runs || runs->empty())
        return 0;
    // One negative bound is enough to select the whole list; the other bound is then ignored.
    if (first < 0 || last < 0) {
        first = 0;
        last = static_cast<int>(runs->size()) - 1;
    }
    last = std::min(last, static_cast<int>(runs->size()) - 1);
    const int count = last - first + 1;
    if (count <= 0 || count < minCount)
        return 0;
    long long total = 0;
    int longest = 0;
    for (int i = first; i <= last; ++i) {
        total += (*runs)[static_cast<size_t>(i)];
        longest = std::max(longest, (*runs)[static_cast<size_t>(i)]);
    }
    if (total <= 0)
        return 0;
    std::vector<int> h(static_cast<size_t>(longest) + 1, 0);
    for (int i = first; i <= last; ++i)
        ++h[static_cast<size_t>(std::max(0, (*runs)[static_cast<size_t>(i)]))];
    int mode = 0, best = -1, ties = 0;
    for (int v = 0; v <= longest; ++v) {
        if (h[static_cast<size_t>(v)] > best) {
            best = h[static_cast<size_t>(v)];
            mode = v;
            ties = 1;
        } else if (h[static_cast<size_t>(v)] == best) {
            ++ties;
        }
    }
    // Equally frequent lengths are decided by the count including both adjacent lengths, the
    // smaller length winning if that ties too.
    if (ties > 1) {
        auto window = [&](int v) {
            int s = h[static_cast<size_t>(v)];
            if (v > 0)
                s += h[static_cast<size_t>(v - 1)];
            if (v < longest)
                s += h[static_cast<size_t>(v + 1)];
            return s;
        };
        best = -1;
        for (int v = 0; v <= longest; ++v) {
            if (window(v) > best) {
                best = window(v);
                mode = v;
            }
        }
    }
    // Averaging around the mode gives a fractional period: runs 4, 5, 4, 5, 9 give mode 4, reach 2
    // and period 4.5.
    const int w = mode == 0 ? 0 : (mode <= 3 ? 2 : MathUtils::round(0.5f * static_cast<float>(mode)));
    double weighted = 0.0, counts = 0.0;
    for (int j = std::max(0, mode - w); j <= std::min(longest, mode + w); ++j) {
        weighted += static_cast<double>(j) * h[static_cast<size_t>(j)];
        counts += h[static_cast<size_t>(j)];
    }
    const float p = counts > 0.0 ? static_cast<float>(weighted / counts) : 0.0f;
    if (p < 0.1f)
        return 0;
    // Written before the remaining checks, so the caller can receive a period along with a score
    // of 0; earlier returns leave it untouched.
    if (period)
        *period = p;
    const float limit = tolerance > 0.0f ? tolerance * p : 0.3f * p + 0.5f;
    double devSum = 0.0;
    long long offPeriod = 0;
    for (int i = first; i <= last; ++i) {
        const int run = (*runs)[static_cast<size_t>(i)];
        const float dev = std::fabs(static_cast<float>(run) - p);
        devSum += dev;
        // Strays count by length, not by number, so one long run can reject the border: with
        // period 4.5 the limit is 1.85, and the 9 makes up a third of the total 27.
        if (dev > limit)
            offPeriod += run;
    }
    if (static_cast<double>(offPeriod) > 0.3 * static_cast<double>(total))
        return 0;
    const float s = (1.0f - static_cast<float>(devSum / count) / p) * 100.0f + 0.5f;
    if (count > 9 || !scaleShort)
        return static_cast<int>(s);
    // The scale applies twice, so short sequences drop quadratically: 5 runs scoring 80 end at 20.
    const double scale = count / 10.0;
    return static_cast<int>(scale * (static_cast<int>(s) * scale));
}

int BorderFeatureScores::CalSolidBorderFeatureScore(const std::vector<int>* runs, bool evenRuns)
{
    if (!runs || runs->empty())
        return 0;
    long long total = 0, part = 0;
    for (int run : *runs)
        total += run;
    if (total <= 0)
        return 0;
    bool dominant = false;
    for (size_t i = evenRuns ? 0 : 1; i < runs->size(); i += 2) {
        part += (*runs)[i];
        if ((*runs)[i] >= 0.5 * static_cast<double>(total))
            dominant = true;
    }
    const double share = static_cast<double>(part) / static_cast<double>(total);
    // A run of at least half the total lets a lower share through: odd positions of 3, 60, 37
    // score 60, while without such a run the share must exceed 0.9.
    if (dominant || share > 0.9)
        return static_cast<int>(share * 100.0 + 0.5);
    return 0;
}

}  // namespace kjq
}  // namespace veltrosan
