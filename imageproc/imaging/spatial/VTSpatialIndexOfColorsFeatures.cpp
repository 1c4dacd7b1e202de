/*
 * Scores blocks for texture and splits histograms into value clusters. CalcScoreForGridFeature
 * samples six lines per level 0 block, turns each into a gradient profile and rates how regularly
 * its troughs repeat; high scores set the flag that GetRegionOfInterest looks for.
 * CalcGradientScore computes an edge image and rates each block by its number of strong edges, and
 * the same edge image feeds the recursive block histogram. Colour clustering works on a histogram
 * alone and touches no block. Pixel reads here use the first channel only.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "falvex/VTSpatialIndexOfColors.h"

namespace veltrosan {

// Rates a gradient profile for evenly spaced dark and light stripes. Entries 0 to n - 1 of g are
// gradients and g[n] is the brightness of the line, as getGradientOfSegment leaves them, so g
// needs n + 1 entries. The result is at most 100.
int CalcScoreForCurrentBlockOfBeingScreen(const int* g, int n)
{
    const int q = n >> 2;
    if (q <= 0)
        return 0;
    std::vector<int> periods;
    std::vector<int> hist(static_cast<size_t>(q), 0);
    float total = 0.0f;
    int previous = -1;
    int lastTrough = -1;
    for (int i = 1; i < n;) {
        if (g[i] >= 0) {
            ++i;
            continue;
        }
        // Each run of negative gradients yields one trough at its lowest point. Troughs no deeper
        // than -4 are dropped as noise and do not move the previous position.
        int v = g[i], p = i;
        for (; i < n && g[i] < 0; ++i)
            if (g[i] < v) {
                v = g[i];
                p = i;
            }
        if (p == lastTrough || v >= -4)
            continue;
        lastTrough = p;
        if (previous >= 0) {
            const int period = p - previous;
            // A gap of a quarter of the line or more is not a period, but the next gap is still
            // measured from the newer trough. The limit also keeps the index inside hist.
            if (period < q) {
                periods.push_back(period);
                ++hist[static_cast<size_t>(period)];
                total += static_cast<float>(period);
            }
        }
        previous = p;
    }
    // At least six periods are needed to speak of a repetition.
    if (periods.size() <= 5)
        return 0;
    // The most frequent period; on a tie the longer one wins.
    int mode = 0;
    for (int b = 0; b < q; ++b)
        if (hist[static_cast<size_t>(b)] >= hist[static_cast<size_t>(mode)])
            mode = b;
    // lo and hi stop at the first bins holding two entries or fewer. With the mode at 8 and counts
    // of 3, 6, 1 for periods 7, 8, 9 and 1 for period 6, lo is 6 and hi is 9.
    int lo = mode;
    while (lo > 0 && hist[static_cast<size_t>(lo)] > 2)
        --lo;
    int hi = mode;
    if (mode != 0) {
        while (hi < q && hist[static_cast<size_t>(hi)] > 2)
            ++hi;
    }
    // Mends periods broken by a spurious or a missed trough. With lo 6 and hi 9, neighbours 3 and
    // 5 are joined to 8, and 17 is split into 8 and 8. The size is read anew on each pass because
    // the list shrinks and grows; appended halves are visited too.
    for (size_t k = 0; k < periods.size(); ++k) {
        const int v = periods[k];
        if (v <= lo && k + 1 < periods.size()) {
            const int sum = v + periods[k + 1];
            if (lo <= sum && sum < hi) {
                periods[k] = sum;
                periods.erase(periods.begin() + static_cast<long>(k + 1));
            }
        } else if (v >= hi && lo <= v / 2 && v / 2 < hi) {
            periods[k] = v / 2;
            periods.push_back(v / 2);
        }
    }
    double squares = 0.0;
    int m = 0;
    // Spread is measured around the mode rather than the mean, and periods longer than the mode by
    // its square or more are left out as outliers.
    for (int v : periods)
        if (v - mode < mode * mode) {
            squares += static_cast<double>(v - mode) * (v - mode);
            ++m;
        }
    const double sd = m > 0 ? std::sqrt(squares / m) : 0.0;
    // Four factors are multiplied, each capped. A mean brightness of 128 or more gives 1, and
    // periods covering 85 percent of the line give 1. A deviation of 2 gives 120 / 2.1, about 57,
    // and a band of 2 bins around mode 8 gives 1.2 - 0.2 = 1, so the score is 57.
    const float brightness = std::min(1.0f, static_cast<float>(g[n]) * 0.0078125f);
    const double coverage = std::min(1.0, static_cast<double>(total) / n + 0.15);
    const double regularity = std::min(100.0, 120.0 / (sd + 0.1));
    const float width = std::min(1.0f, 1.2f - static_cast<float>(hi - lo - 1) / static_cast<float>(std::max(mode, 10)));
    return static_cast<int>(static_cast<double>(brightness) * coverage * regularity * static_cast<double>(width));
}

void sumPixelDistribution(int* a, const int* b)
{
    // Runs to 256 inclusive: the entry after the 256 bins carries the edge score and is summed as
    // well.
    for (int i = 0; i <= 256; ++i)
        a[i] += b[i];
}

// Window sum with the end bins repeated, weighted by 250 / (j + 50) so that dark values count
// more: bin 0 is multiplied by 5 and bin 200 by 1. The product is formed in 64 bits before the
// division.
void processColorDistribution(const int* hist, int* out, int n, int radius)
{
    for (int j = 0; j < n; ++j) {
        long long sum = 0;
        for (int k = j - radius; k <= j + radius; ++k)
            sum += hist[std::min(n - 1, std::max(0, k))];
        out[j] = static_cast<int>(sum * 250 / (j + 50));
    }
}

// Sorts clusters by entry 3, the pixel share that colorClassify fills in, largest first.
bool colorClusterComperator(const std::vector<int>& a, const std::vector<int>& b)
{
    return a[3] > b[3];
}

// Writes the smoothed gradient along a horizontal or vertical line to g and the line's brightness
// to g[n]. As n may equal blockSize, g needs blockSize + 1 entries.
void VTSpatialIndexOfColors::getGradientOfSegment(const VTPoint_<int>& start, const VTPoint_<int>& end, int* g,
                                                  Sample_Direction dir) const
{
    std::fill(g, g + blockSize, 0);
    const int n = dir == SD_ALONG_X ? end.x - start.x : end.y - start.y;
    // Short lines leave a zero profile, which scores 0. Since a block yields at most blockSize - 1
    // steps, blocks of 16 pixels or fewer get no grid score from their lines.
    if (n <= 16 || n > blockSize)
        return;
    std::fill(g, g + n, 0);
    // The kernels take the difference between a pixel and its next neighbour along the line,
    // weighted 1, 2, 1 across it. A step from 100 to 140 sums to 160 and becomes 40 after the
    // shift by 2.
    static const int kx[3][3] = {{0, -1, 1}, {0, -2, 2}, {0, -1, 1}};
    static const int ky[3][3] = {{0, 0, 0}, {-1, -2, -1}, {1, 2, 1}};
    const auto& K = dir == SD_ALONG_X ? kx : ky;
    const cv::Mat& m = m_image->GetMat();
    const int channels = m.channels();
    // Neighbours beyond the image border read the border pixel.
    auto pixel = [&](int x, int y) {
        x = std::min(std::max(x, 0), m.cols - 1);
        y = std::min(std::max(y, 0), m.rows - 1);
        return static_cast<int>(m.ptr<uint8_t>(y)[static_cast<size_t>(x) * channels]);
    };
    long long intensity = 0;
    for (int i = 1; i < n; ++i) {
        const int x = dir == SD_ALONG_X ? start.x + i : start.x;
        const int y = dir == SD_ALONG_X ? start.y : start.y + i;
        int sum = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                sum += K[r][c] * pixel(x + c - 1, y + r - 1);
        g[i] = sum >> 2;
        intensity += pixel(x, y);
    }
    // Works in place, so g[d - 1] is already smoothed when g[d] is computed.
    for (int d = 2; d <= n - 2; ++d)
        g[d] = (g[d - 1] + 2 * g[d] + g[d + 1]) >> 2;
    g[n] = static_cast<int>(intensity / (n + 1));
}

void VTSpatialIndexOfColors::CalcScoreForGridFeature()
{
    if (invalid || !m_image)
        return;
    std::vector<int> profile(static_cast<size_t>(blockSize) + 1, 0);
    auto*** grid = GetGrid();  // none in the luminance mode
    if (!grid)
        return;
    const int rows = m_image->rows(), cols = m_image->cols();
    for (int r = 0; r < GetLevelRowsByLevel(0); ++r)
        for (int c = 0; c < GetLevelColsByLevel(0); ++c) {
            const int x0 = c * blockSize, y0 = r * blockSize;
            const int h = std::min(blockSize, rows - y0), w = std::min(blockSize, cols - x0);
            ColorsInfoForSpatialIndex& rec = grid[0][r][c];
            // Even passes run along rows and odd ones along columns, at one, two and three
            // quarters of the block. Blocks cut by the image border use their clipped height and
            // width.
            for (int i = 0; i < 6; ++i) {
                const int o = i / 2 + 1;
                int n;
                if (i % 2 == 0) {
                    const int y = y0 + o * (h >> 2);
                    getGradientOfSegment(VTPoint_<int>(x0, y), VTPoint_<int>(x0 + w - 1, y), profile.data(), SD_ALONG_X);
                    n = w - 1;
                } else {
                    const int x = x0 + o * (w >> 2);
                    getGradientOfSegment(VTPoint_<int>(x, y0), VTPoint_<int>(x, y0 + h - 1), profile.data(), SD_ALONG_Y);
                    n = h - 1;
                }
                const int s = CalcScoreForCurrentBlockOfBeingScreen(profile.data(), n);
                if (rec.scores[0] <= s)
                    rec.scores[0] = static_cast<int8_t>(s);
                // scores[0] is also written by setIndexBlockParameter, so a block that already
                // holds more than 79 gets the flag after its first line. The remaining lines are
                // skipped once the limit is passed.
                if (rec.scores[0] > 79) {
                    rec.flags |= 0x10;
                    break;
                }
            }
        }
}

void VTSpatialIndexOfColors::CalcScoreForHighGradientFeature()
{
    if (invalid || !m_image)
        return;
    // The edge image is dropped here; what remains of the call is scores[3] in the level 0
    // records.
    VTMatrix gradient;
    CalcGradientScore(gradient);
}

void VTSpatialIndexOfColors::CalcGradientScore(VTMatrix& G)
{
    if (invalid || !m_image)
        return;
    const cv::Mat& m = m_image->GetMat();
    const int channels = m.channels();
    cv::Mat out(m.rows, m.cols, CV_8UC1, cv::Scalar(0));
    // The outermost pixels have no full neighbourhood and stay 0, which avoids reads outside the
    // image.
    for (int y = 1; y + 1 < m.rows; ++y)
        for (int x = 1; x + 1 < m.cols; ++x) {
            auto p = [&](int dx, int dy) {
                return static_cast<int>(m.ptr<uint8_t>(y + dy)[static_cast<size_t>(x + dx) * channels]);
            };
            const int sx = -p(-1, -1) + p(1, -1) - 2 * p(-1, 0) + 2 * p(1, 0) - p(-1, 1) + p(1, 1);
            const int sy = -p(-1, -1) - 2 * p(0, -1) - p(1, -1) + p(-1, 1) + 2 * p(0, 1) + p(1, 1);
            out.at<uint8_t>(y, x) = static_cast<uint8_t>(std::min(255, (std::abs(sx) + std::abs(sy)) >> 1));
        }
    // The matrix shares its pixels with out, and G is filled even when there is no grid to score.
    G.GetMat() = out;
    G.UpdateMatInfo();
    auto*** grid = GetGrid();  // none in the luminance mode
    if (!grid)
        return;
    for (int r = 0; r < GetLevelRowsByLevel(0); ++r)
        for (int c = 0; c < GetLevelColsByLevel(0); ++c) {
            const int x0 = c * blockSize, y0 = r * blockSize;
            const int h = std::min(blockSize, m.rows - y0), w = std::min(blockSize, m.cols - x0);
            int count = 0;
            for (int y = y0; y < y0 + h; ++y)
                for (int x = x0; x < x0 + w; ++x)
                    count += out.at<uint8_t>(y, x) > 149 ? 1 : 0;
            // The number of strong edge pixels is related to height plus width, as edges grow with
            // length and not area. In a block of 64 by 64, 128 of them give 50 and 256 or more
            // give 100.
            grid[0][r][c].scores[3] = static_cast<int8_t>(std::min(100, count * 50 / (h + w)));
        }
}

// Fills hist with 256 value counts and, in entry 256, an edge score, so it must hold 257 entries.
// A false return leaves hist untouched, which lets the recursion pass over children outside the
// level. Above level 0 entry 256 is the sum over the children and can exceed 100.
bool VTSpatialIndexOfColors::CalcScoreOfHighGradientFeatureForCurrentBlock(const VTMatrix& G, int l, int r, int c,
                                                                           int* hist) const
{
    if (invalid || !m_image || l < 0 || l >= GetLevelCount() || r < 0 || c < 0 || r >= GetLevelRowsByLevel(l) ||
        c >= GetLevelColsByLevel(l) || G.empty())
        return false;
    std::fill(hist, hist + 257, 0);
    if (l == 0) {
        const cv::Mat& m = m_image->GetMat();
        const int channels = m.channels();
        const int x0 = c * blockSize, y0 = r * blockSize;
        const int y1 = std::min(y0 + blockSize, m.rows), x1 = std::min(x0 + blockSize, m.cols);
        int strong = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                ++hist[m.ptr<uint8_t>(y)[static_cast<size_t>(x) * channels]];
                strong += G.GetMat().at<uint8_t>(y, x) > 99 ? 1 : 0;
            }
        // With blockExp 6, 200 strong pixels give 3200 >> 6 = 50, and 400 reach the cap of 100.
        hist[256] = std::min(100, (strong * 16) >> blockExp);
        return true;
    }
    std::vector<int> child(257);
    const int order[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto& o : order)
        if (CalcScoreOfHighGradientFeatureForCurrentBlock(G, l - 1, 2 * r + o[0], 2 * c + o[1], child.data()))
            sumPixelDistribution(hist, child.data());
    return true;
}

// Splits a 256-bin histogram at its valleys into clusters of start, end, peak position and share
// in percent. A single pass tracks the current peak P, the lowest value V since then and the
// highest value D after that low. An empty histogram gives no clusters.
void VTSpatialIndexOfColors::colorClassify(const int* h, std::vector<std::vector<int>>& clusters)
{
    clusters.clear();
    std::vector<int> s(256, 0);
    processColorDistribution(h, s.data(), 256, 5);
    std::vector<int> current{0, 0, 0, 0};
    int P = 0, peakPos = 0, V = INT_MAX, valleyPos = 0, D = 0, T = 50;
    long long grand = 0;
    long long count = 0;
    for (int i = 0; i < 256; ++i) {
        count += h[i];
        grand += h[i];
        const int v = s[static_cast<size_t>(i)];
        // A new maximum restarts the search for a valley, and the huge V prevents a split until a
        // lower value has been seen.
        if (v > P) {
            P = v;
            peakPos = i;
            V = INT_MAX;
            D = 0;
            continue;
        }
        if (v < V) {
            V = v;
            valleyPos = i;
            D = v;
        } else if (v > D) {
            D = v;
            T = std::max(100, std::min(v, P) >> 2);
        }
        // The valley must lie at least T below the peak, and the rise after it must reach half of
        // T. With a peak of 1000 and a valley of 200, T is 100: a rise to 240 is not enough, since
        // 240 - 50 < 200, but 250 splits.
        if (P > 100 && P - T >= V && D - (T >> 1) >= V) {
            current[1] = valleyPos;
            current[2] = peakPos;
            current[3] = static_cast<int>(count);
            clusters.push_back(current);
            current = {valleyPos, 0, 0, 0};
            count = 0;
            P = D;
            V = INT_MAX;
        }
    }
    if (P > 100) {
        current[1] = 255;
        current[2] = peakPos;
        current[3] = static_cast<int>(count);
        clusters.push_back(current);
    }
    // Counts become percentages only now, because the total is not known until the scan is over.
    for (auto& cl : clusters)
        cl[3] = grand > 0 ? static_cast<int>(cl[3] * 100LL / grand) : 0;
    // A lone cluster would span 0 to 255, so it is narrowed to the outermost bins that reach a
    // sixteenth of the peak. If no bin on one side does, that end keeps its value.
    if (clusters.size() == 1) {
        auto& cl = clusters[0];
        const int t = s[static_cast<size_t>(cl[2])] >> 4;
        for (int j = 0; j < cl[2]; ++j)
            if (s[static_cast<size_t>(j)] >= t) {
                cl[0] = j;
                break;
            }
        for (int j = 255; j > cl[2]; --j)
            if (s[static_cast<size_t>(j)] >= t) {
                cl[1] = j;
                break;
            }
    }
}

}  // namespace veltrosan
