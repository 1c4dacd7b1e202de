// Scan lines of the fast scan: moving-mean binarisation, run segments and
// the run-pattern tests that find and confirm barcode-like places.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "scanlocators/FastScanLocator.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kLight = 255;
constexpr int kDark = 0;
// Pattern scores lie between 0 and 1, and a pattern counts as agreeing only above this value.
constexpr float kAgree = 0.64f;

int At(const FastScanLocator::Segments& s, int i) { return s[static_cast<size_t>(i)].length; }

}  // namespace

// Builds one row of the image turned by a quarter: row 0 is the source's last column read from top
// to bottom, row 1 the column before it. The row is marked as filled so that BinaryLine copies it
// only once.
void FastScanLocator::FillGrayImg(VTMatrix* scanImage, int row)
{
    cv::Mat& dst = scanImage->GetMat();
    const cv::Mat& src = m_SourceImg->GetMat();
    const int sx = src.cols - 1 - row;
    unsigned char* out = dst.ptr<unsigned char>(row);
    for (int x = 0; x < dst.cols; ++x)
        out[x] = src.at<unsigned char>(x, sx);
    m_FilledRows[row] = true;
}

// Turns only the pixels on the path. The rows are not marked as filled, because their other pixels
// are still not copied.
void FastScanLocator::FillGrayImgVector(VTMatrix* scanImage, const Path& path)
{
    cv::Mat& dst = scanImage->GetMat();
    const cv::Mat& src = m_SourceImg->GetMat();
    for (const VTPoint_<int>& p : path)
        dst.at<unsigned char>(p.y, p.x) = src.at<unsigned char>(p.x, src.cols - 1 - p.y);
}

// Half of the configured block size if there is one, otherwise a thirty-second of the width but at
// least 10. A width of 1600 gives 50, which makes a window of 101 pixels.
int FastScanLocator::DefaultHalfWindow(int width) const
{
    if (m_BinarizationMode.blockSizeX > 1)
        return m_BinarizationMode.blockSizeX / 2;
    return width < 320 ? 10 : width / 32;
}

// One buffer serves successive lines and grows when needed. Old contents are not cleared, and the
// pointer should not be kept across a later call that may replace the buffer.
unsigned char* FastScanLocator::LineBuffer(int size)
{
    if (m_LineBuffer.size() < size)
        m_LineBuffer = VTArrayRef<unsigned char>(size);
    return m_LineBuffer->data();
}

// Writes the span with w extra pixels on both sides, n + 2 * w in all, so that the moving mean has
// a full window at each pixel. Real neighbours are used where all w of them exist, otherwise the
// span is mirrored: 1 2 3 4 at the image border with w 3 begins 3 2 1 1 2 3 4. The span must not
// be empty.
void FastScanLocator::PadLine(const unsigned char* row, int width, int x0, int x1, int w, unsigned char* out)
{
    const int n = x1 - x0;
    std::copy(row + x0, row + x1, out + w);
    for (int j = 0; j < w; ++j) {
        // Mirrored pixels past the span's far end repeat its last pixel.
        const int inner = std::min(j, n - 1);
        out[w - 1 - j] = x0 >= w ? row[x0 - 1 - j] : row[x0 + inner];
        out[w + n + j] = x1 + w < width ? row[x1 + j] : row[x1 - 1 - inner];
    }
}

