/*
 * Finds divide lines inside a run of a one-dimensional barcode and repaints the bars between them
 * in the binary image. Scan windows over the run are reduced to black runs, whose edge columns are
 * grouped by count and fitted to lines close to the bar angle. Lines travel in pairs, left then
 * right, so a list of odd length is dropped and the painting step takes them two by two. The
 * overloads without a threshold record pass on the unit's own. Scratch lists belong to the thread
 * and are overwritten on the next use.
 */
#include <algorithm>
#include <cmath>

#include "decode/CodeAreaDecodeUnit.h"
#include "decode/KJQBarcodeDecoder.h"
#include "decode/OnedDivideLines.h"
#include "falvex/VTLineSegmentAlgorithm.h"
#include "falvex/VTStatisticalIndicator.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr double kPi = 3.141592653;
// Marks a window without a usable black run in minBlack. It is larger than real widths and sorts
// last, so a low rank such as 0.3 still finds a real width when enough windows have one.
constexpr int kNoRun = 99999;

int roundHalfUp(float v)
{
    return static_cast<int>(v + 0.5f);
}

int xAt(const VT_LineSegmentEnhanced& line, int y)
{
    return roundHalfUp(line.CalcX(y));
}

// Reads without a bounds check, so row and column must be tested or clipped before the call.
int pixel(const cv::Mat& m, int y, int x)
{
    return m.at<unsigned char>(y, x);
}

// A sorted copy of a per-row array, kept by the thread.
struct SortedRowValues {
    std::vector<int> values;
};

// Element p of a per-row array sorted ascending (the median is n / 2).
int element(const std::vector<int>& values, double p)
{
    // Calls on the same thread share this buffer and refill it. The result is returned by value,
    // so several ranks can be taken in one expression.
    std::vector<int>& sorted = PerThread<SortedRowValues>().values;
    sorted.assign(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    // The rank is cut to a whole number: of 10 values, p = 0.5 takes index 5 and p = 0.8 index 8.
    // The list must not be empty, which the callers ensure by returning when there are no windows.
    const int at = std::min(static_cast<int>(sorted.size()) - 1, static_cast<int>(sorted.size() * p));
    return sorted[std::max(0, at)];
}

int median(const std::vector<int>& values)
{
    return element(values, 0.5);
}

// A line at the bar angle through (x, row), from row y0 to row y1.
VT_LineSegmentEnhanced barLine(int x, int row, int angle, int y0, int y1)
{
    // A right angle is handled apart because its tangent has no finite value. At 45 the inverse is
    // 1 and the line moves one column right per row down; at 135 it moves one column left. An
    // angle of 0 must not be passed.
    const double inverse = angle == 90 ? 0.0 : 1.0 / std::tan(angle * kPi / 180);
    const auto at = [&](int y) { return static_cast<int>(std::lround(x + (y - row) * inverse)); };
    return VT_LineSegmentEnhanced(VTPoint_<int>(at(y0), y0), VTPoint_<int>(at(y1), y1));
}

// The runs of one window: leading and trailing black dropped, then white
// and black runs in turn. With modules above 6 a pixel whose upper or lower
// neighbour keeps the run's colour continues it.
struct WindowRuns {
    std::vector<std::pair<int, int>> blacks;  // [start, end)
    int leadingWhite = -1;                    // first closed white run
    int trailingWhite = 0;                    // the run open at the end, when white
    bool any = false;
};

// runs is overwritten; its list keeps its storage from one window to the next.
void scanWindow(const VTMatrix& image, const DivideScanWindow& window, int m, WindowRuns& runs)
{
    runs.blacks.clear();
    runs.leadingWhite = -1;
    runs.trailingWhite = 0;
    runs.any = false;
    const cv::Mat& img = image.GetMat();
    const int y = window.row;
    if (y < 0 || y >= img.rows || window.width <= 0)
        return;
    // Only the right end is cut to the image, so a window must not start left of column 0.
    int a = window.x, b = std::min(window.x + window.width, img.cols);
    // Black touching a window end may be cut short by it, and its width would mislead. After both
    // trims the first and last pixels are not black, so the walk below can begin in white.
    while (a < b && pixel(img, y, a) == kDivideBlack)
        ++a;
    while (b > a && pixel(img, y, b - 1) == kDivideBlack)
        --b;
    if (a >= b)
        return;
    runs.any = true;
    int colour = kDivideWhite;
    int start = a;
    for (int x = a; x < b; ++x) {
        const int p = pixel(img, y, x);
        bool continues = p == colour;
        if (!continues && m > 6)
            continues = (y + 1 < img.rows && pixel(img, y + 1, x) == colour) ||
                        (y > 0 && pixel(img, y - 1, x) == colour);
        if (continues)
            continue;
        // White at 0 to 2, black at 3 to 6 and white at 7 to 9 give the black run [3, 7),
        // leadingWhite 3 and trailingWhite 3. An all-white window closes no run: leadingWhite
        // stays -1 and trailingWhite is the full width.
        if (colour == kDivideBlack)
            runs.blacks.emplace_back(start, x);
        else if (runs.leadingWhite < 0)
            runs.leadingWhite = x - start;
        colour = p;
        start = x;
    }
    // A black run can still be open here when neighbouring rows carried it over the last white
    // pixels. It is not recorded, and trailingWhite stays 0.
    if (colour == kDivideWhite)
        runs.trailingWhite = b - start;
}

// The per-window lists of a run's divide lines, kept by the thread: lines
// are sought for run after run of every zone.
struct DivideWindowLists {
    std::vector<DivideRowRecord> records;
    std::vector<int> scanCounts, firstBlack, localCounts, minBlack, leadingWhite, trailingWhite;
    WindowRuns scan, block;
};

// More than 80 % black in the len pixels of row y from column from.
bool mostlyBlack(const cv::Mat& img, int y, int from, int len)
{
    int black = 0;
    for (int x = std::max(0, from); x < std::min(from + len, img.cols); ++x)
        if (pixel(img, y, x) == kDivideBlack)
            ++black;
    // The share is taken of the full len, so pixels cut off by the image edge count as not black.
    // For len 4 the limit is 3.2 and all four must be black; len 0 gives false.
    return black > len * 0.8;
}

}  // namespace

