/*
 * Decides whether a binary image is covered by regular stripes, and estimates their width.
 * isStripePhoto samples four rows, and four columns if the rows do not settle it. StripeLineScorer
 * turns the run lengths along a line into black and white scores, using calSignOfDiff to find the
 * dominant length. StripePassState carries hits, widths and the best score from the row pass into
 * the column pass.
 */
#include "falvex/VT_ImageProcess.h"

#include <algorithm>
#include <vector>

namespace veltrosan {

namespace {

// Score a line must reach, by sensitivity 0..9; 101 is never reached.
const int kStripeThresholds[10] = {101, 90, 85, 80, 75, 70, 65, 60, 40, -2};

// Run-length scores of one row or column of a binary image.
class StripeLineScorer {
public:
    StripeLineScorer(const cv::Mat& image, int bins) : m_image(image), m_bins(bins), m_buffer(4 * bins, 0) {}

    struct Score {
        int black = 0;  // raw
        int white = 0;
        int blackPeak = 0;
        int whitePeak = 0;
        bool plain = false;  // no run short enough to count: uniform ground
        // The better colour's score, never below 0 even when both raw scores are negative.
        int Line() const
        {
            const int b = std::max(black, 0);
            return white > b ? white : b;
        }
    };

    // Both histograms live in the shared buffer and are cleared here, so a call leaves nothing
    // behind for the next. Entry n - 1 counts runs of n pixels; runs longer than m_bins are
    // dropped.
    Score ScoreLine(int index, bool isRow)
    {
        int* black = m_buffer.data();
        int* white = m_buffer.data() + m_bins;
        std::fill(black, black + 2 * m_bins, 0);
        const int length = isRow ? m_image.cols : m_image.rows;
        auto at = [&](int i) { return isRow ? m_image.at<unsigned char>(index, i) : m_image.at<unsigned char>(i, index); };
        int value = at(0);
        int run = 1;
        auto finish = [&]() {
            if (run > m_bins)
                return;
            if (value == 0)
                ++black[run - 1];
            else if (value == 255)
                ++white[run - 1];
        };
        for (int i = 1; i < length; ++i) {
            const int v = at(i);
            if (v == value) {
                ++run;
                continue;
            }
            finish();
            value = v;
            run = 1;
        }
        // The last run has no colour change after it, so it is closed here.
        finish();
        const int period = length <= 600 ? 90 : 135;
        const int good = std::max(1, length / period);
        Score s;
        int blackRuns = 0;
        int whiteRuns = 0;
        s.black = HistogramScore(black, period, good, s.blackPeak, blackRuns);
        s.white = HistogramScore(white, period, good, s.whitePeak, whiteRuns);
        s.plain = blackRuns == 0 && whiteRuns == 0;
        return s;
    }

private:
    // Multiplies three factors: few long runs score low, many short runs of similar length score
    // high. At length 900, period is 135 and good is 6; a peak of 9 gives 0.5, 108 runs give 0.8,
    // and with concentration 0.9 the score is about 36. A peak beyond twice good makes the score
    // negative.
    int HistogramScore(int* histogram, int period, int good, int& peak, int& total)
    {
        float concentration = 0.0f;
        VT_ImageProcess::calSignOfDiff(histogram, peak, total, concentration, m_bins);
        const float lengthFactor =
            peak > good ? 1.0f - static_cast<float>(peak - good) / static_cast<float>(good) : 1.0f;
        const float countFactor =
            total < period ? 1.0f - static_cast<float>(period - total) / static_cast<float>(period) : 1.0f;
        return static_cast<int>(lengthFactor * concentration * countFactor * 100.0f);
    }

