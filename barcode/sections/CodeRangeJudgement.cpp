/*
 * Judges from the dark runs of sampled rows whether a rectangle of a binary image holds a bar
 * code, and shrinks the rectangle to it. ScaleDownRangeToCode trims the columns, scans the rows,
 * grows a range from four dense rows, and lets four functions add to one array of five scores that
 * IsCodeByRangeScores decides on. The row records point into one shared run list, which has to
 * stay alive and unmoved while they are scored. The other two entry points try the rectangle as it
 * lies first, then a transposed or straightened copy.
 */
#include "sections/CodeRangeJudgement.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <opencv2/imgproc.hpp>

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kColumnStep = 4;
// Density is 200 * dark / width, so 60 means 30 percent dark and 30 means 15 percent; rows have to
// exceed these values, not just reach them.
constexpr int kDenseRow = 60;   // density of a row inside a code
constexpr int kCodeRow = 30;    // density of a row that still belongs to it
constexpr int kMinBestScore = 120;

// The first bin holding the most entries.
int firstPeak(const std::vector<int>& histogram)
{
    return static_cast<int>(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
}

// Both ends are inclusive and clipped to the histogram, so callers can pass peak - 5 or peak + 5
// near its edges.
int binSum(const std::vector<int>& histogram, int from, int to)
{
    int sum = 0;
    for (int k = std::max(from, 0); k <= to && k < static_cast<int>(histogram.size()); ++k)
        sum += histogram[k];
    return sum;
}

// The row's runs are appended to runLengths; the row points at them once
// every row is read, as the list may still move before.
RowRunStatistics scanRow(const unsigned char* row, int x0, int x1, int width, std::vector<int>& runLengths)
{
    RowRunStatistics s;
    const std::size_t before = runLengths.size();
    // A dark run starts at x0 or where a dark pixel follows a light one, and
    // is listed where a light pixel follows it.
    int start = x0;
    // Runs are booked when they end, so one still dark at the end of the scan adds nothing to
    // total, longest or the list. A row that is dark throughout therefore has density 0.
    auto end = [&](int x) {
        const int run = x - start;
        runLengths.push_back(run);
        s.total += run;
        s.longest = std::max(s.longest, run);
    };
    int x = x0 + 1;
    if (x0 < x1)
        s.transitions = 1;
#if defined(__SSE2__)
    // Sixteen pixels a step, each beside the one before it; equal pairs are
    // counted in byte lanes, up to 255 steps, then summed.
    const __m128i dark = _mm_set1_epi8(static_cast<char>(-1));
    const __m128i zero = _mm_setzero_si128();
    // x starts at x0 + 1, so the load at x - 1 stays inside the range, and a step is taken only
    // while sixteen pixels remain before x1.
    while (x1 - x >= 16) {
        // A byte lane gains at most 1 a step, so 255 steps are the most it can hold without
        // wrapping.
        const int steps = std::min((x1 - x) / 16, 255);
        __m128i equal = zero;
        for (int k = 0; k < steps; ++k, x += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - 1));
            // The comparison yields -1 in a lane of equal bytes, so subtracting it counts up.
            equal = _mm_sub_epi8(equal, _mm_cmpeq_epi8(here, before));
            const unsigned now = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, dark)));
            const unsigned was = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(before, dark)));
            // Starts and ends alternate along the row: each is told by its own bit.
            const unsigned starts = now & ~was;
            // The lowest set bit is the leftmost pixel, so events come in row order, which end()
            // needs to pair with the latest start. With now = 0110 and was = 1100, events is 1010:
            // bit 1 starts a run at x + 1, bit 3 ends it at x + 3, length 2.
            for (unsigned events = (now ^ was) & 0xFFFFu; events != 0; events &= events - 1) {
                const int i = __builtin_ctz(events);
                if ((starts >> i) & 1u)
                    start = x + i;
                else
                    end(x + i);
            }
        }
        const __m128i sums = _mm_sad_epu8(equal, zero);
        // The sums arrive in two 64-bit halves. Pairs compared minus equal pairs gives the
        // changes.
        s.transitions += 16 * steps - (_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    // Takes the last pixels, or the whole row without SSE2, by the same rules. Here too a
    // transition is a change of value, while runs depend on 255 alone.
    for (; x < x1; ++x) {
        if (row[x] != row[x - 1])
            ++s.transitions;
        const bool now = row[x] == 255, was = row[x - 1] == 255;
        if (now && !was)
            start = x;
        else if (!now && was)
            end(x);
    }
    s.runCount = static_cast<int>(runLengths.size() - before);
    s.density = static_cast<int>(60.0 / (width * 0.3) * s.total);
    return s;
}