// Starts from one edge point and looks for the edge in rows further and further above and below,
// refitting the angle after each pass. It ends once CalcAngleByPoints reports a sure angle, or
// after the third pass with whatever that gave, which may be -1.
int CodeAreaDecodeUnit::CalcBarAngleByOneDBar(const VTMatrix& bin, const ThresholdBinarizationInfo& info, int r0,
                                              int x0, int b, bool forward, int colour)
{
    const cv::Mat& img = bin.GetMat();
    if (img.empty())
        return -1;
    const int span = info.innerBottom - info.innerTop;
    // Row step per pass: a span of 120 probes 10, 20 and 30 rows from r0, while a span below 72
    // uses steps of 5.
    const int g = span >= 72 ? span / 12 : 5;
    const int d = forward ? 1 : -1;
    // Room for the start point and two more in each of the three passes.
    VTPoint_<int> points[7];
    int count = 0;
    points[count++] = VTPoint_<int>(x0, r0);
    double slope = 999999;
    int angle = -1;
    for (int pass = 1; pass <= 3; ++pass) {
        // Near the image edge the clamp can repeat a row: with r0 = 3 and g = 5 the upper probe is
        // row 0 in all three passes.
        for (int v : {std::max(0, r0 - pass * g), std::min(img.rows - 1, r0 + pass * g)}) {
            const int e = MathUtils::round(static_cast<float>((r0 - v) / slope));
            const int s = x0 + d * (b - e);
            // The search covers 2 * b columns against the direction d. Going forward from x0 = 100
            // with b = 10 and a vertical slope, it runs from 110 down to 90.
            const int limit = s - d * 2 * b;
            const auto inRange = [&](int x) { return d > 0 ? x >= limit : x <= limit; };
            const auto has = [&](int x) { return x >= 0 && x < img.cols && pixel(img, v, x) == colour; };
            int x = s;
            // The start may already lie in a run of the wanted colour. That run is left first, so
            // the hit is the near edge of the next one and not a point inside a run. A search that
            // reaches the limit adds no point.
            while (inRange(x) && has(x))
                x -= d;
            while (inRange(x) && !has(x))
                x -= d;
            if (inRange(x) && has(x))
                points[count++] = VTPoint_<int>(x, v);
        }
        bool sure = false;
        angle = KJQBarcodeDecoder::CalcAngleByPoints(points, count, sure, false);
        if (sure || pass == 3)
            return angle;
        // Without an angle the former slope stays in use for the next pass.
        if (angle != -1)
            slope = angle == 90 ? 999999 : std::tan(angle * kPi / 180);
    }
    return angle;
}