// Binarises a row span or a path against the mean of a window sliding along it. The grey pixels
// are fetched first if the image is rotated, then padded into the line buffer, and the decisions
// are written at the same positions in binary. Rows are clipped with x1 exclusive; path points
// must lie inside the image.
void FastScanLocator::BinaryLine(VTMatrix* gray, VTMatrix* binary, int row, int x0, int x1, int halfWindow,
                                 const Path& path)
{
    // Rows already marked as binarised in m_LineBinImg are left as they are. Other target images
    // and paths are computed anew each time.
    if (path.empty() && binary == m_LineBinImg.get() && row >= 0 && row < m_BinarisedRows.size() &&
        m_BinarisedRows[row])
        return;
    cv::Mat& g = gray->GetMat();
    cv::Mat& b = binary->GetMat();
    if (path.empty()) {
        x0 = std::max(0, x0);
        x1 = std::min(g.cols, x1);
        if (row < 0 || row >= g.rows || x1 <= x0)
            return;
    }
    // The grey image of a rotated scan is filled on demand, so this has to happen before any pixel
    // is read from it.
    if (m_IsRotated) {
        if (!path.empty())
            FillGrayImgVector(gray, path);
        else if (!m_FilledRows[row])
            FillGrayImg(gray, row);
    }
    const int n = path.empty() ? x1 - x0 : static_cast<int>(path.size());
    int w = halfWindow > 0 ? halfWindow : DefaultHalfWindow(g.cols);
    // Mirroring a path cannot supply more distinct pixels than the path has, so a wider window
    // would add only repeats.
    if (!path.empty())
        w = std::min(w, n);
    unsigned char* buffer = LineBuffer(n + 2 * w);
    if (path.empty()) {
        PadLine(g.ptr<unsigned char>(row), g.cols, x0, x1, w, buffer);
    } else {
        std::vector<unsigned char> values(path.size());
        for (size_t i = 0; i < path.size(); ++i)
            values[i] = g.at<unsigned char>(path[i].y, path[i].x);
        PadLine(values.data(), n, 0, n, w, buffer);
    }
    const int window = 2 * w + 1;
    const float f = 1.0f / static_cast<float>(window);
    int sum = 0;
    // Sum of the window around the first pixel; from then on it is updated by one pixel entering
    // and one leaving.
    for (int i = 0; i < window && i < n + 2 * w; ++i)
        sum += buffer[i];
    const int comp = m_BinarizationMode.thresholdCompensation;
    unsigned char* out = path.empty() ? b.ptr<unsigned char>(row) : nullptr;
    for (int i = 0; i < n; ++i) {
        const int value = buffer[i + w];
        // A pixel counts as light down to comp below the mean: 97 against a mean of 100 is light
        // with a compensation of 5 and dark with 0. In an even area value and mean are equal, so
        // without compensation it comes out light.
        const unsigned char decision =
            value >= static_cast<int>(static_cast<float>(sum) * f) - comp ? kLight : kDark;
        if (out)
            out[x0 + i] = decision;
        else
            b.at<unsigned char>(path[static_cast<size_t>(i)].y, path[static_cast<size_t>(i)].x) = decision;
        // After the last pixel nothing is left to enter the window, and the test keeps the read
        // inside the buffer.
        if (i + window < n + 2 * w)
            sum += buffer[i + window] - buffer[i];
    }
}

// Cuts a binary line into runs of one colour that alternate and cover it without gaps. Positions
// count from the start of the span or path, while pixels are image coordinates, and both ends are
// inclusive. For 255 255 0 0 0 the runs have lengths 2 and 3 at positions 0 to 1 and 2 to 4. A row
// span outside the image gives an empty result.
FastScanLocator::Segments FastScanLocator::getSegments(const VTMatrix* binary, int row, int x0, int x1,
                                                        const Path& path)
{
    Segments out;
    const cv::Mat& b = binary->GetMat();
    int n = 0;
    if (path.empty()) {
        x0 = std::max(0, x0);
        x1 = std::min(b.cols, x1);
        if (row < 0 || row >= b.rows || x1 <= x0)
            return out;
        n = x1 - x0;
    } else {
        n = static_cast<int>(path.size());
    }
    const unsigned char* line = path.empty() ? b.ptr<unsigned char>(row) + x0 : nullptr;
    auto pixel = [&](int i) {
        return path.empty() ? VTPoint_<int>(x0 + i, row) : path[static_cast<size_t>(i)];
    };
    auto value = [&](int i) {
        if (line)
            return static_cast<int>(line[i]);
        const VTPoint_<int>& p = path[static_cast<size_t>(i)];
        return static_cast<int>(b.at<unsigned char>(p.y, p.x));
    };
    int start = 0;
    int colour = value(0);
    for (int i = 1; i <= n; ++i) {
        if (line) {
            // Rows: skip the run's pixels without the general pixel reader.
            while (i < n && line[i] == colour)
                ++i;
        }
        // The -1 past the end equals no pixel value, so it closes the last run without extra code
        // after the loop.
        const int v = i < n ? value(i) : -1;
        if (v == colour)
            continue;
        Segment s;
        s.index = static_cast<int>(out.size());
        s.length = i - start;
        s.startPosition = start;
        s.startPixel = pixel(start);
        s.color = colour;
        s.endPosition = i - 1;
        s.endPixel = pixel(i - 1);
        s.normalizedLength = -1;
        s.normalizedStart = -1;
        out.push_back(s);
        start = i;
        colour = v;
    }
    return out;
}

