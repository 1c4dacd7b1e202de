/*
 * Locates a PDF417 symbol by measuring bar and space runs along image rows and comparing them with
 * the start and stop guard patterns. The public detect searches the upright view and, if that
 * shows no stop pattern, a half-turned one. For each view findVertices looks for the start pattern
 * left of the area's middle, then for the stop pattern right of it. findRowsWithPattern lets
 * several scan lines agree on a pattern, then traces it up and down to its ends. Vertices stay
 * null until their pattern is found, and the later steps test for that.
 */
#include "twod/pdf417/Detector.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "twod/pdf417/RowRuns.h"

namespace zxing {
namespace pdf417 {

using veltrosan::MakeRef;
using veltrosan::VTRef;

// Run widths in modules, listed left to right and beginning with a bar: 17 modules for the start
// pattern, 18 for the stop pattern.
const int Detector::START_PATTERN[8] = {8, 1, 1, 1, 1, 1, 1, 3};
const int Detector::STOP_PATTERN[9] = {7, 1, 1, 3, 1, 1, 1, 2, 1};
// Slots among the eight vertices for the corners findRowsWithPattern returns, in its order top
// left, top right, bottom left, bottom right. Slots 0 to 3 get the symbol's outer corners and 4 to
// 7 those facing the codewords, so the start pattern's top right corner goes to slot 4.
const int Detector::INDEXES_START_PATTERN[4] = {0, 4, 1, 5};
const int Detector::INDEXES_STOP_PATTERN[4] = {6, 2, 7, 3};

namespace {

// Both limits are in 1/256. One run may be off by about 0.8 of a module before it counts as an
// outlier, and all deviations together may reach about 0.41 of the pattern's width.
constexpr int kMaxIndividualVariance = 204;
constexpr int kMaxAverageVariance = 106;
constexpr int kScanLines = 5;
// Counted in rows while tracing moves by two, so 13 failed steps in succession make 26 and end the
// trace.
constexpr int kMaxMisses = 25;

// One edge is the pattern's first pixel in scan direction, the other the first pixel past it, so
// width() is the pixel count either way: pixels 10 to 43 give 10 and 44 read forward, 9 and 43
// read backward, both 34 wide.
struct Match {
    bool found = false;
    int left = -1;
    int right = -1;
    int width() const { return std::abs(right - left); }
};

struct Line {
    int row = 0;
    int scan = 0;
    bool exhausted = false;
    Match match;
    std::vector<int> counters;
};

// counters is scratch space the caller keeps, so that the many searches of
// one pattern do not allocate; it holds the match's runs when one is found.
Match search(const HalfTurnRows& image, int row, int column, int limit, const int* pattern, int n, bool forward,
             std::vector<int>& counters)
{
    Match m;
    if (row < 0 || row >= image.rows())
        return m;
    int result[2] = {-1, -1};
    if (Detector::findGuardPattern(image, result, column, row, limit, pattern, n, counters, forward, 0)) {
        m.found = true;
        m.left = result[0];
        m.right = result[1];
    }
    return m;
}

int outerOf(const Match& m, bool forward)
{
    return forward ? m.left : m.right;
}

int innerOf(const Match& m, bool forward)
{
    return forward ? m.right : m.left;
}

// Drops lines whose value strays from the others: one at a time, the one
// farthest from the mean, while the spread is not explained by noise.
void dropOutliers(std::vector<Line*>& lines, bool byWidth, bool forward)
{
    auto valueOf = [&](const Line* l) {
        return byWidth ? static_cast<double>(l->match.width()) : static_cast<double>(outerOf(l->match, forward));
    };
    // Two lines cannot show which of them is wrong, so a group never shrinks below two; the caller
    // divides by its size.
    while (lines.size() > 2) {
        double mean = 0;
        for (const Line* l : lines)
            mean += valueOf(l);
        mean /= static_cast<double>(lines.size());
        if (!byWidth)
            mean = std::floor(mean);
        double variance = 0;
        double largest = 0;
        std::size_t worst = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            double d = std::fabs(valueOf(lines[i]) - mean);
            variance += d * d;
            if (d > largest) {
                largest = d;
                worst = i;
            }
        }
        double sd = std::sqrt(variance / static_cast<double>(lines.size()));
        // Less than 3 pixels off is noise. More passes only within three standard deviations, with
        // the deviation itself below 3, and for widths only with four lines or fewer. Widths 34,
        // 34, 35, 34 and 60 have mean 39.4 and deviation 10.3; 60 is 20.6 off and goes, and the
        // rest, within 0.75 of 34.25, stay.
        bool keep = largest < 3 || (largest <= 3 * sd && sd < 3 && (!byWidth || lines.size() <= 4));
        if (keep)
            return;
        lines.erase(lines.begin() + static_cast<long>(worst));
    }
}

// The lines whose matches confirm the pattern; empty when none do.
std::vector<Line*> confirmPattern(const HalfTurnRows& image, std::vector<Line>& lines, int limit,
                                  const int* pattern, int patternLength, bool leftToRight, int delta)
{
    // Each pass moves every line to its next match; a group of lines whose
    // matches line up (three, or two that are not neighbours) confirms the
    // pattern. Otherwise the earliest match is passed over.
    std::vector<Line*> group;
    std::vector<Line*> members;
    const int count = static_cast<int>(lines.size());
    for (int pass = 0; pass < 200; ++pass) {
        for (Line& line : lines)
            if (!line.exhausted && !line.match.found) {
                line.match = search(image, line.row, line.scan, limit, pattern, patternLength, leftToRight,
                                    line.counters);
                if (!line.match.found)
                    line.exhausted = true;
            }
        group.clear();
        int bestOuter = 0;
        for (int k = 0; k < count; ++k) {
            const Line& anchor = lines[static_cast<std::size_t>(k)];
            if (!anchor.match.found)
                continue;
            members.clear();
            int lowest = count;
            int highest = -1;
            for (int j = 0; j < count; ++j) {
                Line& other = lines[static_cast<std::size_t>(j)];
                if (other.match.found &&
                    std::abs(outerOf(other.match, leftToRight) - outerOf(anchor.match, leftToRight)) <= std::abs(delta) &&
                    std::abs(other.match.width() - anchor.match.width()) <= std::abs(delta)) {
                    members.push_back(&other);
                    lowest = std::min(lowest, j);
                    highest = std::max(highest, j);
                }
            }
            bool enough = members.size() >= 3 || highest - lowest >= 2;
            // Negating the column in a right-to-left scan makes the smaller value the one met
            // first, so the outermost group wins in both directions.
            int outer = outerOf(anchor.match, leftToRight) * (leftToRight ? 1 : -1);
            if (enough && (group.empty() || outer < bestOuter)) {
                group = members;
                bestOuter = outer;
            }
        }
        if (!group.empty())
            break;
        // Pass over the earliest match in the scan direction.
        Line* earliest = nullptr;
        for (Line& line : lines)
            if (line.match.found &&
                (!earliest || outerOf(line.match, leftToRight) * (leftToRight ? 1 : -1) <
                                  outerOf(earliest->match, leftToRight) * (leftToRight ? 1 : -1)))
                earliest = &line;
        if (!earliest)
            return {};
        // The runs are in scan order, so the first two are the match's outer bar and the space
        // after it. Stepping over both resumes at the next bar: a forward match at column 40 with
        // first runs 16 and 2 resumes at 58.
        int skip = earliest->counters.size() >= 2 ? earliest->counters[0] + earliest->counters[1] : 1;
        earliest->scan = outerOf(earliest->match, leftToRight) + (leftToRight ? skip : -skip);
        earliest->match = Match();
    }
    return group;
}

// Slots 2 and 3 are the stop pattern's outer corners; findRowsWithPattern sets the corners of a
// pattern together or not at all.
bool hasStopPattern(const std::vector<Detector::Points>& vertices)
{
    return !vertices.empty() && (vertices.front()[2] || vertices.front()[3]);
}

}  // namespace

VTRef<PDF417DetectorResult> Detector::detect(const VTRef<veltrosan::VTMatrix>& image, bool multiple,
                                             CImageParameters* imageParameters, const KJQ_CodeArea* area,
                                             const DecodeUnitSettings* settings)
{
    if (!image || image->empty())
        return nullptr;
    float difference = 0;
    bool rotated = false;
    VTRef<veltrosan::VTMatrix> searched = image;
    std::vector<Points> vertices =
        detect(multiple, HalfTurnRows(*image, false), imageParameters, area, settings, difference);
    // A start pattern without a stop pattern may be a run of data codewords
    // that happens to look like one in a turned symbol: the image is searched
    // as if turned as well, and that wins when it shows the stop pattern. The
    // caller's image is never changed; a turned copy is made only for a
    // turned symbol found.
    if (!hasStopPattern(vertices) && !StopRequested(settings)) {
        const HalfTurnRows turnedRows(*image, true);
        float turnedDifference = 0;
        std::vector<Points> turned = detect(multiple, turnedRows, imageParameters, area, settings, turnedDifference);
        // A turned view with only a start pattern does not displace an upright one that has it
        // too. The turned vertices are in turned coordinates, so the result must carry the turned
        // bits with them.
        if (vertices.empty() || hasStopPattern(turned)) {
            vertices = std::move(turned);
            difference = turnedDifference;
            rotated = true;
            if (!vertices.empty())
                searched = turnedRows.TurnedImage();
        }
    }
    if (vertices.empty())
        return nullptr;
    return MakeRef<PDF417DetectorResult>(searched, vertices, rotated, difference);
}

std::vector<Detector::Points> Detector::detect(bool, const HalfTurnRows& image, CImageParameters*,
                                               const KJQ_CodeArea* area, const DecodeUnitSettings* settings,
                                               float& difference)
{
    std::vector<Points> found;
    if (image.empty() || StopRequested(settings))
        return found;
    // Only the single-symbol mode is used: the vertex search always starts
    // from the area's top.
    Points vertices = findVertices(image, 0, 0, area, difference);
    if (vertices[0] || vertices[3])
        found.push_back(vertices);
    return found;
}

Detector::Points Detector::findVertices(const HalfTurnRows& image, int, int, const KJQ_CodeArea* area,
                                        float& difference)
{
    Points result(8);
    int x = 0;
    int y = 0;
    int w = image.cols();
    int h = image.rows();
    if (area) {
        int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
        for (int k = 0; k < 4; ++k) {
            const veltrosan::VTPoint_<int>& p = area->GetVertex(k);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        // The area is given in the caller's image; a turned view holds it
        // elsewhere unless it lies in the middle.
        const int given[4] = {minY, maxY, minX, maxX};
        // Rows come first, then columns, with both ends included; hence the + 1 in w and h.
        const std::array<int, 4> b = image.ViewBounds(given);
        x = b[2];
        y = b[0];
        w = b[3] - b[2] + 1;
        h = b[1] - b[0] + 1;
    }
    // Clamping pulls an area that sticks out back into the image. An area wholly left of the image
    // leaves right negative, and the check below then returns eight null vertices.
    const int left = std::max(0, std::min(x, image.cols() - 1));
    const int top = std::max(0, std::min(y, image.rows() - 1));
    const int right = std::min(x + w - 1, image.cols() - 1);
    const int bottom = std::max(0, std::min(y + h - 1, image.rows() - 1));
    if (right <= left || bottom <= top)
        return result;
    // The middle of the area: the start pattern lies left of it and the stop
    // pattern right of it, wherever the area lies in the image.
    const int half = left + (right - left + 1) / 2;

    Points tmp = findRowsWithPattern(image, bottom, half, top, left, START_PATTERN, 8, true);
    copyToResult(result, tmp, INDEXES_START_PATTERN, 4);
    // The start pattern has to be searched first, because its top row, when found, becomes the
    // upper bound for the stop pattern's scan lines.
    int stopTop = top;
    if (result[4])
        stopTop = static_cast<int>(result[4]->getY());
    tmp = findRowsWithPattern(image, bottom, half, stopTop, right, STOP_PATTERN, 9, false);
    copyToResult(result, tmp, INDEXES_STOP_PATTERN, 4);
    if (result[2] && result[4])
        difference /= 2;
    return result;
}

// height and width are not sizes but the last row and the column where the scan ends. Together
// with startRow they bound only the scan lines; once a pattern is confirmed, the trace may follow
// it as far as the image's first and last row.
Detector::Points Detector::findRowsWithPattern(const HalfTurnRows& image, int height, int width, int startRow,
                                               int startColumn, const int* pattern, int patternLength,
                                               bool leftToRight)
{
    Points result(static_cast<std::size_t>(std::max(4, patternLength)));
    height = std::min(height, image.rows() - 1);
    if (width > image.cols())
        width = image.cols() / 2;
    // Scan lines spread over the area; a short symbol in a tall area (a
    // wide symbol turned a little) may cross too few of them, so a second,
    // denser set is tried when the first confirms nothing.
    const int delta = leftToRight ? 20 : -20;
    const int limit = width;
    std::vector<Line> lines;
    std::vector<Line*> group;
    for (int lineCount : {kScanLines, 2 * kScanLines + 1}) {
        // The lines lie between startRow and height: rows 0 to 599 give a step of 599 / 6 = 99 and
        // lines at 99, 198, 297, 396 and 495; eleven lines give a step of 49. A step of 0 would
        // put them all on one row.
        const int step = (height - startRow) / (lineCount + 1);
        if (step < 1)
            break;
        lines.assign(static_cast<std::size_t>(lineCount), Line());
        for (int k = 0; k < lineCount; ++k) {
            lines[static_cast<std::size_t>(k)].row = startRow + (k + 1) * step;
            lines[static_cast<std::size_t>(k)].scan = startColumn;
        }
        // group points into lines, so lines may be refilled only while group is empty and must
        // outlive its use below.
        group = confirmPattern(image, lines, limit, pattern, patternLength, leftToRight, delta);
        if (!group.empty())
            break;
    }
    if (group.empty())
        return result;
    // Widths go first, so that a match of the wrong size cannot pull the mean of the edge columns.
    dropOutliers(group, true, leftToRight);
    dropOutliers(group, false, leftToRight);
    std::sort(group.begin(), group.end(), [](const Line* a, const Line* b) { return a->row < b->row; });
    int widthSum = 0;
    for (const Line* l : group)
        widthSum += l->match.width();
    // The mean width is the first reference in both directions. After that each accepted row sets
    // its own, so the width may drift by up to 2 pixels at a time but not jump.
    int topWidth = widthSum / static_cast<int>(group.size());
    int bottomWidth = topWidth;
    int topRow = group.front()->row;
    int bottomRow = group.back()->row;
    Match topMatch = group.front()->match;
    Match bottomMatch = group.back()->match;

    std::vector<int> counters;
    // Starts at the last accepted match's outer edge and ends 20 pixels past its inner one.
    // findGuardPattern may back up by 3 pixels at the start, which lets the trace bend with a
    // slanted pattern.
    auto follow = [&](int row, const Match& from) {
        return search(image, row, outerOf(from, leftToRight), innerOf(from, leftToRight) + delta, pattern,
                      patternLength, leftToRight, counters);
    };
    auto accept = [&](const Match& m, int reference) { return m.found && std::abs(m.width() - reference) <= 2; };

    int misses = 0;
    // y moves on by two rows even after a failure, while topMatch stays at the last accepted row,
    // so a damaged stretch can be bridged. The row between is tried only when the search finds
    // nothing, not when the width is off.
    for (int y = topRow - 2; y >= 0; y -= 2) {
        int tried = y;
        Match m = follow(y, topMatch);
        if (!m.found) {
            tried = y + 1;
            m = follow(tried, topMatch);
        }
        if (accept(m, topWidth)) {
            topRow = tried;
            topMatch = m;
            topWidth = m.width();
            misses = 0;
        } else {
            misses += 2;
        }
        if (misses > kMaxMisses || tried == 1)
            break;
    }
    // Steps of two can stop one row short of the pattern's end, so the row next to the last
    // accepted one gets its own try.
    if (topRow - 1 >= 0) {
        Match m = follow(topRow - 1, topMatch);
        if (accept(m, topWidth)) {
            --topRow;
            topMatch = m;
            topWidth = m.width();
        }
    }
    misses = 0;
    const int imageHeight = image.rows();
    for (int y = bottomRow + 2; y < imageHeight; y += 2) {
        int tried = y;
        Match m = follow(y, bottomMatch);
        if (!m.found) {
            tried = y - 1;
            m = follow(tried, bottomMatch);
        }
        if (accept(m, bottomWidth)) {
            bottomRow = tried;
            bottomMatch = m;
            bottomWidth = m.width();
            misses = 0;
        } else {
            misses += 2;
        }
        if (misses > kMaxMisses || bottomRow == imageHeight - 2)
            break;
    }
    if (bottomRow + 1 < imageHeight) {
        Match m = follow(bottomRow + 1, bottomMatch);
        if (accept(m, bottomWidth)) {
            ++bottomRow;
            bottomMatch = m;
            bottomWidth = m.width();
        }
    }
    // Rows 100 to 110 are still too few, 100 to 111 pass. The width test catches a trace that
    // drifted in small accepted steps.
    if (bottomRow - topRow <= 10 || std::abs(topWidth - bottomWidth) > 9)
        return result;
    // A right-to-left match holds the pixel left of the pattern and its last pixel, each one less
    // than the edge a forward match would give. A stop pattern on pixels 100 to 135 comes as 99
    // and 135 and becomes 100 and 136.
    const float s = leftToRight ? 0.0f : 1.0f;
    result[0] = MakeRef<ResultPoint>(static_cast<float>(topMatch.left) + s, static_cast<float>(topRow));
    result[1] = MakeRef<ResultPoint>(static_cast<float>(topMatch.right) + s, static_cast<float>(topRow));
    result[2] = MakeRef<ResultPoint>(static_cast<float>(bottomMatch.left) + s, static_cast<float>(bottomRow));
    result[3] = MakeRef<ResultPoint>(static_cast<float>(bottomMatch.right) + s, static_cast<float>(bottomRow));
    return result;
}

// Slides a window of patternLength runs along the row in either direction, with limit itself
// excluded. A scan that finds nothing sets result to -1, -1; a refused row or pattern length
// leaves it as passed in.
bool Detector::findGuardPattern(const HalfTurnRows& image, int result[2], int column, int row, int limit,
                                const int* pattern, int patternLength, std::vector<int>& counters, bool forward,
                                int score)
{
    if (row < 0 || row >= image.rows() || patternLength < 2)
        return false;
    counters.assign(static_cast<std::size_t>(patternLength), 0);
    const int w = image.cols();
    const int dir = forward ? 1 : -1;
    const std::uint8_t* pixels = image.row(row);
    int x = std::max(0, std::min(column, w - 1));
    // Start at the beginning of a bar the column may have cut into.
    for (int back = 0; back < 3; ++back) {
        int prev = x - dir;
        if (prev <= 0 || prev >= w - 1 || pixels[x] == 0 || pixels[prev] == 0)
            break;
        x = prev;
    }
    auto inside = [&](int pos) { return forward ? pos < limit && pos < w : pos > limit && pos >= 0; };
    // A run at a time: a bar lasts while pixels are not 0, a space while
    // they are not 255. `end` and `begin` bound the pixels inside.
    const int end = std::min(limit, w);
    const int begin = std::max(limit + 1, 0);
    auto runEnd = [&](int from, auto stop) {
        return forward ? rowruns::forwardEnd(pixels, from, end, stop) : rowruns::backwardEnd(pixels, from, begin, stop);
    };
    // Leading space is skipped uncounted, so the window begins with a bar.
    if (inside(x))
        x = runEnd(x, rowruns::StopAtNonZero());
    int patternStart = x;
    int position = 0;
    bool bar = true;
    while (inside(x)) {
        const int next = bar ? runEnd(x, rowruns::StopAtZero()) : runEnd(x, rowruns::StopAtFull());
        counters[static_cast<std::size_t>(position)] += forward ? next - x : x - next;
        x = next;
        if (!inside(x))
            break;
        if (position == patternLength - 1) {
            if (patternMatchVariance(counters, patternLength, pattern, kMaxIndividualVariance, forward, score) <=
                kMaxAverageVariance) {
                result[0] = forward ? patternStart : x;
                result[1] = forward ? x : patternStart;
                return true;
            }
            // Dropping a bar and a space together keeps the window starting at a bar. With 8 runs,
            // position goes from 7 back to 6, the slot the next bar fills.
            patternStart += dir * (counters[0] + counters[1]);
            for (int i = 2; i < patternLength; ++i)
                counters[static_cast<std::size_t>(i - 2)] = counters[static_cast<std::size_t>(i)];
            counters[static_cast<std::size_t>(patternLength - 2)] = 0;
            counters[static_cast<std::size_t>(patternLength - 1)] = 0;
            --position;
        } else {
            ++position;
        }
        // The pixel that ended the run is the first of the next one, so it is counted here and
        // stepped over.
        counters[static_cast<std::size_t>(position)] = 1;
        bar = !bar;
        x += dir;
    }
    // The scan may reach limit or the image's border within the last run; a full window is still
    // compared then.
    if (position == patternLength - 1 &&
        patternMatchVariance(counters, patternLength, pattern, kMaxIndividualVariance, forward, score) <=
            kMaxAverageVariance) {
        result[0] = forward ? patternStart : x;
        result[1] = forward ? x : patternStart;
        return true;
    }
    result[0] = -1;
    result[1] = -1;
    return false;
}

// Works in 1/256 pixel to stay with integers. 34 pixels over the start pattern's 17 modules give a
// unit of 512, two pixels, and an outlier limit of 204 * 512 / 256 = 408. Outer runs of 17 and 5
// pixels instead of 16 and 6, with the rest exact, are 256 off each, and 512 / 34 returns 15.
int Detector::patternMatchVariance(const std::vector<int>& counters, int n, const int* pattern,
                                   int maxIndividualVariance, bool forward, int score)
{
    int total = 0;
    int patternLength = 0;
    for (int i = 0; i < n; ++i) {
        total += counters[static_cast<std::size_t>(i)];
        patternLength += pattern[i];
    }
    // Less than one pixel per module cannot show the pattern; this also keeps zero out of the
    // division by total.
    if (total < patternLength || total == 0)
        return INT_MAX;
    const int unit = (total << 8) / patternLength;
    const int maxIndividual = (maxIndividualVariance * unit) >> 8;
    int sum = 0;
    int outliers = 0;
    for (int i = 0; i < n; ++i) {
        // counters are in scan order but the pattern is written left to right, so a backward scan
        // is read from the far end.
        const int counter = counters[static_cast<std::size_t>(forward ? i : n - 1 - i)];
        const int v = std::abs((counter << 8) - pattern[i] * unit);
        // With score 0 two outliers pass and the third rejects; with a higher score the first
        // does. An empty run is off by at least a whole module, so it lands here and rejects at
        // once.
        if (v > maxIndividual) {
            if (score > 0 || ++outliers >= 3 || counter == 0)
                return INT_MAX;
        }
        sum += v;
    }
    return sum / total;
}

void Detector::copyToResult(Points& result, const Points& tmp, const int* indexes, int n)
{
    for (int i = 0; i < n && i < static_cast<int>(tmp.size()); ++i)
        result[static_cast<std::size_t>(indexes[i])] = tmp[static_cast<std::size_t>(i)];
}

}  // namespace pdf417
}  // namespace zxing