// Compares the threshold image picked by thick with the local-block image, window by window, and
// returns without lines when the figures speak against a split. singleWidth is written only when
// thick is false and thinWidth only for a small width, so the caller must set both beforehand.
void CodeAreaDecodeUnit::CalcDivideLinesVecThroughThresholdImg(const VTMatrix& gray, const VTMatrix& dark,
                                                               const VTMatrix& light, const VTMatrix& localBlock,
                                                               const ThresholdBinarizationInfo& info, int runStart,
                                                               int runEnd, int rm, int m, int angle,
                                                               std::vector<VT_LineSegmentEnhanced>& lines, bool thick,
                                                               int& singleWidth, int& thinWidth)
{
    lines.clear();
    const std::vector<DivideScanWindow> windows =
        CalcDivideScanWindows(info, runStart, runEnd, rm, m, angle, localBlock.cols());
    const int n = static_cast<int>(windows.size());
    if (n == 0)
        return;
    const VTMatrix& scanImage = thick ? dark : light;
    const cv::Mat& local = localBlock.GetMat();
    const int w = (runEnd - runStart) + 2 * m;
    const int q = std::max(1, m / 4);
    PerThreadLoan<DivideWindowLists> loan;
    DivideWindowLists& lists = loan.value;
    std::vector<DivideRowRecord>& records = lists.records;
    // Record i belongs to window i only until GenerateDividiLinesByPts sorts the records. Code
    // after that call must not match the two lists by index.
    records.resize(static_cast<size_t>(n));
    std::vector<int>& scanCounts = lists.scanCounts;
    std::vector<int>& firstBlack = lists.firstBlack;
    std::vector<int>& localCounts = lists.localCounts;
    std::vector<int>& minBlack = lists.minBlack;
    std::vector<int>& leadingWhite = lists.leadingWhite;
    std::vector<int>& trailingWhite = lists.trailingWhite;
    scanCounts.assign(static_cast<size_t>(n), 0);
    firstBlack.assign(static_cast<size_t>(n), 0);
    localCounts.assign(static_cast<size_t>(n), 0);
    minBlack.assign(static_cast<size_t>(n), kNoRun);
    leadingWhite.assign(static_cast<size_t>(n), 0);
    trailingWhite.assign(static_cast<size_t>(n), 0);
    long total = 0;
    int number = 0;
    WindowRuns& scan = lists.scan;
    WindowRuns& block = lists.block;
    for (int i = 0; i < n; ++i) {
        records[i].first = windows[i].row;
        records[i].second.clear();
        scanWindow(scanImage, windows[i], m, scan);
        records[i].second.reserve(2 * scan.blacks.size());
        for (const auto& run : scan.blacks) {
            // Start and end go in turn, so a record holds twice as many columns as black runs, and
            // the same index in two records of equal length is taken as the same edge.
            records[i].second.push_back(run.first);
            records[i].second.push_back(run.second);
            if (scanCounts[i] == 0)
                firstBlack[i] = run.second - run.first;
            ++scanCounts[i];
            total += run.second - run.first;
            ++number;
        }
        scanWindow(localBlock, windows[i], m, block);
        const int y = windows[i].row;
        for (const auto& run : block.blacks) {
            ++localCounts[i];
            // With m = 8, q is 2: a speck at columns 20 and 21 is passed over when columns 24 to
            // 27 or 14 to 17 are all black. It still counts in localCounts; only its width is kept
            // out of minBlack.
            const int length = run.second - run.first;
            // A speck beside a half module of black is part of that bar.
            if (m >= 7 && length <= q &&
                (mostlyBlack(local, y, run.second + q, m / 2) || mostlyBlack(local, y, run.first - 1 - q - m / 2 + 1, m / 2)))
                continue;
            minBlack[i] = std::min(minBlack[i], length);
        }
        leadingWhite[i] = std::max(0, block.leadingWhite);
        trailingWhite[i] = block.trailingWhite;
    }

    bool checking = false;
    // For a run of 40 columns the mean black width must exceed 18. The test on total also guards
    // the division, since number is 0 exactly when total is.
    if (thick && element(scanCounts, 0.8) < 2 && total != 0 &&
        static_cast<double>(total) / number > 0.45 * (runEnd - runStart))
        return;  // one genuine wide bar
    const int k2 = median(localCounts);
    if (thick && k2 > 0) {
        checking = true;
        const int differing =
            static_cast<int>(std::count_if(localCounts.begin(), localCounts.end(), [&](int c) { return c != k2; }));
        // The windows must nearly agree on their count for the later grey check to apply. Of 20
        // windows two may differ, as the limit is 2.02; a third switches the check off, but lines
        // are still generated.
        if (differing >= 0.101 * n) {
            checking = false;
        } else {
            const int w1 = median(leadingWhite), w2 = median(trailingWhite);
            if (std::max(w1, w2) >= 2.7 * m) {
                checking = false;
            } else if (k2 == 1) {
                // One local black run never reaches the grey check. Either it is too narrow, or
                // the first dark run fills over half the space between the white ends, and the
                // method returns; otherwise the lines are kept unchecked.
                if (median(minBlack) < 2.6 * m || median(firstBlack) > (w - w1 - w2) / 2.0)
                    return;
                checking = false;
            }
        }
    } else if (!thick) {
        // The list is sorted, so for 20 windows this looks at index 2: the method returns if at
        // most two windows are without black.
        if (element(localCounts, 0.1) > 0)
            return;  // the local-block image already shows the bar
        // At m = 10 the result is at least 7. When over half the windows hold no black run the
        // median is kNoRun; such a width used as u in DealWithLocalBlockBinImgByDivideLines is not
        // below m and so does not narrow the bar.
        singleWidth = std::max(median(minBlack), static_cast<int>(0.7 * m));
    }
    // Rank 0.3 keeps a few very narrow runs from deciding alone. At m = 10 a width of up to 3 is
    // reported.
    const int thin = element(minBlack, 0.3);
    if (thin < 0.32 * m)
        thinWidth = thin;

    GenerateDividiLinesByPts(scanImage, lines, records, info, n, angle, rm, thick, m, runStart, runEnd, false);

    if (!checking)
        return;
    // An erased pair leaves k where it is, because the next pair slides into its place. Writing
    // the bound as k + 1 keeps it right for an empty list, where size() - 1 would wrap.
    for (size_t k = 0; k + 1 < lines.size();) {
        if (lines[k].GetPixelLength() < 4 || lines[k + 1].GetPixelLength() < 4) {
            lines.clear();
            return;
        }
        if (std::abs(xAt(lines[k + 1], rm) - xAt(lines[k], rm)) < 2.5 * m ||
            !JudgeIsNeedComplementBarsBetweenDivideLine(gray, lines[k], lines[k + 1], info, m))
            lines.erase(lines.begin() + static_cast<long>(k), lines.begin() + static_cast<long>(k) + 2);
        else
            k += 2;
    }
}