// Quick test of eight neighbouring widths for a plausible mix of bars and spaces. Once the widest
// exceeds 9 pixels it must stay below 42 percent of the total, which turns down groups dominated
// by a single blank or black stretch.
bool FastScanLocator::IsInterest(const int* widths)
{
    int sum = 0, mx = widths[0], mn = widths[0];
    for (int i = 0; i < 8; ++i) {
        sum += widths[i];
        mx = std::max(mx, widths[i]);
        mn = std::min(mn, widths[i]);
    }
    const bool spread = mx <= 9 || 0.42f * static_cast<float>(sum) > static_cast<float>(mx);
    // Thin elements suffer more from pixel rounding and get the larger factor: a narrowest width
    // of 2 allows 40, and 3 allows 39.
    return spread && (mn >= 3 ? mx <= 13 * mn : mx <= 20 * mn);
}

// Looks for a wide element whose neighbours stand in set proportions to it, trying the
// arrangements on both sides. The widest of the eight is searched inside the group, but its
// neighbours may lie outside, so their indexes are checked against the whole line. The output
// widest is set as soon as the group itself is in range, even if the answer is false.
bool FastScanLocator::isDataBar(const Segments& segments, int first, int& widest)
{
    const int n = static_cast<int>(segments.size());
    if (first < 0 || first + 8 > n)
        return false;
    int a = first, narrow = first;
    for (int k = first; k < first + 8; ++k) {
        if (At(segments, k) > At(segments, a))
            a = k;
        if (At(segments, k) < At(segments, narrow))
            narrow = k;
    }
    widest = a;
    const int W = At(segments, a);
    const int N = At(segments, narrow);
    // The widest run must stay below a multiple of the narrowest, with light runs held to a
    // tighter one than dark.
    const int limit = N <= 1 ? 20 * N : segments[static_cast<size_t>(a)].color == kLight ? 13 * N : 15 * N;
    if (W >= limit)
        return false;
    auto L = [&](int k) { return static_cast<float>(At(segments, k)); };
    auto fits = [](float first, float second) {
        return first >= 5.0f && first < 7.0f && second >= 1.5f && second < 3.0f;
    };
    auto ratio = [](float num, float den) { return den > 0.0f ? num / den : 0.0f; };
    const float w = static_cast<float>(W);
    // With a width of 12, neighbours of 4 before and 2 after, and 3 pixels in the two runs before
    // those, the ratios are 16 / 3 = 5.33 and 12 / 6 = 2, which fit.
    if (a > 2 && a < n - 1 && fits(ratio(w + L(a - 1), L(a - 3) + L(a - 2)), ratio(w, L(a - 1) + L(a + 1))))
        return true;
    // The remaining arrangements read the run before the widest, so it has to exist.
    if (a <= 0)
        return false;
    if (a < n - 3 && fits(ratio(w + L(a + 1), L(a + 3) + L(a + 2)), ratio(w, L(a + 1) + L(a - 1))))
        return true;
    if (!(a > 1 && a < n - 2))
        return false;
    if (fits(ratio(w + L(a + 1), L(a - 2) + L(a - 1)), ratio(w, L(a + 1) + L(a + 2))))
        return true;
    return fits(ratio(w + L(a - 1), L(a + 2) + L(a + 1)), ratio(w, L(a - 1) + L(a - 2)));
}

