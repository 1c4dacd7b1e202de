// The border judges of the DataMatrix classifier. They serve the bound
// adjusters and the DataMatrix sampler as well, so they keep no state.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "classification/DataMatrixClassifier.h"
#include "classification/RunStepLength.h"
#include "localization/PixBoundDetector.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

// Puts the entry with more votes first; equal votes compare false both ways, as std::sort
// requires.
bool CompareLPosition(const LPostion& a, const LPostion& b) { return a.votes > b.votes; }

// Likeness of two non-negative values from 0 to 100: 3 and 5 give 1 - 2/8, so 75, and a single
// zero gives 0. Two zeros count as equal, which also avoids dividing by zero.
int GetScoreByTwoValueDif(int a, int b)
{
    if (a + b == 0)
        return 100;
    const float ratio = static_cast<float>(std::abs(a - b)) / static_cast<float>(a + b);
    return MathUtils::round((1.0f - ratio) * 100.0f);
}

void FilterProbeSegmentsNoise(std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs, int minimum,
                              VT_Binary_Color colour)
{
    // The first and last runs are never merged, as they lack a neighbour on one side. The index
    // stays put after a merge, so the loop relies on merging to shorten the vector.
    for (int i = 1; i < static_cast<int>(runs.size()) - 1;) {
        const auto& run = runs[static_cast<std::size_t>(i)];
        if (run.color == colour && run.length < minimum)
            VT_BinaryImageProbeLine::MergeSegmentPreAndNext(runs, i);  // the merged run is looked at again
        else
            ++i;
    }
}

namespace {

// The white and black run lengths of a border line, kept by the thread:
// every probe line along every candidate border is judged.
struct BorderRunLengths {
    // Split by colour because each colour is sorted and judged against its own median.
    std::vector<int> white;
    std::vector<int> black;
};

// Percentage of lengths within tolerance of the median, and the median.
struct RunRegularity {
    int median = 0;
    int percent = 0;
    // Largest distance from the median, in run length units, that still counts as regular.
    int tolerance = 0;
};

// Needs at least one length and leaves the vector sorted, which the caller uses later. For 3, 3,
// 4, 4, 9 and q = 0.3 the median is 4, the tolerance 1, and only the 9 falls out, so 80 percent.
RunRegularity MeasureRegularity(std::vector<int>& lengths, float q)
{
    RunRegularity r;
    std::sort(lengths.begin(), lengths.end());
    const int n = static_cast<int>(lengths.size());
    r.median = lengths[static_cast<std::size_t>(n / 2)];
    const float spread = static_cast<float>(r.median) * q;
    r.tolerance = spread < 1.0f ? 1 : static_cast<int>(spread + 0.5f);
    int outliers = 0;
    for (int v : lengths)
        if (v < r.median - r.tolerance || v > r.median + r.tolerance)
            ++outliers;
    r.percent = static_cast<int>(static_cast<float>(n - outliers) / static_cast<float>(n) * 100.0f + 0.5f);
    return r;
}

// The module of a regular dashed line: whole-pixel medians are a module
// off by up to half a pixel on turned lines, the mean of the inner runs near
// their medians is not. The end runs may be cut by the corners.
float MeanOfRegularRuns(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs, int whiteParity,
                        const RunRegularity& white, const RunRegularity& black, float fallback)
{
    long long sum = 0;
    int count = 0;
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
        const RunRegularity& colour = static_cast<int>(i % 2) == whiteParity ? white : black;
        const int len = runs[i].length;
        // Runs outside their own colour's tolerance are skipped, so a speck or a closed gap does
        // not pull the mean.
        if (std::abs(len - colour.median) <= colour.tolerance) {
            sum += len;
            ++count;
        }
    }
    return count > 0 ? static_cast<float>(sum) / static_cast<float>(count) : fallback;
}

}  // namespace