// The trimmed column range: columns sampled every 4 pixels, cut where
// their dark counts fall below a tenth of the usual count.
void trimColumns(const VTMatrix& image, int& x0, int& x1, int y0, int y1)
{
    const cv::Mat& m = image.GetMat();
    const int sampled = x1 >= x0 ? (x1 - x0) / kColumnStep + 1 : 0;
    std::vector<int> cols(static_cast<std::size_t>(sampled + 3) / 4 * 4, 0);
    int counted = 0;
#if defined(__SSE2__)
    static_assert(kColumnStep == 4, "one sampled column in each 32-bit lane");
    // Rows are read in turn, the sampled columns of sixteen pixels a vector:
    // a walk down each column reads a new line for every pixel.
    const int blocks = (x1 - x0 + 1) / 16;
    const __m128i dark = _mm_set1_epi8(static_cast<char>(-1));
    const __m128i lowByte = _mm_set1_epi32(1);
    for (int y = y0; y <= y1 && blocks > 0; ++y) {
        const unsigned char* row = m.ptr<unsigned char>(y) + x0;
        for (int j = 0; j < blocks; ++j) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16 * j));
            __m128i* count = reinterpret_cast<__m128i*>(cols.data() + 4 * j);
            // The mask keeps the lowest byte of each 32-bit lane, so pixels 0, 4, 8 and 12 of the
            // sixteen add 1 to their counts when dark.
            const __m128i seen = _mm_and_si128(_mm_cmpeq_epi8(v, dark), lowByte);
            _mm_storeu_si128(count, _mm_add_epi32(_mm_loadu_si128(count), seen));
        }
    }
    counted = 4 * blocks;
#endif
    // Columns past the last full block are walked singly: a width of 37 has 10 sampled columns, 8
    // counted above, leaving offsets 32 and 36.
    for (int k = counted; k < sampled; ++k) {
        const int x = x0 + k * kColumnStep;
        int count = 0;
        for (int y = y0; y <= y1; ++y)
            count += m.at<unsigned char>(y, x) == 255 ? 1 : 0;
        cols[static_cast<std::size_t>(k)] = count;
    }
    cols.resize(static_cast<std::size_t>(sampled));
    const int n = sampled;
    if (n == 0 || y1 - y0 + 1 < 0)
        return;
    // A column can be dark over the full height, so there has to be a bin for height / 16: 48 rows
    // give 4 bins, and a count of 48 falls in bin 3. Empty columns are left out, or a wide
    // background would become the usual count.
    std::vector<int> bins((y1 - y0 + 17) / 16, 0);
    for (int c : cols)
        if (c > 0)
            ++bins[c / 16];
    const int best = firstPeak(bins);
    int sum = 0;
    int held = 0;
    for (int c : cols) {
        if (c > 0 && c / 16 == best) {
            sum += c;
            ++held;
        }
    }
    const double mean = held > 0 ? static_cast<double>(sum) / held : 0.0;
    // The floor of 1 keeps empty columns below the threshold even where the mean is under 10.
    const int threshold = std::max(static_cast<int>(mean * 0.1), 1);
    int first = -1;
    int last = -1;
    for (int k = 0; k < n; ++k) {
        if (cols[k] >= threshold) {
            if (first < 0)
                first = k;
            last = k;
        }
    }
    if (first < 0)
        return;
    // One sampled column is kept beyond both ends where there is one, since the edge may lie
    // between two samples.
    const int s = first > 0 ? first - 1 : 0;
    const int e = last < n - 1 ? last + 1 : n - 1;
    // x1 has to be set first, as both lines start from the old x0. With x0 = 100, first = 5, last
    // = 20 and 30 samples, the range becomes 116 to 184.
    x1 = x0 + kColumnStep * e;
    x0 = x0 + kColumnStep * s;
}