// Turns edge columns into lines and reorders the records on the way. The list is not cleared
// first: lines already in it are stretched again and count in the final even test.
void CodeAreaDecodeUnit::GenerateDividiLinesByPts(const VTMatrix& bin, std::vector<VT_LineSegmentEnhanced>& lines,
                                                  std::vector<DivideRowRecord>& records,
                                                  const ThresholdBinarizationInfo& info, int count, int angle, int rm,
                                                  bool thick, int m, int runStart, int runEnd, bool startLine)
{
    const int n = std::min(count, static_cast<int>(records.size()));
    if (n > 0) {
        // The walk outwards from the middle finds equal counts only where they lie side by side,
        // hence the sort. All rows from lo to hi then hold v columns, which makes index j below
        // valid for each of them.
        std::stable_sort(records.begin(), records.begin() + n, CmpByVectorNumberLargeToSmall);
        const int mid = n / 2;
        const size_t v = records[mid].second.size();
        int lo = mid, hi = mid;
        while (v > 0 && lo > 0 && !records[lo - 1].second.empty() && records[lo - 1].second.size() == v)
            --lo;
        while (v > 0 && hi + 1 < n && !records[hi + 1].second.empty() && records[hi + 1].second.size() == v)
            ++hi;
        const int block = v > 0 ? hi - lo + 1 : 0;
        if (block >= 4) {
            std::vector<VTPoint_<int>> points;
            std::vector<VTPoint_<int>> kept;
            points.reserve(static_cast<size_t>(block));
            kept.reserve(static_cast<size_t>(block));
            for (size_t j = 0; j < v; ++j) {
                points.clear();
                for (int r = lo; r <= hi; ++r)
                    points.emplace_back(records[r].second[j], records[r].first);
                bool sure = false;
                const int a = KJQBarcodeDecoder::CalcAngleByPoints(points.data(), static_cast<int>(points.size()), sure,
                                                                   true);
                // Directions repeat at 180, so differences above 170 pass too: 178 against 2 is a
                // tilt of 4 degrees. An angle of 100 against 85 differs by 15 and drops the line.
                const int diff = std::abs(a - angle);
                if (a == -1 || (diff >= 10 && diff <= 170))
                    continue;
                kept.clear();
                // Points whose x is -1 after the angle call stay out of the fit.
                for (const VTPoint_<int>& p : points)
                    if (p.x != -1)
                        kept.push_back(p);
                VT_LineSegmentEnhanced line;
                VTLineSegmentAlgorithm::FitLine(line, kept, bin.cols(), bin.rows());
                lines.push_back(line);
            }
            if (!startLine && thick && lines.size() >= 2) {
                // The pairs so far enclose black runs; now they are shifted to enclose the
                // stretches between them. With m = 10, a run from 100 to 200 and edges 105, 140,
                // 160, 180, the edge 105 is within 16.5 of the start and goes, while 180 is 20
                // from the end and a copy is added at 200. This leaves 140-160 and 180-200. Each
                // end gains or loses one line, so an even count stays even.
                const float margin = static_cast<float>(1.65 * m);
                const int front = xAt(lines.front(), rm);
                if (front - runStart >= margin) {
                    VT_LineSegmentEnhanced copy = lines.front();
                    CalcHorizontalShiftLine(copy, runStart - front);
                    lines.insert(lines.begin(), copy);
                } else {
                    lines.erase(lines.begin());
                }
                const int behind = runEnd - xAt(lines.back(), rm);
                if (behind >= margin) {
                    VT_LineSegmentEnhanced copy = lines.back();
                    CalcHorizontalShiftLine(copy, behind);
                    lines.push_back(copy);
                } else {
                    lines.pop_back();
                }
            }
        } else if (!startLine) {
            // With fewer than four agreeing rows the run ends serve instead. At m = 10 a run from
            // 100 to 140 gets lines at 104 and 136.
            const int inset = static_cast<int>(0.43 * m);
            VT_LineSegmentEnhanced first = barLine(runStart + inset, rm, angle, info.innerTop, info.innerBottom);
            VT_LineSegmentEnhanced second = first;
            CalcHorizontalShiftLine(second, (runEnd - inset) - (runStart + inset));
            lines.push_back(first);
            lines.push_back(second);
        }
    }
    for (VT_LineSegmentEnhanced& line : lines) {
        line.SetVertices(VTPoint_<int>(xAt(line, info.innerTop), info.innerTop),
                         VTPoint_<int>(xAt(line, info.innerBottom), info.innerBottom));
        MakeLineInTheBoundary(line, bin.cols());
    }
    // One rejected edge is enough to make the count odd, and it is then unknown which lines belong
    // together.
    if (lines.size() % 2 != 0)
        lines.clear();
}