// Tells a solid border from a dashed or tilted one by its run lengths, taking colours from
// alternating positions rather than from the runs themselves. whiteCoverage is only ever raised,
// so it can gather the best value over several calls. Early undetermined returns leave score as it
// was, and a tilted result sets score but not moduleSize.
StatusOfDataMatrixBorderProbeLine DataMatrixClassifier::JudgeSegmentBorder(const std::vector<SegmentInfo>* runs,
                                                                           bool whiteFirst, int pixelLength,
                                                                           float& moduleSize, int& whiteCoverage,
                                                                           int& score)
{
    if (!runs || runs->empty() || pixelLength <= 0)
        return BORDER_UNDETERMINED;
    const std::vector<SegmentInfo>& r = *runs;
    const int n = static_cast<int>(r.size());
    const int L = pixelLength;
    const int whiteParity = whiteFirst ? 0 : 1;
    auto isWhite = [whiteParity](int i) { return i % 2 == whiteParity; };

    // The borrowed vectors may hold the lengths of an earlier line, hence the clearing; their
    // capacity is reused.
    PerThreadLoan<BorderRunLengths> loan;
    std::vector<int>& white = loan.value.white;
    std::vector<int>& black = loan.value.black;
    white.clear();
    black.clear();
    white.reserve(static_cast<std::size_t>(n / 2 + 1));
    black.reserve(static_cast<std::size_t>(n / 2 + 1));
    long long whiteSum = 0;
    int whiteMax = 0;
    bool longWhite = false;
    for (int i = 0; i < n; ++i) {
        const int len = r[static_cast<std::size_t>(i)].length;
        if (isWhite(i)) {
            white.push_back(len);
            whiteSum += len;
            whiteMax = std::max(whiteMax, len);
            longWhite = longWhite || static_cast<float>(len) > 0.8f * static_cast<float>(L);
        } else {
            black.push_back(len);
        }
    }

    // Short black ends are margin, not part of the border.
    int denominator = L;
    // With L = 200 a leading black run of 15 is under the limit of 20 and leaves 185. The n > 1
    // test below keeps a single run from being subtracted twice.
    if (!isWhite(0) && static_cast<float>(r.front().length) < 0.1f * static_cast<float>(L))
        denominator -= r.front().length;
    if (n > 1 && !isWhite(n - 1) && static_cast<float>(r.back().length) < 0.1f * static_cast<float>(L))
        denominator -= r.back().length;
    denominator = std::max(denominator, 1);
    const int coverage =
        static_cast<int>(static_cast<float>(whiteSum) / static_cast<float>(denominator) * 100.0f + 0.5f);
    whiteCoverage = std::max(whiteCoverage, coverage);

    // Solid needs 90 percent white, or one white run over 0.8 of the line, or over 70 percent with
    // one run longer than half. The score is 60 at 90 percent and 100 at full coverage, and turns
    // negative below 75.
    if (coverage > 89 || longWhite || (coverage > 70 && static_cast<float>(whiteMax) > 0.5f * static_cast<float>(L))) {
        moduleSize = -1.0f;
        score = 4 * coverage - 300;
        return BORDER_SOLID;
    }
    // From here both colours have at least four runs, which the medians and percentages below
    // depend on.
    if (n < 8 || n > 160)
        return BORDER_UNDETERMINED;

    // Where the middle of the line falls in the runs: a line that crosses a
    // tilted border has more runs on one half.
    const int half = L / 2;
    // If the runs add up to less than half the line, k stays at the last run and all runs count as
    // left.
    int sum = 0, k = n - 1;
    for (int i = 0; i < n; ++i) {
        sum += r[static_cast<std::size_t>(i)].length;
        if (sum >= half) {
            k = i;
            break;
        }
    }
    const int excess = std::max(sum - half, 0);
    const int lengthK = r[static_cast<std::size_t>(k)].length;
    const float frac = excess == 0 || lengthK <= 0 ? 0.0f : std::min(1.0f, static_cast<float>(excess) / lengthK);
    // Run k goes to the left half unless most of it lies past the middle. Ten runs of 10 on a line
    // of 100 reach 50 at k = 4 with no excess, so left and right are both 5.
    const int left = k - MathUtils::round(frac) + 1;
    const int right = n - left;
    const float fifth = 0.2f * static_cast<float>(n);
    // Up to 15 runs a difference of 3 means tilt; 20 runs need 4, so 12 against 8 is tilted.
    const int tolerance = fifth > 3.0f ? static_cast<int>(fifth) : 3;
    const int s1 = GetScoreByTwoValueDif(left, right);

    const float q = (n <= 29 && L > 800) ? 0.35f : 0.3f;
    const int nW = static_cast<int>(white.size());
    const int nB = static_cast<int>(black.size());
    // Sorts white and black in place; the order along the line survives only in r.
    const RunRegularity w = MeasureRegularity(white, q);
    const RunRegularity b = MeasureRegularity(black, q);
    const int p = (w.percent + b.percent) / 2;

    int thresholdW = nW > 10 ? 70 : 60;
    int thresholdB = nB > 10 ? 70 : 60;
    if (w.median + b.median <= 8 && nW <= 10 && nB <= 10) {
        // Few fine runs: each colour's bar follows how regular the other is.
        thresholdW = b.percent < 85 ? 55 : 50;
        thresholdB = w.percent < 85 ? 55 : 50;
    }
    // Up to 29 runs one colour's median may be three times the other's (3 and 1 differ by 2, half
    // their sum); with more runs, twice.
    const float v = n <= 29 ? 2.0f : 3.0f;
    const bool regular = w.percent >= thresholdW && b.percent >= thresholdB &&
                         static_cast<float>(std::abs(w.median - b.median)) <=
                             static_cast<float>(w.median + b.median) / v;
    const int s3 = GetScoreByTwoValueDif(w.median, b.median);

    StatusOfDataMatrixBorderProbeLine result = BORDER_UNDETERMINED;
    if (regular && std::abs(left - right) >= tolerance) {
        result = left <= right ? BORDER_TILTED_START : BORDER_TILTED_END;
    } else if (regular) {
        const float m = static_cast<float>(w.median + b.median) * 0.5f;
        // The caller gets the finer mean, while the checks below use m from the medians.
        moduleSize = MeanOfRegularRuns(r, whiteParity, w, b, m);
        if (m <= 1.5f && n > 100)
            return BORDER_UNDETERMINED;
        // The runs at module width must fill over half the line: 20 runs of 4 make 80, enough for
        // L = 150.
        result = static_cast<float>(n) * m > 0.5f * static_cast<float>(L) ? BORDER_DASHED : BORDER_UNDETERMINED;
    } else {
        // An irregular line still yields an estimate, the entry 70 percent up the white lengths;
        // this works because they were sorted above.
        moduleSize = static_cast<float>(white[static_cast<std::size_t>(static_cast<int>(static_cast<float>(nW) * 0.7f))]);
    }
    // Equal shares of balance between halves, regularity and likeness of the colours: 100, 80 and
    // 80 give 87.
    score = MathUtils::round(0.333f * static_cast<float>(s1) + 0.333f * static_cast<float>(p) +
                             0.333f * static_cast<float>(s3));
    return result;
}