// Probes row p and three more at distance step, looking away from the core, so growth can cross
// light gaps. From p = 10 with step 2 and direction -1 it reads rows 10, 8, 6 and 4; probes off
// the list are ignored.
bool anyDense(const std::vector<RowRunStatistics>& rows, int p, int step, int direction)
{
    for (int k = 0; k < 4; ++k) {
        const int q = p + direction * k * step;
        if (q >= 0 && q < static_cast<int>(rows.size()) && rows[q].density > kCodeRow)
            return true;
    }
    return false;
}

// Estimates the bar width in tens of pixels from the most frequent wide run length, or returns 1
// when short runs prevail.
int scaleLevelOf(const std::vector<int>& histogram, int longest, int runCount)
{
    std::vector<StatisticPeakInfo> peaks;
    const int limit = std::min(longest, 100);
    for (int k = 0; k < limit && k < static_cast<int>(histogram.size()); ++k) {
        bool peak = true;
        // A peak is at least as high as the bins within 5 on both sides, so equal neighbours can
        // all qualify.
        for (int j = std::max(k - 5, 0); j <= k + 5 && j < static_cast<int>(histogram.size()); ++j)
            peak = peak && histogram[j] <= histogram[k];
        if (peak)
            peaks.push_back({k, histogram[k]});
    }
    // A stable sort leaves the shorter length first among equal counts.
    std::stable_sort(peaks.begin(), peaks.end(), ComparePeakInfo);
    for (const StatisticPeakInfo& p : peaks) {
        if (p.index <= 10)
            continue;
        // Just the strongest peak past index 10 is tried, and it counts when runs of 1 to 10
        // pixels number less than half. With 400 runs, 120 of them short, index 24 gives level 2
        // and index 26 gives 3.
        if (runCount / 2 > binSum(histogram, 0, 9))
            return static_cast<int>(p.index / 10.0 + 0.5);
        break;
    }
    return 1;
}

}  // namespace

bool ComparePeakInfo(const StatisticPeakInfo& a, const StatisticPeakInfo& b)
{
    return a.count > b.count;
}

// Scores the share of rows that are over 30 percent dark: 45 of 50 rows add 90 to s0 to s3 and 10
// to s4. rows must not be empty, as its size is the divisor here and in two of the other scores.
void CalBlackRationScore(const std::vector<RowRunStatistics>& rows, int width, int scores[5])
{
    int dark = 0;
    for (const RowRunStatistics& r : rows)
        dark += static_cast<float>(r.total) / static_cast<float>(width) > 0.3f ? 1 : 0;
    const int pct = 100 * dark / static_cast<int>(rows.size());
    for (int k = 0; k < 4; ++k)
        scores[k] += pct;
    scores[4] += 100 - pct;
}

// Scores how well the rows agree on their number of value changes, as bars crossed at different
// heights give similar counts. Rows of a single value are left out of the average and the
// histogram but still count in the divisor, so they lower the score.
void CalBlackWhiteChangeCountScore(const std::vector<RowRunStatistics>& rows, int scores[5])
{
    std::vector<int> counts;
    counts.reserve(rows.size());
    for (const RowRunStatistics& r : rows)
        if (r.transitions > 1)
            counts.push_back(r.transitions);
    int sum = 0;
    for (int c : counts)
        sum += c;
    // Five changes or fewer on average are too few for a code, so s3 and s4 take the full 100.
    if (counts.empty() || sum / static_cast<int>(counts.size()) <= 5) {
        scores[3] += 100;
        scores[4] += 100;
        return;
    }
    std::vector<int> histogram(*std::max_element(counts.begin(), counts.end()), 0);
    for (int c : counts)
        ++histogram[c - 1];
    const int peak = firstPeak(histogram);
    // The share of rows within 5 changes of the commonest count; 40 of 50 rows give d = 80, adding
    // 80, 72 and 64 to s0, s1 and s2.
    const int d = binSum(histogram, peak - 5, peak + 5) * 100 / static_cast<int>(rows.size());
    scores[0] += d;
    scores[1] += static_cast<int>(0.9 * d);
    scores[2] += static_cast<int>(0.8 * d);
    scores[3] += static_cast<int>(0.7 * d);
    scores[4] += static_cast<int>(0.6 * d);
}