void CodeAreaDecodeUnit::CalcStartDividLineInSpecify(const VTMatrix& bin, const ThresholdBinarizationInfo& info,
                                                     int runStart, int runEnd, int rm, int m, int angle,
                                                     std::vector<VT_LineSegmentEnhanced>& lines)
{
    const std::vector<DivideScanWindow> windows = CalcDivideScanWindows(info, runStart, runEnd, rm, m, angle, bin.cols());
    const int n = static_cast<int>(windows.size());
    if (n == 0)
        return;
    std::vector<DivideRowRecord> records(n);
    std::vector<int> counts(n, 0);
    WindowRuns runs;
    for (int i = 0; i < n; ++i) {
        records[i].first = windows[i].row;
        scanWindow(bin, windows[i], m, runs);
        records[i].second.reserve(2 * runs.blacks.size());
        for (const auto& run : runs.blacks) {
            records[i].second.push_back(run.first);
            records[i].second.push_back(run.second);
            ++counts[i];
        }
    }
    std::sort(counts.begin(), counts.end());
    // Equal values at both cuts of the sorted list mean that all between them are equal. Of 20
    // windows three may have no black run and three may have several, while the rest must have
    // exactly one.
    const int cut = static_cast<int>(0.15 * n);
    // The run limits are passed as 0 because they are not read when startLine is true.
    if (counts[cut] == 1 && counts[n - 1 - cut] == 1)
        GenerateDividiLinesByPts(bin, lines, records, info, n, angle, rm, false, m, 0, 0, true);
}