// Scales a module counted in run pixels by the line's step length; the -1 of a solid border passes
// through unscaled.
float DataMatrixClassifier::ModuleAlongLine(const VT_BinaryImageProbeLine& line, float runModule)
{
    return runModule > 0.0f ? runModule * RunStepLength(line) : runModule;
}

StatusOfDataMatrixBorderProbeLine DataMatrixClassifier::JudgeDataMatrixBorder(const VT_BinaryImageProbeLine& line,
                                                                              float& moduleSize, int& whiteCoverage,
                                                                              int& score,
                                                                              StatusOfDataMatrixBorderProbeLine expected)
{
    const StatusOfDataMatrixBorderProbeLine r = JudgeRunsOfLine(line, moduleSize, whiteCoverage, score, expected);
    // Scaling happens here once, after both ways of judging, so JudgeRunsOfLine works in run
    // pixels throughout.
    moduleSize = ModuleAlongLine(line, moduleSize);
    return r;
}

StatusOfDataMatrixBorderProbeLine DataMatrixClassifier::JudgeRunsOfLine(const VT_BinaryImageProbeLine& line,
                                                                        float& moduleSize, int& whiteCoverage,
                                                                        int& score,
                                                                        StatusOfDataMatrixBorderProbeLine expected)
{
    const std::vector<SegmentInfo>& runs = line.GetSegmentInfoVector();
    const StatusOfDataMatrixBorderProbeLine r =
        JudgeSegmentBorder(&runs, line.GetFirstSegmentColor() == VBC_WHITE, line.GetPixelLength(), moduleSize,
                           whiteCoverage, score);
    // The repair below is tried only when the caller expects a dashed border and the plain
    // judgement was undecided.
    if (r != BORDER_UNDETERMINED || expected != BORDER_DASHED || runs.empty())
        return r;

    // A dashed border broken by specks: close the gaps shorter than t, for
    // t doubling while it stays below half the longest run.
    const float realLength = static_cast<float>(static_cast<int>(line.GetRealLength()));
    int longest = 0;
    for (const auto& run : runs)
        longest = std::max(longest, run.length);
    // A longest run of 30 allows t = 3, 6 and 12. With a longest run of 6 or less nothing is
    // tried.
    for (int t = 3; static_cast<float>(t) < 0.5f * static_cast<float>(longest); t *= 2) {
        long long blackLong = 0;
        for (const auto& run : runs)
            if (run.color == VBC_BLACK && run.length > t)
                blackLong += run.length;
        // A larger t can only lower this sum, so no later round could pass and the search ends.
        // Above 0.6 a larger t may still bring it into range.
        if (static_cast<float>(blackLong) < 0.4f * realLength)
            return BORDER_UNDETERMINED;
        if (static_cast<float>(blackLong) > 0.6f * realLength)
            continue;
        // Each t starts again from the untouched runs, so merges of a smaller t do not carry over.
        std::vector<SegmentInfo> merged(runs);
        FilterProbeSegmentsNoise(merged, t, VBC_BLACK);
        if (merged.size() < 8)
            continue;
        std::vector<int> lengths;
        lengths.reserve(merged.size());
        for (const auto& run : merged)
            lengths.push_back(run.length);
        const int s = PixBoundDetector::CalDashBorderFeatureScore(&lengths, -1, -1, -1.0f, 0, &moduleSize, false);
        // Written on every round scored, so a failed search leaves the score of its last attempt.
        score = s;
        if (s > 80)
            return BORDER_DASHED;
    }
    return BORDER_UNDETERMINED;
}

}  // namespace kjq
}  // namespace veltrosan
