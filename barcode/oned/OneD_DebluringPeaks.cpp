/*
 * Finds the alternating maxima and minima of a sampled row and supplies averages over sorted
 * values. The general search appends positions to the lists it is given, and the gray-profile
 * search clears them, runs it with a fixed threshold and can then drop weak extrema while keeping
 * the alternation. A local threshold for edge strengths is built from the same averages, with a
 * buffer kept per thread. The averages expect ascending input, since their ratios select by rank.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "oned/OneD_Debluring.h"
#include "ostrune/PerThread.h"

// Hysteresis extremum search over profiles and gradients, and the small
// statistics the segmentation builds on.
namespace veltrosan {
namespace kjq {

namespace {

// The edge deltas near one edge; asked for once per weak edge of a row.
struct GradDeltaList {
    // Keeps its capacity between calls on the same thread; the contents are valid only within one
    // call.
    std::vector<float> deltas;
};

// Walks from the valley nearest the first peak back to the row's start and puts a peak before each
// valley. It ends at the first valley without a clear step on its left. peaks must not be empty.
void InsertLeadingPeaks(const double* values, float threshold, std::vector<int>& peaks,
                        const std::vector<int>& valleys)
{
    // Counts the valleys at or before the first peak; these lack a partner.
    size_t next = 0;
    while (next < valleys.size() && valleys[next] <= peaks.front())
        ++next;
    if (next == 0)
        return;
    // The falling edges before the first rising one lack their rising edge.
    for (int cur = static_cast<int>(next) - 1; cur >= 0; --cur) {
        const int stop = cur > 0 ? valleys[cur - 1] : 0;
        bool positiveSeen = false;
        bool stepSeen = false;
        double best = 0.0;
        int bestPos = 0;
        // The search stops at index 1 because each sample is compared with the one before it.
        for (int k = valleys[cur] - 1; k >= std::max(stop, 1); --k) {
            // A negative sample after a positive one ends the rise that belongs to this valley;
            // going on would pick up an earlier edge.
            if (values[k] < 0.0 && positiveSeen)
                break;
            if (values[k] > 0.0)
                positiveSeen = true;
            if (values[k] - values[k - 1] > 0.3 * threshold)
                stepSeen = true;
            if (values[k] > best) {
                best = values[k];
                bestPos = k;
            }
        }
        if (!stepSeen)
            return;
        // Valleys are visited from right to left, so inserting at the front keeps the positions
        // ascending.
        peaks.insert(peaks.begin(), bestPos);
        if (stop == 0)
            return;
    }
}

}  // namespace

// Accepts a turning point only when the change before it and the change after it both reach
// threshold, so small ripples are skipped. m is the last accepted extremum and h the current
// candidate. Results are added to the lists without clearing them, and fewer than three samples
// return false.
bool SeekPeakValleys(const double* values, int count, float threshold, std::vector<int>& peaks,
                     std::vector<int>& valleys, int minDistance, bool addLeadingPeaks, float minPeakValue,
                     float maxValleyValue)
{
    if (!values || count < 3)
        return false;
    int m = 0;
    int h = 1;
    for (int i = 1; i <= count - 2; ++i) {
        // Until a first peak is stored, rises get a bonus of a third of the threshold: at 3.8 a
        // rise of 2.6 is enough, while a fall has to reach about 5.1.
        const double w = values[h] - values[m] + (peaks.empty() ? threshold / 3.0 : 0.0);
        const double d = values[h] - values[i + 1];
        const bool sameWay = (w > 0.0 && d > 0.0) || (w < 0.0 && d < 0.0);
        // The candidate moves on while the change is too small, is both short and under 30, or
        // still continues in the same direction.
        if (std::fabs(w) < threshold || (h - m < minDistance && std::fabs(w) < 30.0) || !sameWay) {
            h = i + 1;
            continue;
        }
        // Here h stays where it is and only i advances, so a slow turn can add up until it reaches
        // the threshold.
        if (std::fabs(d) < threshold || (i + 1 - h < minDistance && std::fabs(d) < 30.0))
            continue;
        int position = h;
        if (w > 0.0) {
            if (values[h] > minPeakValue) {
                double best = 0.0;
                for (int k = h; k <= i; ++k)
                    if (values[k] > best) {
                        best = values[k];
                        position = k;
                    }
                // If the latest stored extremum is already a peak, the new peak replaces it, so
                // two peaks do not follow each other without a valley. The valley branch mirrors
                // this.
                if (!valleys.empty() && !peaks.empty() && valleys.back() < peaks.back())
                    peaks.pop_back();
                peaks.push_back(position);
            }
        } else if (values[h] < maxValleyValue) {
            double best = 256.0;
            for (int k = h; k <= i; ++k)
                if (values[k] < best) {
                    best = values[k];
                    position = k;
                }
            if (!peaks.empty() && !valleys.empty() && peaks.back() < valleys.back())
                valleys.pop_back();
            valleys.push_back(position);
        }
        // The accepted position becomes the reference for the next change, and the search resumes
        // after the sample that confirmed it.
        h = i + 1;
        m = position;
    }
    if (!peaks.empty() && !valleys.empty()) {
        // A final peak has no confirmed fall behind it, so the lowest sample to its right closes
        // the pair.
        if (valleys.back() < peaks.back()) {
            double best = 256.0;
            int position = 0;
            for (int k = peaks.back(); k <= count - 2; ++k)
                if (values[k] < best) {
                    best = values[k];
                    position = k;
                }
            valleys.push_back(position);
        }
        if (addLeadingPeaks && valleys.front() < peaks.front())
            InsertLeadingPeaks(values, threshold, peaks, valleys);
    }
    return !peaks.empty() || !valleys.empty();
}

// The row of extrema starts with a peak, so peaks[i] and valleys[i] belong together. With filter
// set, extrema that are weak on both sides are removed and the remaining ones are merged back into
// alternating order.
void SeekGrayImgPeakValleys(const double* profile, int count, std::vector<int>& peaks, std::vector<int>& valleys,
                            std::vector<int>& smallPeaks, std::vector<int>& smallValleys, bool filter,
                            int minDistance)
{
    peaks.clear();
    valleys.clear();
    smallPeaks.clear();
    smallValleys.clear();
    // The value limits of -256 and 256 do not exclude any gray level, so the threshold and
    // distance alone decide.
    SeekPeakValleys(profile, count, 3.8f, peaks, valleys, minDistance, false, -256.0f, 256.0f);
    while (!valleys.empty() && (peaks.empty() || valleys.front() <= peaks.front()))
        valleys.erase(valleys.begin());
    if (!filter || peaks.empty())
        return;

    std::vector<PeakValleyInfo> infos;
    for (size_t i = 0; i < peaks.size(); ++i) {
        infos.push_back({peaks[i], 0, 0, 0, 0});
        if (i < valleys.size())
            infos.push_back({valleys[i], 1, 0, 0, 0});
    }
    for (size_t i = 0; i < infos.size(); ++i) {
        const double v = profile[infos[i].position];
        if (i > 0)
            infos[i].leftAmplitude = static_cast<int>(std::fabs(v - profile[infos[i - 1].position]));
        if (i + 1 < infos.size())
            infos[i].rightAmplitude = static_cast<int>(std::fabs(v - profile[infos[i + 1].position]));
    }
    // The first peak has no left neighbour to measure against, so its left amplitude is taken from
    // the lowest sample before it.
    if (infos.front().kind == 0 && infos.front().leftAmplitude < 1 && infos.front().position > 0) {
        const int p = infos.front().position;
        const double lowest = *std::min_element(profile, profile + p);
        infos.front().leftAmplitude = static_cast<int>(profile[p] - lowest);
    }

    std::vector<int> amplitudes;
    for (size_t k = 0; k < peaks.size() && k < valleys.size(); ++k)
        amplitudes.push_back(static_cast<int>(profile[peaks[k]] - profile[valleys[k]]));
    std::sort(amplitudes.begin(), amplitudes.end());
    int floorAmplitude = 0;
    if (!amplitudes.empty()) {
        // The floor is 30 percent of the mean of the larger half, so many weak ripples cannot pull
        // it down: 10, 20, 40 and 50 give 45 * 0.3, cut to 13.
        const size_t from = amplitudes.size() / 2;
        double sum = 0.0;
        for (size_t k = from; k < amplitudes.size(); ++k)
            sum += amplitudes[k];
        floorAmplitude = static_cast<int>(sum / static_cast<double>(amplitudes.size() - from) * 0.3);
    }
    infos.erase(std::remove_if(infos.begin(), infos.end(),
                               [&](const PeakValleyInfo& e) {
                                   // One strong side is enough to stay, which preserves an
                                   // extremum next to a weak one.
                                   return e.leftAmplitude < floorAmplitude && e.rightAmplitude < floorAmplitude;
                               }),
                infos.end());
    std::vector<PeakValleyInfo> kept;
    for (const PeakValleyInfo& e : infos) {
        // Removing an entry can bring two of the same kind together; only one of them may remain,
        // or the alternation breaks.
        if (!kept.empty() && kept.back().kind == e.kind) {
            const double last = profile[kept.back().position];
            const double here = profile[e.position];
            // Of two peaks the higher stays, of two valleys the lower.
            const bool replace = e.kind == 0 ? here > last : here <= last;
            if (replace)
                kept.back() = e;
            continue;
        }
        kept.push_back(e);
    }
    peaks.clear();
    valleys.clear();
    for (const PeakValleyInfo& e : kept)
        (e.kind == 0 ? peaks : valleys).push_back(e.position);
}

// Derives a threshold for the edge at index from the strength differences of the edges around it.
// It returns -1 with fewer than 16 differences, and a wide spread can also push the result to zero
// or below.
float CalcLocalGradDeltaThresh(const std::vector<PeakValleyInfo>& edges, int index, const double* gradient)
{
    const int count = static_cast<int>(edges.size());
    // The window ends 20 edges after index and reaches back 40 from there: index 50 of 200 uses
    // edges 30 to 70. Near the row's end it shifts left, so it still holds enough edges.
    const int last = std::min(index + 20, count - 1);
    int first = std::max(0, last - 40);
    // Rounds an odd start up, so the window begins at an even edge index.
    first += first & 1;
    std::vector<float>& deltas = PerThread<GradDeltaList>().deltas;
    deltas.clear();
    for (int j = first; j <= last && j + 1 < count; ++j)
        if (j != index)
            deltas.push_back(static_cast<float>(
                std::fabs(gradient[edges[j].position] - gradient[edges[j + 1].position])));
    if (deltas.size() < 16)
        return -1.0f;
    std::sort(deltas.begin(), deltas.end());
    float mean = 0.0f;
    float deviation = 0.0f;
    CalcFloatSetAverAndVar(deltas, mean, deviation, 0.0f, 0.5f);
    // The mean and deviation come from the smaller half of the differences, so strong edges do not
    // raise them; a mean of 20 with a deviation of 2 gives 6.
    return mean - 7.0f * deviation;
}

// Averages the values between two ranks, both included: eight values with ratios 0.25 and 0.75 use
// indices 2 to 6. Empty input or a reversed range gives -1.
float CalcFloatSetAverVal(const std::vector<float>& sorted, float lowRatio, float highRatio)
{
    const int n = static_cast<int>(sorted.size());
    if (n == 0)
        return -1.0f;
    const int from = static_cast<int>(n * lowRatio);
    const int to = std::min(n - 1, static_cast<int>(n * highRatio));
    if (from < 0 || from > to)
        return -1.0f;
    double sum = 0.0;
    for (int i = from; i <= to; ++i)
        sum += sorted[i];
    return static_cast<float>(sum / (to - from + 1));
}

void CalcFloatSetAverAndVar(const std::vector<float>& sorted, float& mean, float& meanAbsDeviation,
                            float lowRatio, float highRatio)
{
    CalcFloatSetAverAndVar(sorted.data(), static_cast<int>(sorted.size()), mean, meanAbsDeviation, lowRatio,
                           highRatio);
}

// The second result is the mean absolute distance from the mean, not a variance: 2, 4 and 6 give 4
// and about 1.33. Empty input or a reversed range leaves both at zero.
void CalcFloatSetAverAndVar(const float* sorted, int n, float& mean, float& meanAbsDeviation, float lowRatio,
                            float highRatio)
{
    mean = 0.0f;
    meanAbsDeviation = 0.0f;
    if (n == 0)
        return;
    int from = 0;
    int to = n - 1;
    // A clearly negative ratio selects the whole set; the small tolerance still accepts a zero
    // that came out slightly negative.
    if (lowRatio >= -0.0001f && highRatio >= -0.0001f) {
        from = static_cast<int>(n * lowRatio);
        to = std::min(n - 1, static_cast<int>(n * highRatio));
    }
    if (from > to)
        return;
    double sum = 0.0;
    for (int i = from; i <= to; ++i)
        sum += sorted[i];
    mean = static_cast<float>(sum / (to - from + 1));
    double deviation = 0.0;
    for (int i = from; i <= to; ++i)
        deviation += std::fabs(sorted[i] - mean);
    meanAbsDeviation = static_cast<float>(deviation / (to - from + 1));
}

// Appends each format whose structure allows this number of segments, without clearing the list.
// Several can apply: 19 segments yield 2, 4 and 1.
void GetPossibleFormatBySegmentCount(std::vector<int>& formats, int segmentCount)
{
    const int s = segmentCount;
    if (s > 13 && s % 6 == 1) {
        formats.push_back(2);
        formats.push_back(4);
    }
    if (s == 59) {
        formats.push_back(160);
        formats.push_back(1);
    }
    // 59 would also pass this test, but format 1 was already added for it above, so it is excluded
    // to avoid a duplicate.
    if (s != 59 && (s + 1) % 10 == 0 && s >= 19)
        formats.push_back(1);
    if (s == 33) {
        formats.push_back(256);
        return;
    }
    // Accepts counts such as 17, 27 and 37.
    if ((s - 7) % 10 == 0)
        formats.push_back(16);
}

}  // namespace kjq
}  // namespace veltrosan
