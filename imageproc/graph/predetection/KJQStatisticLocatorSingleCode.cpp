// Whether the binary pixels under a block look like the bars of one code.
#include <algorithm>
#include <vector>

#include "graph/predetection/KJQStatisticLocatorBasedOnPixelValue.h"

namespace veltrosan {

namespace {

// Tallies of one scan direction. Entry k - 1 of a histogram counts runs of length k. whiteRuns is
// initialised from blackRuns and therefore has to be declared after it.
struct DirectionScan {
    std::vector<int> blackRuns, whiteRuns;  // accumulated over the direction
    int total = 0, bad = 0, bestBlack = 0, bestWhite = 0;
    explicit DirectionScan(int side) : blackRuns(static_cast<size_t>(side) + 1, 0), whiteRuns(blackRuns) {}
};

// Scans the lines at the given offsets (rows when horizontal).
void ScanLines(const cv::Mat& m, int x0, int y0, int side, bool horizontal, const std::vector<int>& offsets,
               DirectionScan& d)
{
    for (int off : offsets) {
        if (off >= side)
            continue;
        int transitions = 0, longestBlack = 0, longestWhite = 0;
        int run = 0, prev = -1;
        // Files the finished run under its colour. Runs of values other than 0 and 255 are not
        // recorded, though they still cause transitions.
        auto closeRun = [&](int value) {
            if (run <= 0)
                return;
            if (value == 0) {
                ++d.blackRuns[static_cast<size_t>(run - 1)];
                longestBlack = std::max(longestBlack, run);
            } else if (value == 255) {
                ++d.whiteRuns[static_cast<size_t>(run - 1)];
                longestWhite = std::max(longestWhite, run);
            }
        };
        for (int k = 0; k < side; ++k) {
            const int y = horizontal ? y0 + off : y0 + k, x = horizontal ? x0 + k : x0 + off;
            // Pixels beyond the right or bottom border read as white, so a block hanging over the
            // edge can still be scanned.
            const int v = (y < m.rows && x < m.cols) ? m.at<unsigned char>(y, x) : 255;
            if (v != prev && prev != -1) {
                ++transitions;
                closeRun(prev);
                run = 0;
            }
            prev = v;
            ++run;
        }
        // The last run has no transition after it and must be closed by hand.
        closeRun(prev);
        d.total += transitions;
        // A line is bad if one run fills more than half of it or it changes colour fewer than
        // three times. Its transitions and runs are still counted, but it does not raise the
        // longest lengths that later limit the histograms.
        if (longestBlack > side / 2 || longestWhite > side / 2 || transitions < 3) {
            ++d.bad;
        } else {
            d.bestBlack = std::max(d.bestBlack, longestBlack);
            d.bestWhite = std::max(d.bestWhite, longestWhite);
        }
    }
}

struct PeakFacts {
    int peakCount = 0;
    int total = 0;
    float ratio = 0.0f;
};

// Finds the most frequent run length up to maxLength and the share of runs within two pixels of
// it; on a tie the longer length wins. Counts {0, 10, 2, 0, 1, 3} peak at length 2, and 12 of 16
// runs lie near it, giving 0.75. A maxLength of 0 yields all zeros.
PeakFacts SignOfDiff(const std::vector<int>& hist, int maxLength)
{
    PeakFacts f;
    int peak = 0;
    for (int i = 0; i < maxLength && i < static_cast<int>(hist.size()); ++i) {
        f.total += hist[static_cast<size_t>(i)];
        if (hist[static_cast<size_t>(i)] >= hist[static_cast<size_t>(peak)])
            peak = i;
    }
    f.peakCount = maxLength > 0 ? hist[static_cast<size_t>(peak)] : 0;
    int near = 0;
    for (int i = std::max(0, peak - 2); i <= std::min(maxLength - 1, peak + 2); ++i)
        near += hist[static_cast<size_t>(i)];
    f.ratio = f.total > 0 ? static_cast<float>(near) / static_cast<float>(f.total) : 0.0f;
    return f;
}

// Run-length regularity of one direction; sets regular and candidate.
void RegularityCheck(const DirectionScan& d, bool& regular, bool& candidate)
{
    const PeakFacts black = SignOfDiff(d.blackRuns, d.bestBlack);
    const PeakFacts white = SignOfDiff(d.whiteRuns, d.bestWhite);
    // Adds both shares as rounded percentages: 70 and 65 make 135 and pass, 67 and 67 make 134 and
    // do not.
    regular = static_cast<int>(white.ratio * 100 + 0.5 + static_cast<int>(black.ratio * 100 + 0.5)) > 134;
    // With no run longer than 3, the window of two around the peak covers everything and the ratio
    // says nothing. The share of the single commonest length is used instead: 0.8 + 0.7 = 1.5
    // means one uniform fine pattern, which is ruled out.
    if (d.bestBlack <= 3 && d.bestWhite <= 3) {
        const double peaks = (black.total ? static_cast<double>(black.peakCount) / black.total : 0.0) +
                             (white.total ? static_cast<double>(white.peakCount) / white.total : 0.0);
        if (peaks > 1.4) {
            regular = false;
            candidate = false;
        } else {
            candidate = true;
        }
    } else {
        candidate = true;
    }
}

}  // namespace

// Scans three lines across the cell, then four more between them, and turns to columns only where
// the rows leave doubt. The verdict is stored in the record, so later calls return it without
// scanning, whatever image or verify they pass.
bool KJQStatisticLocatorBasedOnPixelValue::isOneBarcodeInRegion(const VTMatrix* image, int level, int row, int col,
                                                               bool verify)
{
    ColorsInfoForSpatialIndex& rec = m_levelGrid[level][row][col];
    if (rec.singleCodeVerdict == 1)
        return false;
    if (rec.singleCodeVerdict == 2)
        return true;
    const int side = m_blockSize << level;
    const int x0 = col * side, y0 = row * side;
    const cv::Mat& m = image->GetMat();
    const std::vector<int> pass1 = {side / 4, 2 * side / 4, 3 * side / 4};
    const std::vector<int> pass2 = {side / 8, side / 8 + side / 4, side / 8 + 2 * side / 4, side / 8 + 3 * side / 4};

    bool regular = false, scanVertical = false, candidate = false;
    DirectionScan h(side);
    ScanLines(m, x0, y0, side, true, pass1, h);
    if (h.bad > 1) {
        // Only three of the seven lines were read, so the count is scaled by about 7/3 to compare
        // with the same limit of 30: 12 becomes 27.
        h.total = static_cast<int>(h.total * 2.333);
        regular = false;
        scanVertical = true;
        candidate = true;
    } else {
        ScanLines(m, x0, y0, side, true, pass2, h);
        if (h.bad > 2) {
            regular = false;
            scanVertical = true;
            candidate = true;
        } else if (!verify) {
            regular = false;
            scanVertical = false;
            candidate = true;
        } else {
            RegularityCheck(h, regular, candidate);
            // Few transitions along the rows, or a candidate already ruled out, make the column
            // scan pointless.
            scanVertical = h.total > 30 && candidate;
        }
    }
    int verticalTotal = 0;
    if (scanVertical) {
        DirectionScan v(side);
        ScanLines(m, x0, y0, side, false, pass1, v);
        if (v.bad > 1) {
            // Columns without structure are fine only if the rows were regular. If the rows failed
            // as well, nothing here looks like bars.
            candidate = regular;
            v.total = static_cast<int>(v.total * 2.333);
        } else {
            ScanLines(m, x0, y0, side, false, pass2, v);
            if (v.bad > 2) {
                if (regular)
                    candidate = true;
            } else if (regular || h.total <= 30) {
                candidate = scanVertical;
            } else {
                regular = false;
                candidate = true;
                if (verify)
                    RegularityCheck(v, regular, candidate);
            }
        }
        verticalTotal = v.total;
    }
    // Regular runs with many transitions in both directions do not fit the bars of one code.
    // verticalTotal stays 0 when the columns were not scanned, so this test then cannot reject.
    if ((h.total > 30 && regular && verticalTotal > 30) || !candidate) {
        rec.singleCodeVerdict = 1;
        return false;
    }
    rec.singleCodeVerdict = 2;
    return true;
}

}  // namespace veltrosan