// Tests the line in fixed groups of eight segments and records stretches of at least two plausible
// groups in a row. Each place holds the first segment of the last such group, the line's index and
// the number of groups.
bool FastScanLocator::ScanForInterestArea(const Segments& segments, std::vector<StartPlace>& places, int lineIndex)
{
    const int n = static_cast<int>(segments.size());
    bool appended = false;
    int c = 0;
    int widths[8];
    for (int idx = 0; idx < n; ++idx) {
        if (idx == n - 1) {
            if (c > 1) {
                // Reaches back to the group before the one that holds the last segment: with 30
                // segments, 29 - 5 - 8 = 16.
                places.push_back({idx - idx % 8 - 8, lineIndex, c});
                appended = true;
            }
            break;
        }
        if (idx % 8 != 7)
            continue;
        for (int k = 0; k < 8; ++k)
            widths[k] = At(segments, idx - 7 + k);
        int widest = 0;
        if (IsInterest(widths) || isDataBar(segments, idx - 7, widest)) {
            ++c;
            continue;
        }
        if (c > 1) {
            // idx ends the failing group, so its predecessor starts 15 earlier: groups 0 and 1
            // passing and group 2 failing at 23 give place 8.
            places.push_back({idx - 15, lineIndex, c});
            appended = true;
        }
        c = 0;
    }
    return appended;
}

// Compares two width patterns after scaling the reference to the observed total. The first and
// last elements are ignored, since a line may cut them or they may touch the margin. Each inner
// element adds its smaller quotient, such as 0.8 for 5 pixels where 4 were expected, and the
// result is the mean. Fewer than three elements give 0.
float FastScanLocator::CheckIsInterest(const int* reference, const int* observed, int start, bool tolerant, int n)
{
    n = std::min(n, 16);
    if (n < 3)
        return 0.0f;
    int ring[16];
    // The double modulo allows a negative start: -1 with 16 elements begins at element 15.
    for (int i = 0; i < n; ++i)
        ring[i] = observed[((start + i) % n + n) % n];
    float sumObs = 0.0f, sumRef = 0.0f;
    for (int i = 1; i < n - 1; ++i) {
        sumObs += static_cast<float>(ring[i]);
        sumRef += static_cast<float>(reference[i]);
    }
    if (sumRef <= 0.0f || sumObs <= 0.0f)
        return 0.0f;
    const float scale = sumObs / sumRef;
    // The strict form also demands nearly the same size, with totals at most 7 percent apart.
    if (!tolerant && (scale > 1.07f || scale < 0.93f))
        return 0.0f;
    float total = 0.0f;
    for (int i = 1; i < n - 1; ++i) {
        const float expected = static_cast<float>(reference[i]) * scale;
        // A skipped element adds nothing while the divisor stays n - 2, so it lowers the score.
        if (expected <= 0.0f || ring[i] <= 0)
            continue;
        const float r = static_cast<float>(ring[i]) / expected;
        total += r <= 1.0f ? r : 1.0f / r;
    }
    return total / static_cast<float>(n - 2);
}

namespace {

// Sixteen entries suffice because the input is cut to 16 runs and merging never adds any.
struct Runs {
    int length[16];
    int colour[16];
    int count = 0;
};

// Rebuilds runs with the thin dark runs (noise beside a much wider bar)
// merged into their neighbours; true when one was removed.
bool RemoveThinDark(const int* in, int n, bool firstLight, Runs& out)
{
    n = std::min(n, 16);
    int widest = 0;
    // Only dark runs set the scale; even positions are dark when the first run is not light.
    for (int k = 0; k < n; ++k)
        if (((k % 2 == 0) != firstLight) && in[k] > widest)
            widest = in[k];
    bool removed = false;
    out.count = 0;
    for (int k = 0; k < n; ++k) {
        const bool dark = (k % 2 == 0) != firstLight;
        const int g = in[k];
        // A dark run goes when the widest is at least 8 times as wide, or when it is a single
        // pixel beside at least 6. With a widest run of 16, a run of 2 goes and 3 stays.
        if (!dark || (widest < 8 * g && (g != 1 || widest < 6))) {
            out.length[out.count] = g;
            out.colour[out.count] = dark ? kDark : kLight;
            ++out.count;
            continue;
        }
        removed = true;
        // The removed run and the light run after it join the light run before, so light 5, dark
        // 1, light 4 becomes light 10 and the colours still alternate.
        const int merged = g + (k + 1 < n ? in[k + 1] : 0);
        if (out.count == 0) {
            out.length[0] = merged;
            out.colour[0] = kLight;
            out.count = 1;
        } else {
            out.length[out.count - 1] += merged;
        }
        // The following light run has been merged already and must not be added again.
        ++k;
    }
    return removed;
}

}  // namespace