// Scores how strongly the run lengths gather around the commonest one, within 2 pixels. The
// histogram is left filled for the caller, which reads the scale level from it.
void CalBlackDisStatisticScore(const std::vector<RowRunStatistics>& rows, int scores[5], std::vector<int>& histogram)
{
    int longest = 0;
    int runCount = 0;
    for (const RowRunStatistics& r : rows) {
        longest = std::max(longest, r.longest);
        runCount += r.runCount;
    }
    histogram.assign(longest, 0);
    for (const RowRunStatistics& r : rows)
        for (int k = 0; k < r.runCount; ++k)
            ++histogram[r.runs[k] - 1];
    // With no ended run the histogram is empty, and reading its peak would go out of bounds.
    if (histogram.empty())
        return;
    const int peak = firstPeak(histogram);
    if (histogram[peak] <= 0)
        return;
    const float d = static_cast<float>(binSum(histogram, peak - 2, peak + 2) * 100.0 / runCount);
    scores[0] += static_cast<int>(d);
    scores[1] += static_cast<int>(0.95 * d);
    scores[2] += static_cast<int>(0.9 * d);
    scores[3] += static_cast<int>(0.8 * d);
    // s4 gains when no length occurs more than 4 times, and then more than the code scores do.
    if (histogram[peak] <= 4)
        scores[4] += static_cast<int>(1.2 * d);
}

// Scores the share of rows whose longest run exceeds 30 percent of the width, a sign of solid
// areas: at width 200 a run of 61 counts, one of 60 does not.
void CalPerRowMaxBlackDisScore(const std::vector<RowRunStatistics>& rows, int width, int scores[5])
{
    const int limit = static_cast<int>(width * 0.3);
    int wide = 0;
    for (const RowRunStatistics& r : rows)
        wide += r.longest > limit ? 1 : 0;
    const int p = 100 * wide / static_cast<int>(rows.size());
    scores[3] += p;
    for (int k : {0, 1, 2, 4})
        scores[k] += 100 - p;
}

bool IsCodeByRangeScores(const int scores[5])
{
    const int best = static_cast<int>(std::max_element(scores, scores + 5) - scores);
    return scores[best] > kMinBestScore && best <= 2;
}