    // Held by reference, so the image must outlive the scorer.
    const cv::Mat& m_image;
    int m_bins;
    std::vector<int> m_buffer;
};

struct StripePassState {
    int hits = 0;
    int widthSum = 0;
    int best = 0;
};

// Samples four lines (and their neighbours 15 away); returns the failures.
int RunStripePass(StripeLineScorer& scorer, int extent, bool isRow, int sensitivity, int threshold, float ratio,
                  StripePassState& state)
{
    const int b = static_cast<int>(extent * 0.2);
    const int lines[4] = {b >> 1, extent - (b >> 1), static_cast<int>(1.5 * b), static_cast<int>(3.5 * b)};
    StripePassState pass = state;
    int failures = 0;
    int plainOuterLines = 0;
    for (int k = 0; k < 4; ++k) {
        const int line = std::min(lines[k], extent - 1);
        const StripeLineScorer::Score s = scorer.ScoreLine(line, isRow);
        const int score = s.Line();
        if (score < threshold) {
            ++failures;
            if (k < 2 && s.plain)
                ++plainOuterLines;
            continue;
        }
        ++pass.hits;
        pass.widthSum += s.blackPeak + s.whitePeak;
        bool failed = false;
        for (int neighbour : {line - 15, line + 15}) {
            if (!(neighbour > 0 && neighbour < extent))
                break;
            const StripeLineScorer::Score n = scorer.ScoreLine(neighbour, isRow);
            const int black = std::max(n.black, 0);
            const int larger = n.white < 0 ? black : std::max(black, n.white);
            if (sensitivity > 6 && larger > 80)
                break;
            // A strong line must be backed by its neighbours: threshold 70 with ratio 0.8 asks 56
            // of them. The break keeps a line to one failure, so a pass returns at most 4.
            if (larger < threshold * ratio) {
                ++failures;
                failed = true;
                break;
            }
        }
        if (!failed)
            pass.best = std::max(pass.best, score);
    }
    // Stripes with plain ground on both outer lines end inside the image: an
    // object on plain ground, such as a linear symbol's bars, and not a
    // background texture; removing them would erase its narrow elements.
    if (plainOuterLines == 2 && pass.hits > state.hits)
        return 4;  // every line sampled
    // Stored only here, so the early return above leaves the totals of an earlier pass untouched.
    state = pass;
    return failures;
}

int MeanWidth(const StripePassState& state)
{
    if (state.hits == 0)
        return 0;
    return static_cast<int>(static_cast<float>(state.widthSum) / static_cast<float>(state.hits) + 0.5f);
}

}  // namespace

// Finds the fullest bin, ties going to the longer length, and the share of the total within two
// bins of it. Counts 0, 2, 10, 6, 0, 2 give peakLength 3 and concentration 18 / 20 = 0.9.
void VT_ImageProcess::calSignOfDiff(int* histogram, int& peakLength, int& total, float& concentration, int count)
{
    int peak = 0;
    total = 0;
    for (int i = 0; i < count; ++i) {
        if (histogram[i] >= histogram[peak])
            peak = i;
        total += histogram[i];
    }
    peakLength = peak + 1;
    if (total <= 0) {
        concentration = 0.0f;
        return;
    }
    int near = 0;
    for (int i = std::max(peak - 2, 0); i <= std::min(peak + 2, count - 1); ++i)
        near += histogram[i];
    concentration = static_cast<float>(near) / static_cast<float>(total);
}

bool VT_ImageProcess::isStripePhoto(const VTMatrix* binary, int& stripeWidth, int sensitivity)
{
    stripeWidth = 0;
    if (!binary || binary->type() != CV_8UC1 || binary->rows() < 15 || binary->cols() < 15)
        return false;
    // The longest run that counts is a sixteenth of the longer side: 40 pixels for 640 by 480.
    const int bins = std::max(binary->rows(), binary->cols()) >> 4;
    if (bins < 1)
        return false;
    const int level = std::max(0, std::min(sensitivity, 9));
    // At level 9 the threshold of -2 lies below any line score, so the row pass cannot fail and
    // the width is reported as 0.
    const int threshold = kStripeThresholds[level];
    const float ratio = sensitivity > 6 ? 0.7f : 0.8f;
    StripeLineScorer scorer(binary->GetMat(), bins);
    StripePassState state;
    const int rowFailures = RunStripePass(scorer, binary->rows(), true, sensitivity, threshold, ratio, state);
    // Two good rows out of four are enough, and the columns are then not read.
    if (rowFailures < 3) {
        stripeWidth = sensitivity >= 9 ? 0 : MeanWidth(state);
        return true;
    }
    const int columnFailures = RunStripePass(scorer, binary->cols(), false, sensitivity, threshold, ratio, state);
    stripeWidth = MeanWidth(state);
    // Six failures of eight still pass, so two good lines suffice. High sensitivity allows seven
    // if one line beat the threshold by over a fifth, such as 73 against 60.
    int limit = 6;
    if (sensitivity > 6 && threshold * 1.2f < state.best)
        limit = 7;
    return rowFailures + columnFailures <= limit;
}

}  // namespace veltrosan