// Accepts a strip only if it has one dominant grey clearly between statB and statA.
bool CodeAreaDecodeUnit::JudgeIsNeedComplementBarsBetweenDivideLine(const VTMatrix& gray,
                                                                    const VT_LineSegmentEnhanced& left,
                                                                    const VT_LineSegmentEnhanced& right,
                                                                    const ThresholdBinarizationInfo& info, int m)
{
    const cv::Mat& img = gray.GetMat();
    // Rows near the inner limits are left out: 10 at each end for a span of 160, and never fewer
    // than 8.
    const int e = std::max(8, (info.innerBottom - info.innerTop) >> 4);
    const int f = static_cast<int>(0.7 * m);
    int histogram[256] = {};
    for (int y = info.innerTop + e; y < info.innerBottom - e; ++y) {
        const int xa = xAt(left, y) + f, xb = xAt(right, y) - f;
        // At m = 10 each side loses 7 columns and more than 10 must remain, so the lines must be
        // over 24 apart. A single row that is too narrow refuses the pair, even if that row lies
        // outside the image.
        if (xb - xa <= m)
            return false;
        if (y < 0 || y >= img.rows)
            continue;
        for (int x = std::max(0, xa); x < std::min(xb, img.cols); ++x)
            ++histogram[pixel(img, y, x)];
    }
    VTStatisticalIndicator indicator(histogram, 256, 5, false, false);
    std::vector<int> peaks;
    int second = -1, main = -1, secondHeight = 0, mainHeight = 0;
    indicator.FindTwoPeaksInPixelValueDistribution(peaks, second, main, secondHeight, mainHeight, 50, false);
    if (main < 0)
        return false;
    if (second >= 0 && secondHeight >= 0.2 * mainHeight)
        return false;  // the strip already shows two grey levels
    // With statA 200 and statB 40 the main grey must lie from 101 to 139.
    return main < info.statA - 60 && main > info.statB + 60;
}