bool ScaleDownRangeToCode(const VTMatrix* image, VTRect_<int> rect, VTRect_<int>& outRect, int& scaleLevel,
                          bool fromBlockCandidate)
{
    // Set before the first test, so a false result leaves rect and level 1 in the outputs.
    outRect = rect;
    scaleLevel = 1;
    if (!image || image->rows() <= 0 || image->cols() <= 0 || image->GetMat().type() != CV_8UC1 || rect.width <= 0 ||
        rect.height <= 0)
        return false;
    const int rows = image->rows();
    const int columns = image->cols();
    // A rectangle left of the image is read from column 0 on.
    int x0 = std::max(rect.x, 0);
    int x1 = std::min(rect.x + rect.width, columns) - 1;
    // A rectangle wholly above or below the image collapses to one row here; the sampling loop
    // then reads nothing and no core is found.
    const int y0 = std::clamp(rect.y, 0, rows - 1);
    const int y1 = std::max(std::min(rect.y + rect.height, rows) - 1, 0);
    if (x1 < x0 || y1 < y0)
        return false;
    trimColumns(*image, x0, x1, y0, y1);
    const int width = x1 - x0 + 1;
    if (width <= 0)
        return false;

    const int height = y1 - y0 + 1;
    // Heights up to 49 are read row by row, up to 99 every second row, and taller ones every
    // fourth: 200 rows give 50 samples.
    const int step = height <= 49 ? 1 : (height <= 99 ? 2 : 4);
    std::vector<RowRunStatistics> sampled;
    sampled.reserve(static_cast<std::size_t>((y1 - y0 + step - 1) / step));
    // Room for a few runs a row up front: grown run by run, the list moved
    // several times a judgement.
    std::vector<int> runLengths;
    runLengths.reserve(sampled.capacity() * 16);
    const cv::Mat& m = image->GetMat();
    for (int y = y0; y < y1; y += step)
        sampled.push_back(scanRow(m.ptr<unsigned char>(y), x0, x1, width, runLengths));
    // The runs lie back to back in sampling order, so adding runCount reaches the next row's.
    // runLengths must not grow from here on, or the pointers would dangle.
    const int* rowRuns = runLengths.data();
    for (RowRunStatistics& r : sampled) {
        r.runs = rowRuns;
        rowRuns += r.runCount;
    }
    const int count = static_cast<int>(sampled.size());

    int core = -1;
    // Four dense samples in a row are required, which at step 4 span 13 image rows, so a lone dark
    // line does not start a code.
    for (int k = 0; k + 3 < count && core < 0; ++k) {
        if (sampled[k].density > kDenseRow && sampled[k + 1].density > kDenseRow &&
            sampled[k + 2].density > kDenseRow && sampled[k + 3].density > kDenseRow)
            core = k;
    }
    if (core < 0)
        return false;

    // a and b index the sampled rows, not image rows; step and y0 convert them further down.
    int a = core;
    int b = core;
    if (fromBlockCandidate) {
        for (int k = 0; k < count; ++k) {
            if (sampled[k].density > kCodeRow) {
                a = std::min(a, k);
                b = std::max(b, k);
            }
        }
    } else {
        // The probe distance is a twentieth of the height, in samples: a y1 - y0 of 400 at step 4
        // gives 5, so probes reach 15 samples, or 60 image rows, ahead.
        const int reach = std::max((y1 - y0) / 20 / step, 1);
        for (int p = core; p >= 0 && anyDense(sampled, p, reach, -1); --p)
            a = p;
        for (int p = core; p < count && anyDense(sampled, p, reach, 1); ++p)
            b = p;
    }

    // Only the code's rows are scored; they are kept in place, not copied.
    sampled.erase(sampled.begin() + b + 1, sampled.end());
    // The tail is cut first, because removing the front would shift the rows that b refers to.
    sampled.erase(sampled.begin(), sampled.begin() + a);
    const std::vector<RowRunStatistics>& range = sampled;
    int scores[5] = {0, 0, 0, 0, 0};
    std::vector<int> histogram;
    // The order of the four is free, as they only add. With 90 percent dark rows, d = 80 for the
    // changes, d = 75 for the runs and no wide row, s0 reaches 345 and s1 333.
    CalBlackRationScore(range, width, scores);
    CalBlackWhiteChangeCountScore(range, scores);
    CalBlackDisStatisticScore(range, scores, histogram);
    CalPerRowMaxBlackDisScore(range, width, scores);
    if (!IsCodeByRangeScores(scores))
        return false;

    // The padding is a quarter of the code's height above and below and a tenth of its width at
    // the sides, clamped to rect. With a = 10, b = 50, step 2 and y0 = 100 the margin is 20,
    // giving rows 100 to 220 before clamping.
    const int margin = static_cast<int>((b - a) * step * 0.25);
    const int top = std::max(step * a + y0 - margin, rect.y);
    const int bottom = std::min(step * b + y0 + margin, rect.y + rect.height - 1);
    const int side = static_cast<int>(width * 0.1);
    const int left = std::max(x0 - side, rect.x);
    const int right = std::min(x1 + side, rect.x + rect.width - 1);
    outRect = VTRect_<int>(left, top, right - left + 1, bottom - top + 1);

    const int shorter = std::min(outRect.width, outRect.height);
    const int longer = std::max(outRect.width, outRect.height);
    // The level is estimated for large, compact areas alone; 600 by 2400 is already too long and
    // keeps level 1.
    if (shorter > 500 && longer < 4 * shorter) {
        int longest = 0;
        int runCount = 0;
        for (const RowRunStatistics& r : range) {
            longest = std::max(longest, r.longest);
            runCount += r.runCount;
        }
        scaleLevel = scaleLevelOf(histogram, longest, runCount);
    }
    return true;
}

