/*
 * Scores what lies along a candidate border, from lists of run lengths or straight from the
 * pixels. The two run-list scores judge a dashed border by how evenly one length repeats and a
 * solid one by how far one parity of runs dominates. The pixel ratio samples a line, and
 * optionally two parallels, through shareOnLine. Nothing is kept in a detector object; only the
 * dash score reuses a per-thread histogram, which it refills on every call that gets that far.
 */
#include "localization/PixBoundDetector.h"

#include <algorithm>
#include <cmath>

#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

// The run length histogram of a dashed border, kept by the thread: every
// probe line along every candidate border is scored.
struct DashRunHistogram {
    std::vector<int> counts;
};

// The most frequent run length; ties between lengths are settled by the
// counts of their neighbours.
int modeOfHistogram(const std::vector<int>& h)
{
    const int top = static_cast<int>(h.size()) - 1;
    int best = 0;
    int ties = 0;
    for (int v = 0; v <= top; ++v) {
        if (h[v] > h[best] || v == 0) {
            best = v;
            ties = 1;
        } else if (h[v] == h[best]) {
            ++ties;
        }
    }
    if (ties <= 1)
        return best;
    // Each length is now scored with its direct neighbours. Counts {0, 3, 1, 0, 3, 2} tie at
    // lengths 1 and 4; length 4 wins with 3 + 0 + 2 = 5 against 4. Length 5 also reaches 5, but
    // only a larger sum replaces the best, so the shorter length stays.
    int bestSum = -1;
    for (int v = 0; v <= top; ++v) {
        int sum = h[v];
        if (v > 0)
            sum += h[v - 1];
        if (v < top)
            sum += h[v + 1];
        if (sum > bestSum) {
            bestSum = sum;
            best = v;
        }
    }
    return best;
}

float shareOnLine(const VTMatrix* image, const VT_LineSegmentEnhanced& line, unsigned char value, bool& inside,
                  float* halves)
{
    // The flag lets the caller tell a position outside the image from one inside it with a share
    // of 0.
    inside = image->isValidPoint(line.startPoint.x, line.startPoint.y) &&
             image->isValidPoint(line.endPoint.x, line.endPoint.y);
    if (!inside)
        return 0.0f;
    std::vector<VTPoint_<int>> pixels;
    line.Pixelate(pixels, VPM_SAMPLED_LINE, 1, -1);
    if (pixels.empty())
        return 0.0f;
    const cv::Mat& m = image->GetMat();
    const size_t half = pixels.size() / 2;
    int hits[2] = {0, 0};
    for (size_t i = 0; i < pixels.size(); ++i) {
        const VTPoint_<int>& p = pixels[i];
        if (image->isValidPoint(p.x, p.y) && m.at<unsigned char>(p.y, p.x) == value)
            ++hits[i <= half ? 0 : 1];
    }
    if (halves) {
        const float h = half > 0 ? static_cast<float>(half) : 1.0f;
        halves[0] = static_cast<float>(hits[0]) / h;
        halves[1] = static_cast<float>(hits[1]) / h;
    }
    return static_cast<float>(hits[0] + hits[1]) / static_cast<float>(pixels.size());
}

}  // namespace