bool CodeAreaDecodeUnit::JudgeIsFirstOrLastBar(const VTMatrix&, const ThresholdBinarizationInfo&, int, bool)
{
    return true;
}

// Changes bin and the lines in place. A pair is painted before the next is looked at, so the side
// colours read for a later pair include the earlier painting.
void CodeAreaDecodeUnit::DealWithLocalBlockBinImgByDivideLines(VTMatrix& bin, std::vector<VT_LineSegmentEnhanced>& lines,
                                                               const ThresholdBinarizationInfo& info, int rm, int m,
                                                               int u, int h)
{
    const size_t pairs = lines.size() / 2;
    const int width = bin.cols();
    for (size_t k = 0; k < pairs; ++k) {
        VT_LineSegmentEnhanced& left = lines[2 * k];
        VT_LineSegmentEnhanced& right = lines[2 * k + 1];
        if (left.GetPixelLength() <= 3 || right.GetPixelLength() <= 3)
            continue;
        int xL = xAt(left, rm);
        int xR = xAt(right, rm) - 1;
        int front = 0, behind = 0;
        CalcFrontAndBehindColor(bin, rm, xL - m, xR + m, m, front, behind);
        const auto opposite = [](int c) { return c == kDivideBlack ? kDivideWhite : kDivideBlack; };
        // Moving a line changes the stretch to be filled, so xL and xR are read again before W is
        // computed.
        if (u == 0) {
            if (AdjustDivideLineByBlockBinImg(bin, left, opposite(front), m, true))
                xL = xAt(left, rm);
            if (AdjustDivideLineByBlockBinImg(bin, right, opposite(behind), m, false))
                xR = xAt(right, rm);
        }
        const int W = xR - xL + 1;
        const double f = u > 0 ? 1.0 : static_cast<double>(W) / m;
        int z = static_cast<int>(f + 0.5);
        // The bars alternate from the front's opposite; the last must
        // differ from the behind colour.
        const bool wantOdd = front == behind;
        // A wrong parity moves z to the whole number on the other side of f. W = 23 at m = 10
        // gives f = 2.3 and z = 2; equal side colours need an odd count, so z becomes 3. W = 27
        // with differing colours goes from 3 to 2.
        if ((z % 2 != 0) != wantOdd)
            z = z > f ? z - 1 : z + 1;
        // With f = 0.7 and differing side colours z drops from 1 to 0, and the pair is left
        // unpainted.
        if (z <= 0)
            continue;
        const bool first = front == kDivideWhite && (xL <= m || xL < (width >> 3)) &&
                           JudgeIsFirstOrLastBar(bin, info, static_cast<int>(xL - 1 - 0.5 * m), true);
        const bool last = behind == kDivideWhite && (xR >= width - m - 1 || xR >= width - (width >> 3)) &&
                          JudgeIsFirstOrLastBar(bin, info, static_cast<int>(xR + 1 + 0.5 * m), false);
        int p = m;
        if (z != 1) {
            // W = 59 with z = 6 and m = 10 gives p = 9 and a remainder of 5, so p grows to 10 and
            // the shift below is -1.
            p = W / z;
            if (p < m && W % z >= 0.5 * m)
                ++p;
        }
        if ((u > 0 || z != 1) && !last) {
            // The columns left over are split between both sides. Beside the left image edge all
            // of them go before the first bar, and beside the right edge the line is not moved.
            int shift = W - z * p;
            if (!first)
                shift >>= 1;
            CalcHorizontalShiftLine(left, shift);
        }
        VTPoint_<int> p0(xAt(left, info.outerTop), info.outerTop);
        VTPoint_<int> p1(xAt(left, info.outerBottom), info.outerBottom);
        int blackWidth = p, whiteWidth = p;
        if (u > 0 && u < m && z == 1) {
            // The place is first cleared in the front colour, then the narrow bar is centred in
            // it: m = 10 and u = 6 give an inset of 2.
            FillPixelsInBinImgAngle(bin, p0, p1, m + 1, front);
            const int inset = (m - u + 1) >> 1;
            p0.x += inset;
            p1.x += inset;
            blackWidth = whiteWidth = u;
        } else if (h > 0 && front == kDivideBlack && z != 1) {
            // A black front makes the first band white, so z >> 1 bands are black. W = 50, z = 5
            // and h = 6 leave 38 columns for three white bands, 13 each after rounding.
            blackWidth = h;
            whiteWidth = static_cast<int>(static_cast<double>(W - h * (z >> 1)) / (z - (z >> 1)) + 0.5);
        }
        int colour = front;
        for (int bar = 0; bar < z; ++bar) {
            // The colour flips before painting, so the first band differs from the front colour.
            colour = opposite(colour);
            const int band = colour == kDivideBlack ? blackWidth : whiteWidth;
            FillPixelsInBinImgAngle(bin, p0, p1, band, colour);
            p0.x += band;
            p1.x += band;
        }
    }
}