bool ScaleDownRangeToCodeEitherAxis(const VTMatrix* image, VTRect_<int> rect, VTRect_<int>& outRect,
                                    int& scaleLevel)
{
    if (ScaleDownRangeToCode(image, rect, outRect, scaleLevel, false))
        return true;
    // The part is clipped first because a cv::Rect view has to lie inside its matrix.
    const int x0 = std::max(rect.x, 0);
    const int y0 = std::max(rect.y, 0);
    const int x1 = std::min(rect.x + rect.width, image->cols());
    const int y1 = std::min(rect.y + rect.height, image->rows());
    if (x1 <= x0 || y1 <= y0)
        return false;
    // The row statistics read across the bars only when the bars stand
    // upright; a quarter turn makes the columns the rows.
    cv::Mat turned;
    cv::transpose(image->GetMat()(cv::Rect(x0, y0, x1 - x0, y1 - y0)), turned);
    const VTMatrix columns(turned);
    // Separate outputs keep a failed second try from changing what the first call left in outRect
    // and scaleLevel.
    VTRect_<int> out;
    int level = 1;
    if (!ScaleDownRangeToCode(&columns, VTRect_<int>(0, 0, turned.cols, turned.rows), out, level, false))
        return false;
    // A column of the transposed copy is a row of the image, so offsets and sizes trade places:
    // with x0 = 50, y0 = 20 and out = (10, 5, 200, 80) the result is (55, 30, 80, 200).
    outRect = VTRect_<int>(x0 + out.y, y0 + out.x, out.height, out.width);
    scaleLevel = level;
    return true;
}

bool IsCodeInBlock(const VTMatrix* image, const VTPoint_<int> corners[4], int pad)
{
    if (!image || image->rows() <= 0 || image->cols() <= 0)
        return false;
    VTRect_<int> rect(corners, 4);
    rect = VTRect_<int>(std::max(rect.x - pad, 0), std::max(rect.y - pad, 0), rect.width + 2 * pad,
                        rect.height + 2 * pad);
    VTRect_<int> out;
    int scaleLevel = 1;
    if (ScaleDownRangeToCode(image, rect, out, scaleLevel, true))
        return true;

    const cv::Point2f origin(static_cast<float>(corners[3].x), static_cast<float>(corners[3].y));
    cv::Point2f along(static_cast<float>(corners[2].x) - origin.x, static_cast<float>(corners[2].y) - origin.y);
    cv::Point2f across(static_cast<float>(corners[0].x) - origin.x, static_cast<float>(corners[0].y) - origin.y);
    float alongLength = std::hypot(along.x, along.y);
    float acrossLength = std::hypot(across.x, across.y);
    // The longer side has to run along the rows. Swapping may mirror the block, which leaves its
    // run lengths as they are.
    if (alongLength < acrossLength) {
        std::swap(along, across);
        std::swap(alongLength, acrossLength);
    }
    // across is the shorter side by now, so this one test also guards both divisions below.
    if (acrossLength < 1.0f)
        return false;
    along /= alongLength;
    across /= acrossLength;
    // Upright pixel (x, y) reads the image at origin + (x - pad) along +
    // (y - pad) across; outside the image is background.
    const float p = static_cast<float>(pad);
    const cv::Matx23f toImage(along.x, across.x, origin.x - p * (along.x + across.x), along.y, across.y,
                              origin.y - p * (along.y + across.y));
    const int width = static_cast<int>(std::lround(alongLength)) + 2 * pad;
    const int height = static_cast<int>(std::lround(acrossLength)) + 2 * pad;
    cv::Mat upright;
    // The matrix maps upright pixels to image pixels, hence the inverse flag. Nearest-neighbour
    // sampling keeps the values as they are; blended ones would fail the test for 255 and count as
    // light.
    cv::warpAffine(image->GetMat(), upright, cv::Mat(toImage), cv::Size(width, height),
                   cv::INTER_NEAREST | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, cv::Scalar(0));
    const VTMatrix laid(upright);
    return ScaleDownRangeToCode(&laid, VTRect_<int>(0, 0, width, height), out, scaleLevel, true);
}

}  // namespace kjq
}  // namespace veltrosan