// Second chance for patterns that differ by thin dark noise: both are cleaned and then compared
// without the size limit. Scaling absorbs the change in total width.
float FastScanLocator::RemoveAndCheck(const int* reference, const int* observed, int referenceCount,
                                      int observedCount, int observedStart, bool referenceFirstLight,
                                      bool observedFirstLight)
{
    referenceCount = std::min(referenceCount, 16);
    observedCount = std::min(observedCount, 16);
    if (referenceCount < 3 || observedCount < 3)
        return 0.0f;
    int ring[16];
    for (int i = 0; i < observedCount; ++i)
        ring[i] = observed[(observedStart + i) % observedCount];
    Runs ref, obs;
    const bool a = RemoveThinDark(reference, referenceCount, referenceFirstLight, ref);
    const bool b = RemoveThinDark(ring, observedCount, observedFirstLight, obs);
    // Cleaning changed nothing, so there is no noise to explain a difference and the result is 0.
    if (!a && !b)
        return 0.0f;
    if (ref.count == obs.count && ref.colour[0] == obs.colour[0])
        return CheckIsInterest(ref.length, obs.length, 0, true, ref.count);
    const Runs& shorter = ref.count <= obs.count ? ref : obs;
    const Runs& longer = ref.count <= obs.count ? obs : ref;
    float value = 0.0f;
    // With unequal counts or first colours, the shorter pattern is moved along the longer one,
    // only to offsets where the colours match. The first offset above kAgree ends the search.
    for (int off = 0; off + shorter.count <= longer.count; ++off) {
        if (longer.colour[off] != shorter.colour[0])
            continue;
        // The reference goes first in both cases, because CheckIsInterest scales its first
        // argument.
        value = &shorter == &ref ? CheckIsInterest(shorter.length, longer.length + off, 0, true, shorter.count)
                                 : CheckIsInterest(longer.length + off, shorter.length, 0, true, shorter.count);
        if (value > kAgree)
            break;
    }
    return value;
}