// The unit forms: the same bodies on the unit's threshold record.

int CodeAreaDecodeUnit::CalcBarAngleByOneDBar(const VTMatrix& bin, int row, int column, int width, bool forward,
                                              int colour) const
{
    return CalcBarAngleByOneDBar(bin, thresholdInfo, row, column, width, forward, colour);
}

void CodeAreaDecodeUnit::CalcDivideLinesVecThroughThresholdImg(const VTMatrix& gray, const VTMatrix& dark,
                                                               const VTMatrix& light, const VTMatrix& localBlock,
                                                               int runStart, int runEnd, int rm, int m, int angle,
                                                               std::vector<VT_LineSegmentEnhanced>& lines, bool thick,
                                                               int& singleWidth, int& thinWidth) const
{
    CalcDivideLinesVecThroughThresholdImg(gray, dark, light, localBlock, thresholdInfo, runStart, runEnd, rm, m, angle,
                                          lines, thick, singleWidth, thinWidth);
}

void CodeAreaDecodeUnit::GenerateDividiLinesByPts(const VTMatrix& bin, std::vector<VT_LineSegmentEnhanced>& lines,
                                                  std::vector<DivideRowRecord>& records, int count, int angle, int rm,
                                                  bool thick, int m, int runStart, int runEnd, bool startLine) const
{
    GenerateDividiLinesByPts(bin, lines, records, thresholdInfo, count, angle, rm, thick, m, runStart, runEnd,
                             startLine);
}

void CodeAreaDecodeUnit::CalcStartDividLineInSpecify(const VTMatrix& bin, int runStart, int runEnd, int rm, int m,
                                                     int angle, std::vector<VT_LineSegmentEnhanced>& lines) const
{
    CalcStartDividLineInSpecify(bin, thresholdInfo, runStart, runEnd, rm, m, angle, lines);
}

bool CodeAreaDecodeUnit::JudgeIsNeedComplementBarsBetweenDivideLine(const VTMatrix& gray,
                                                                    const VT_LineSegmentEnhanced& left,
                                                                    const VT_LineSegmentEnhanced& right, int m) const
{
    return JudgeIsNeedComplementBarsBetweenDivideLine(gray, left, right, thresholdInfo, m);
}

void CodeAreaDecodeUnit::DealWithLocalBlockBinImgByDivideLines(VTMatrix& bin, std::vector<VT_LineSegmentEnhanced>& lines,
                                                               int rm, int m, int singleWidth, int thinWidth) const
{
    // singleWidth arrives as u and thinWidth as h. A singleWidth of 0 lets the lines be adjusted
    // and the bar count follow from the width; a thinWidth of 0 gives black and white bands the
    // same width.
    DealWithLocalBlockBinImgByDivideLines(bin, lines, thresholdInfo, rm, m, singleWidth, thinWidth);
}

bool CodeAreaDecodeUnit::JudgeIsFirstOrLastBar(const VTMatrix& bin, int column, bool first) const
{
    return JudgeIsFirstOrLastBar(bin, thresholdInfo, column, first);
}

}  // namespace kjq
}  // namespace veltrosan
