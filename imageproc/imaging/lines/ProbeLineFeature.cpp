/*
 * Compares the runs of two probe lines, and classifies one line by how even the widths of its
 * alternating black and white runs are. For classification the runs in a stretch of the line are
 * dealt into two arrays by colour, each array is scored by how many widths lie near its median,
 * and the lower score decides. One classifier retries on the halves of the line when the whole
 * fails; the other scores the whole line once and then looks at how the runs divide about its
 * middle. Scoring sorts the arrays in place, so anything that depends on run order must be read
 * before it. Relative positions run from 0 to 10000.
 */
#include "falvex/ProbeLineFeature.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace veltrosan {

using Segments = std::vector<VT_BinaryImageProbeLine::SegmentInfo>;

// Returns the percentage of examined runs that find a run of like colour, place and length in
// other. Runs are taken in the sequence given by order, which must fall in length, since the first
// one under minLength ends the loop.
int VT_BinaryImageProbeLine::GetSimilarityScoreForSegmet(const Segments& runs, const Segments& other,
                                                         const Segments& order, float posFactor, float lenFactor,
                                                         int minLength, bool compareEnds)
{
    if (runs.empty() || other.size() < 2)
        return 0;
    const int count = static_cast<int>(other.size());
    const int span = other.back().length + other.back().startPosition;
    if (span <= 0)
        return 0;
    // Two pixels on the 0..10000 scale, the least tolerance used below: a span of 500 gives 40.
    const int unit = 20000 / span;
    const int n = static_cast<int>(runs.size());
    // The first tenth of order is passed over, and above 20 runs the last three tenths too: 40
    // runs examine 4 to 27.
    const int first = n / 10;
    const int stop = std::min(n > 20 ? n * 7 / 10 : n, static_cast<int>(order.size()));
    int examined = 0, matched = 0;
    for (int idx = first; idx < stop; ++idx) {
        const SegmentInfo& c = order[static_cast<size_t>(idx)];
        if (c.length < minLength)
            break;
        ++examined;
        const int rel = c.index - runs[0].index;
        // A run ends where the next one starts; the last one ends at 10000.
        const int cEnd = rel >= 0 && rel < n - 1 ? runs[static_cast<size_t>(rel + 1)].normalizedStart : 10000;
        const int tolPos = std::max(MathUtils::round(posFactor * c.normalizedLength), unit);
        const int tolLen = std::max(MathUtils::round(lenFactor * c.normalizedLength), unit);
        const int tolPx = compareEnds ? std::max(MathUtils::round(c.length * posFactor), 2) : 0;
        // Starts from the run with the same ordinal, kept within other.
        int j = std::min(c.index - other[0].index, count - 1);
        if (j < 1)
            j = 0;
        // Colours alternate, so a neighbour has the right one and steps of 2 keep it. At least two
        // runs exist, so index 1 is valid.
        if (other[static_cast<size_t>(j)].color != c.color)
            j = j == 0 ? 1 : j - 1;
        int step = -2;
        const SegmentInfo& oj = other[static_cast<size_t>(j)];
        if (oj.normalizedStart <= cEnd + tolPos) {
            // The guess ends well before c, so jump ahead and search backwards from there. The
            // conditions keep j in range: with 10 runs, 3 goes to 7 and 6 goes to 8.
            if (oj.normalizedStart + oj.normalizedLength < c.normalizedStart - tolPos && j < count - 2) {
                j += j + 2 < count - 2 ? 4 : 2;
            } else {
                step = 2;
                if (j >= 2 && std::abs(other[static_cast<size_t>(j - 2)].normalizedStart - c.normalizedStart) < tolPos)
                    j -= 2;
            }
        }
        while (j >= 0 && j < count) {
            const SegmentInfo& b = other[static_cast<size_t>(j)];
            // Distance past c in the direction of travel. Once it exceeds the tolerance, later
            // runs lie farther still.
            const int gap = step > 0 ? b.normalizedStart - c.normalizedStart : c.normalizedStart - b.normalizedStart;
            if (gap > tolPos)
                break;
            const int bEnd = j < count - 1 ? other[static_cast<size_t>(j + 1)].normalizedStart : 10000;
            bool endsAgree = std::abs(bEnd - cEnd) < tolPos;
            // Ends that disagree on the relative scale may still agree in pixels.
            if (!endsAgree && compareEnds)
                endsAgree = std::abs((b.startPosition + b.length) - (c.startPosition + c.length)) < tolPx;
            if (endsAgree && std::abs(b.normalizedStart - c.normalizedStart) < tolPos &&
                std::abs(c.normalizedLength - b.normalizedLength) < tolLen) {
                ++matched;
                break;
            }
            j += step;
        }
    }
    return examined > 0 ? matched * 100 / examined : 0;
}