int PixBoundDetector::CalDashBorderFeatureScore(const std::vector<int>* runs, int first, int last, float tolerance,
                                                int minCount, float* period, bool scaleShort)
{
    if (!runs || runs->empty())
        return 0;
    if (first < 0 || last < 0) {
        first = 0;
        last = static_cast<int>(runs->size()) - 1;
    }
    last = std::min(last, static_cast<int>(runs->size()) - 1);
    const int count = last - first + 1;
    if (count < minCount || count <= 0)
        return 0;
    long long total = 0;
    int longest = 0;
    for (int i = first; i <= last; ++i) {
        const int run = std::max((*runs)[i], 0);
        total += run;
        longest = std::max(longest, run);
    }
    if (total == 0)
        return 0;
    std::vector<int>& h = PerThread<DashRunHistogram>().counts;
    // The buffer still holds the previous call's counts on this thread, so it is resized and
    // zeroed before counting.
    h.assign(static_cast<size_t>(longest) + 1, 0);
    for (int i = first; i <= last; ++i)
        ++h[std::max((*runs)[i], 0)];

    const int f = modeOfHistogram(h);
    // Lengths near the mode are averaged, since sampling makes equal dashes differ by a pixel or
    // so. A mode of 4 averages lengths 2 to 6; a mode of 0 takes in only zero runs, gives a period
    // of 0 and ends the scoring.
    const int w = f == 0 ? 0 : (f <= 3 ? 2 : MathUtils::round(0.5f * static_cast<float>(f)));
    long long weighted = 0;
    long long counted = 0;
    for (int j = std::max(0, f - w); j <= std::min(longest, f + w); ++j) {
        weighted += static_cast<long long>(j) * h[j];
        counted += h[j];
    }
    const float p = counted ? static_cast<float>(weighted) / static_cast<float>(counted) : 0.0f;
    if (p < 0.1f)
        return 0;
    // Written before the last rejection, so a caller can receive a period together with a score of
    // 0; the earlier returns leave its variable untouched.
    if (period)
        *period = p;

    const float limit = tolerance > 0.0f ? tolerance * p : 0.3f * p + 0.5f;
    float deviations = 0.0f;
    long long offPeriod = 0;
    for (int i = first; i <= last; ++i) {
        const float dev = std::fabs(static_cast<float>((*runs)[i]) - p);
        deviations += dev;
        // Off-period runs weigh by their length, so one long gap can reject a border that many
        // short stray runs would not.
        if (dev > limit)
            offPeriod += (*runs)[i];
    }
    if (static_cast<double>(offPeriod) > 0.3 * static_cast<double>(total))
        return 0;
    // Runs {4, 4, 4, 4, 6} give a period of 4.4 and a mean deviation of 0.64, hence a score of 85.
    // With scaleShort the five runs scale it by 0.25 to 21.
    const float s = (1.0f - (deviations / static_cast<float>(count)) / p) * 100.0f + 0.5f;
    int score = static_cast<int>(s);
    if (count <= 9 && scaleShort) {
        const double share = count / 10.0;
        score = static_cast<int>(share * (score * share));
    }
    return std::max(0, std::min(100, score));
}

int PixBoundDetector::CalSolidBorderFeatureScore(const std::vector<int>* runs, bool evenRuns)
{
    if (!runs || runs->empty())
        return 0;
    long long total = 0;
    long long part = 0;
    int largest = 0;
    for (size_t i = 0; i < runs->size(); ++i) {
        total += (*runs)[i];
        if ((i % 2 == 0) == evenRuns) {
            part += (*runs)[i];
            largest = std::max(largest, (*runs)[i]);
        }
    }
    if (total <= 0)
        return 0;
    const float share = static_cast<float>(part) / static_cast<float>(total);
    // Either one run of the chosen parity covers half of the border, or all of them together cover
    // more than 90 percent.
    if (largest >= 0.5 * static_cast<double>(total) || share > 0.9f)
        return static_cast<int>(share * 100.0f + 0.5f);
    return 0;
}

float PixBoundDetector::CalcLineBlackWhiteRatio(const VTMatrix* image, const VT_LineSegmentEnhanced& line,
                                                unsigned char value, bool band, int distance, float* halfRatios)
{
    if (halfRatios)
        halfRatios[0] = halfRatios[1] = 0.0f;
    if (!image || image->GetMat().empty() || image->GetMat().type() != CV_8UC1)
        return 0.0f;
    VT_LineSegmentEnhanced probe(line);
    bool inside = false;
    if (!band)
        return shareOnLine(image, probe, value, inside, halfRatios);
    // Starting below zero lets a position inside the image with a share of 0 still deliver its
    // half ratios.
    float best = -1.0f;
    float halves[2] = {0.0f, 0.0f};
    auto measure = [&]() {
        const float share = shareOnLine(image, probe, value, inside, halves);
        if (inside && share > best) {
            best = share;
            if (halfRatios)
                std::copy(halves, halves + 2, halfRatios);
        }
    };
    // The moves add up on the same probe: first distance to the right, then back to the given
    // line, then distance to the left. On equal shares the earlier position is kept.
    probe.TranslateBasedOnDirection(LSTD_RIGHT_NORMAL, distance);
    measure();
    for (int step = 0; step < 2; ++step) {
        probe.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, distance);
        measure();
    }
    return std::max(best, 0.0f);
}

}  // namespace kjq
}  // namespace veltrosan