// Confirms a place by looking for its sixteen segments again on rows below and then above, up to
// three each way. Every row found sets the span searched on the next, so a slanted code can be
// followed. The area receives its corners only on success, which takes three matching rows in
// total.
bool FastScanLocator::IsCodeArea(VTMatrix* scanImage, VTMatrix* binary, const Segments& segments, int centre,
                                 VTRef<KJQ_CodeArea>& area)
{
    const int n = static_cast<int>(segments.size());
    if (centre - 8 < 0 || centre + 7 >= n || !area)
        return false;
    int ref[16];
    int widestPos = 0;
    for (int k = 0; k < 16; ++k) {
        ref[k] = At(segments, centre - 8 + k);
        if (ref[k] > ref[widestPos])
            widestPos = k;
    }
    const float widestLen = static_cast<float>(ref[widestPos]);
    // Runs alternate in colour and centre lies eight after the first of the sixteen, so this is
    // also the colour of that first segment.
    const int refColour = segments[static_cast<size_t>(centre)].color;
    const int y0 = segments.front().startPixel.y;
    const Segment& first = segments[static_cast<size_t>(centre - 8)];
    const Segment& last = segments[static_cast<size_t>(centre + 7)];
    const int xl = first.startPixel.x;
    const int xr = last.endPixel.x;
    // The mean width of the sixteen elements serves both as the row step and as the side margin:
    // 320 pixels give 20.
    const int f = std::max(1, (xr - xl + 1) / 16);
    const int rows = scanImage->rows();
    const int width = scanImage->cols();
    const int g = Grid(rows);
    // All four corners start on the first row; rows below move corners 2 and 3, rows above move 0
    // and 1.
    VTPoint_<int> quad[4] = {{first.endPixel.x, y0}, {last.startPixel.x, y0}, {last.startPixel.x, y0},
                             {first.endPixel.x, y0}};
    int successes = 0;
    for (int dir = 0; dir < 2; ++dir) {
        const bool down = dir == 0;
        // The second direction starts again from the first row's span, not from where the first
        // direction ended.
        int spanL = std::max(0, xl - f), spanR = std::min(width, xr + f);
        int y = y0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            y = GetStandardRow(down ? y + f : y - f, g, !down);
            if (y < 0 || y >= rows)
                break;
            BinaryLine(scanImage, binary, y, spanL, spanR, 0, {});
            const Segments line = getSegments(binary, y, spanL, spanR, {});
            const int m = static_cast<int>(line.size());
            bool ok = false;
            // Fewer than sixteen runs cannot match one to one, so the whole line is compared after
            // cleaning, from its first run of the right colour. A match moves the span but leaves
            // the corners alone.
            if (m < 16) {
                const int skip = m > 0 && line[0].color != refColour ? 1 : 0;
                int obs[16];
                const int count = m - skip;
                for (int k = 0; k < count; ++k)
                    obs[k] = At(line, skip + k);
                if (count >= 3 &&
                    RemoveAndCheck(ref, obs, 16, count, 0, refColour == kLight,
                                   line[static_cast<size_t>(skip)].color == kLight) > kAgree) {
                    ok = true;
                    spanL = std::max(0, line[static_cast<size_t>(skip)].startPixel.x);
                    spanR = std::min(width, line.back().endPixel.x);
                }
            } else {
                float best = 0.0f;
                int bestAt = -1;
                int obs[16];
                for (int w = 0; w + 16 <= m; ++w) {
                    if (line[static_cast<size_t>(w)].color != refColour)
                        continue;
                    if (down) {
                        // On the way down this cheap comparison drops windows before the full one:
                        // with a widest run of 20, widths from 13 to 27 go on.
                        const float r = static_cast<float>(At(line, w + widestPos)) / widestLen;
                        if (r <= 0.6f || r >= 1.4f)
                            continue;
                    }
                    for (int k = 0; k < 16; ++k)
                        obs[k] = At(line, w + k);
                    const float v = CheckIsInterest(ref, obs, 0, false, 16);
                    if (v > best) {
                        best = v;
                        bestAt = w;
                    }
                }
                const bool byPattern = best > kAgree;
                // Only when no window matches strictly is each one tried again with thin dark runs
                // removed.
                if (!byPattern) {
                    best = 0.0f;
                    bestAt = -1;
                    for (int w = 0; w + 16 <= m; ++w) {
                        if (line[static_cast<size_t>(w)].color != refColour)
                            continue;
                        for (int k = 0; k < 16; ++k)
                            obs[k] = At(line, w + k);
                        const bool light = refColour == kLight;
                        const float v = RemoveAndCheck(ref, obs, 16, 16, 0, light, light);
                        if (v > best) {
                            best = v;
                            bestAt = w;
                        }
                    }
                }
                if (best > kAgree && bestAt >= 0) {
                    ok = true;
                    const Segment& a = line[static_cast<size_t>(bestAt)];
                    const Segment& b = line[static_cast<size_t>(bestAt + 15)];
                    // The margin lets the pattern shift sideways by about one element on the next
                    // row.
                    spanL = std::max(0, a.startPixel.x - f);
                    spanR = std::min(width, b.endPixel.x + f);
                    // Corners follow strict matches only; a match after cleaning counts as a
                    // success but does not move them.
                    if (byPattern && down) {
                        quad[2] = VTPoint_<int>(b.startPixel.x, y);
                        quad[3] = VTPoint_<int>(a.endPixel.x, y);
                    } else if (byPattern) {
                        quad[0] = VTPoint_<int>(a.endPixel.x, y);
                        quad[1] = VTPoint_<int>(b.startPixel.x, y);
                    }
                }
            }
            // The first row without a match ends this direction, so matched rows always adjoin the
            // starting row.
            if (!ok)
                break;
            ++successes;
        }
    }
    // Equal heights mean that no strict match moved a corner off the first row, which would leave
    // an area without height.
    if (successes < 3 || quad[0].y == quad[3].y)
        return false;
    area->SetVertices(quad);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