namespace kjq {

// Deals the runs between relStart and relEnd alternately into first and second. Returns 0 when
// more than 5 runs are usable, -3 for fewer, and -1 or -2 when first's colour dominates, depending
// on whether the line begins black. On -1 and -2 the counts are set but the arrays are not
// completely filled.
int GetBlackWhiteLengthByRelativePosition(const VT_BinaryImageProbeLine& line, VTArrayRef<int>& first,
                                          VTArrayRef<int>& second, int& firstCount, int& secondCount, int relStart,
                                          int relEnd)
{
    const Segments& runs = line.GetSegmentInfoVector();
    const int n = static_cast<int>(runs.size());
    const long long L = line.GetPixelLength();
    int lo = 0;
    long long sum = 0;
    // A run that reaches the boundary is included. Ten runs of 10 pixels give runs 0 to 5 for
    // 0..5000 and 4 to 9 for 5000..10000.
    for (int i = 0; i < n; ++i) {
        sum += runs[static_cast<size_t>(i)].length;
        if (L > 0 && sum * 10000 / L >= relStart) {
            lo = i;
            break;
        }
    }
    int hi = n;
    sum = 0;
    for (int j = n - 1; j >= 0; --j) {
        sum += runs[static_cast<size_t>(j)].length;
        if (L > 0 && sum * 10000 / L >= 10000 - relEnd) {
            hi = j + 1;
            break;
        }
    }
    const int m = std::max(0, hi - lo);
    // first takes the odd run: 7 runs split into 4 and 3.
    firstCount = m - m / 2;
    secondCount = m / 2;
    first = VTArrayRef<int>(firstCount);
    second = VTArrayRef<int>(secondCount);
    const int dominant = line.GetFirstSegmentColor() == VBC_BLACK ? -1 : -2;
    const int span = static_cast<int>(static_cast<double>((relEnd - relStart) * L) * 0.0001);
    // Also the way out for an empty line, before a run is read.
    if (span <= 0)
        return dominant;
    int total = 0;
    for (int k = 0; lo + k < hi; k += 2) {
        const int len = runs[static_cast<size_t>(lo + k)].length;
        if (len > 0.8 * span)
            return dominant;
        first[k / 2] = len;
        total += len;
    }
    // Catches a colour that covers over 90 percent through several runs, none above the 80 percent
    // limit.
    if (static_cast<int>(static_cast<float>(total) / static_cast<float>(span) * 100.0f + 0.5f) > 90)
        return dominant;
    for (int k = 1; lo + k < hi; k += 2)
        second[k / 2] = runs[static_cast<size_t>(lo + k)].length;
    return m > 5 ? 0 : -3;
}

namespace {

// Percentage of values near the median. They must be sorted ascending, because outliers are
// counted inwards from both ends.
int ConsistencyScore(const int* values, int count, int median, float ratio)
{
    if (count <= 0)
        return 0;
    const float t = std::max(1.0f, static_cast<float>(median) * ratio);
    // Allowed distance, at least 1: median 10 at ratio 0.2 accepts 8 to 12.
    const int r = static_cast<int>(t + 0.5f);
    int out = 0;
    int lo = 0;
    while (lo < count && values[lo] < median - r) {
        ++out;
        ++lo;
    }
    for (int hi = count - 1; hi >= lo && values[hi] > median + r; --hi)
        ++out;
    int score = static_cast<int>(static_cast<float>(count - out) / static_cast<float>(count) * 100.0f + 0.5f);
    // Few values make each outlier costly. With 3 outliers in 8 the score is 63 and becomes 73,
    // past the 70 the callers ask for.
    if (count >= 4 && count <= 10 && score < 70)
        score += 10;
    return score;
}

}  // namespace

// Sorts both arrays and sets moduleSize to the mean of their medians, even if the medians then
// prove too unequal. With an empty or null array it returns 0 and leaves moduleSize as it was.
int JudgeBlackWhiteFocus(const VT_BinaryImageProbeLine& line, int* first, int* second, int nf, int ns,
                         float& moduleSize)
{
    if (nf <= 0 || ns <= 0 || !first || !second)
        return 0;
    const int n = static_cast<int>(line.GetSegmentInfoVector().size());
    const int L = line.GetPixelLength();
    const float ratio = n <= 29 && L >= 801 ? 0.3f : 0.2f;
    std::sort(first, first + nf);
    std::sort(second, second + ns);
    const int mf = first[nf / 2], ms = second[ns / 2];
    const int sf = ConsistencyScore(first, nf, mf, ratio);
    const int ss = ConsistencyScore(second, ns, ms, ratio);
    moduleSize = static_cast<float>(mf + ms) * 0.5f;
    const double d = n > 29 ? 3.0 : 2.0;
    // Rejects a larger median over 3 times the smaller, or over 2 times above 29 runs. With
    // divisor 2, medians 4 and 12 pass and 4 and 13 fail.
    if ((mf + ms) / d < std::abs(mf - ms))
        return 0;
    return std::min(sf, ss);
}

namespace {

void JudgePart(const VT_BinaryImageProbeLine& line, VTArrayRef<int>& a, VTArrayRef<int>& b, int na, int nb,
               ProbeLineFeatureInfo& info, bool penalise)
{
    // Read before scoring, as the sort would put the shortest runs at index 0.
    const int edge = std::max(na > 0 ? a[0] : 0, nb > 0 ? b[0] : 0);
    int score = JudgeBlackWhiteFocus(line, na > 0 ? a->data() : nullptr, nb > 0 ? b->data() : nullptr, na, nb,
                                     info.moduleSize);
    // A wide leading run costs points: edge 12 at module size 4 takes off 15.
    if (penalise && info.moduleSize > 0 && info.moduleSize * 1.5f < static_cast<float>(edge))
        score = static_cast<int>(static_cast<float>(score) - static_cast<float>(edge) * 5.0f / info.moduleSize);
    info.score = score;
}

}  // namespace

// Tries the whole line, then the first half, then the second. A dominated line leaves
// info.moduleSize as passed in. If no part reaches 70, type stays PLFT_NONE while score holds the
// last part judged.
void GetProbeLineFeatureType(const VT_BinaryImageProbeLine& line, ProbeLineFeatureInfo& info, bool penalise)
{
    info.type = PLFT_NONE;
    info.score = 0;
    VTArrayRef<int> a, b;
    int na = 0, nb = 0;
    const int r = GetBlackWhiteLengthByRelativePosition(line, a, b, na, nb, 0, 10000);
    if (r == -1 || r == -2) {
        info.type = r == -1 ? PLFT_DOMINANT_RUN_BLACK_FIRST : PLFT_DOMINANT_RUN;
        return;
    }
    const int n = static_cast<int>(line.GetSegmentInfoVector().size());
    if (n <= 3)
        return;
    JudgePart(line, a, b, na, nb, info, penalise);
    if (info.score >= 70) {
        // Lines of 4 to 6 runs are accepted at half the score, so 80 is reported as 40.
        if (n < 7) {
            info.type = PLFT_REGULAR_FEW_RUNS;
            info.score >>= 1;
        } else {
            info.type = PLFT_REGULAR;
        }
        return;
    }
    if (n <= 7)
        return;
    // Only 0 will do here: a half that is dominated or has 5 runs or fewer is not judged.
    if (GetBlackWhiteLengthByRelativePosition(line, a, b, na, nb, 0, 5000) == 0) {
        JudgePart(line, a, b, na, nb, info, penalise);
        if (info.score >= 70) {
            info.type = PLFT_REGULAR_FIRST_HALF;
            return;
        }
    }
    if (GetBlackWhiteLengthByRelativePosition(line, a, b, na, nb, 5000, 10000) == 0) {
        JudgePart(line, a, b, na, nb, info, penalise);
        if (info.score >= 70)
            info.type = PLFT_REGULAR_SECOND_HALF;
    }
}

// Scores the whole line once, then names the side of the pixel middle that holds more runs.
// moduleSize is written only if scoring is reached.
ProbeLineFeatureType GetProbeLineFeatureTypeForDataMatrix(const VT_BinaryImageProbeLine& line, float& moduleSize)
{
    VTArrayRef<int> a, b;
    int na = 0, nb = 0;
    const int r = GetBlackWhiteLengthByRelativePosition(line, a, b, na, nb, 0, 10000);
    if (r == -1)
        return PLFT_DOMINANT_RUN_BLACK_FIRST;
    if (r == -2)
        return PLFT_DOMINANT_RUN;
    const Segments& runs = line.GetSegmentInfoVector();
    const int n = static_cast<int>(runs.size());
    if (n <= 6)
        return PLFT_NONE;
    const int h = line.GetPixelLength() / 2;
    int idx = n - 1;
    int sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += runs[static_cast<size_t>(i)].length;
        if (sum >= h) {
            idx = i;
            break;
        }
    }
    const int len = runs[static_cast<size_t>(idx)].length;
    // The share of the middle run that lies beyond the middle. With h 50, sum 58 and length 10 it
    // is 0.8, so that run counts to the right; at 0.3 it counts to the left.
    const float frac = sum == h || len == 0 ? 0.0f : static_cast<float>(sum - h) / static_cast<float>(len);
    const int left = idx - MathUtils::round(frac) + 1;
    const int right = n - left;
    const float tol = std::max(3.0f, static_cast<float>(n) * 0.2f);
    const int score = JudgeBlackWhiteFocus(line, na > 0 ? a->data() : nullptr, nb > 0 ? b->data() : nullptr, na,
                                           nb, moduleSize);
    if (score < 70)
        return PLFT_NONE;
    // For 20 runs the tolerance is 4: a split of 9 and 11 is regular, 8 and 12 is not.
    if (std::abs(left - right) < static_cast<int>(tol))
        return PLFT_REGULAR;
    return left <= right ? PLFT_REGULAR_SECOND_HALF : PLFT_REGULAR_FIRST_HALF;
}

}  // namespace kjq
}  // namespace veltrosan
