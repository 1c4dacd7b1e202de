#include "falvex/VTSpatialIndexOfColors.h"

#include <algorithm>
#include <cstdlib>

#include "falvex/VTStatisticalIndicator.h"
#include "ostrune/VTLog.h"

namespace veltrosan {

namespace {

const uint8_t Stats_IndexBlockMask[8] = {1, 2, 4, 8, 16, 32, 64, 128};

int CircularDistance(int d)
{
    d = std::abs(d) % 256;
    return std::min(d, 256 - d);
}

int Penalty(int d)
{
    return std::max(d, 4) - 4;
}

}  // namespace

VTSpatialIndexOfColors::VTSpatialIndexOfColors(const VTMatrix* image, const ColorStatisticSettings& settings)
    : m_image(image)
{
    m_mode = settings.mode;
    m_singlePeakMatching = settings.acceptSinglePeak;
    m_rejectTwoPeaks = settings.findAccurateBoundary;
    m_singleChannel = image && image->channels() == 1;
    if (m_mode == 2 && m_singleChannel)
        m_mode = 1;
    if (!image || image->empty()) {
        invalid = true;
        return;
    }
    InitSpatialIndex(image->rows(), image->cols(), SIDT_COLORS,
                     static_cast<Spatial_Index_BlockSize>(settings.blockSizeExponent));
    if (invalid)
        return;
    const int levels = std::min(GetLevelCount(), 12);
    m_levelSizes[0] = blockSize;
    for (int l = 1; l < levels; ++l)
        m_levelSizes[l] = m_levelSizes[l - 1] * 4;
    for (int l = 0; l < levels; ++l) {
        const double side = static_cast<double>(blockSize) * (1 << l);
        m_quarterAreas[l] = static_cast<int>(side * side * 0.25);
        m_tenthAreas[l] = static_cast<int>(side * side * 0.1);
    }
    m_colours = settings.colours;
    m_colourCount = m_colours.empty() ? 1 : std::min<int>(8, static_cast<int>(m_colours.size()));
    m_histLength = m_mode == 0 ? 2 : (m_mode == 2 ? 1536 : 512);
    m_grid.Allocate(levelTable->data(), GetLevelCount());
    if (m_mode >= 0 && m_mode <= 3)
        InsertStatisticsToSpatialIndex(settings.maxThreads);
}

void VTSpatialIndexOfColors::InsertStatisticsToSpatialIndex(int maxThreads)
{
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "InsertStatisticsToSpatialIndex maxThreads %d", maxThreads);
    // Each level's histograms are sums of its children's (the smoothing is
    // linear too), so only two levels are held at a time.
    const size_t len = static_cast<size_t>(m_histLength);
    std::vector<int> below, current;
    const int levels = std::min(GetLevelCount(), 12);
    for (int l = 0; l < levels; ++l) {
        const int rows = GetLevelRowsByLevel(l), cols = GetLevelColsByLevel(l);
        current.assign(static_cast<size_t>(rows) * cols * len, 0);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                int* h = current.data() + (static_cast<size_t>(r) * cols + c) * len;
                if (l == 0) {
                    StatisticPixelDistribution(h, r, c, blockSize);
                } else {
                    const int belowRows = GetLevelRowsByLevel(l - 1), belowCols = GetLevelColsByLevel(l - 1);
                    for (int dr = 0; dr < 2; ++dr)
                        for (int dc = 0; dc < 2; ++dc) {
                            const int cr = 2 * r + dr, cc = 2 * c + dc;
                            if (cr >= belowRows || cc >= belowCols)
                                continue;
                            const int* child = below.data() + (static_cast<size_t>(cr) * belowCols + cc) * len;
                            for (size_t k = 0; k < len; ++k)
                                h[k] += child[k];
                        }
                }
                setIndexBlockParameter(l, r, c, h);
            }
        below.swap(current);
    }
}

void VTSpatialIndexOfColors::StatisticPixelDistribution(int* h, int row, int col, int size) const
{
    const cv::Mat& m = m_image->GetMat();
    const int x0 = col * size, y0 = row * size;
    const int y1 = std::min(y0 + size, m.rows);
    const int width = x0 + size > m.cols ? m.cols - x0 : size;
    const int channels = m.channels();
    for (int y = y0; y < y1; ++y) {
        const uint8_t* p = m.ptr<uint8_t>(y) + static_cast<size_t>(x0) * channels;
        for (int x = 0; x < width; ++x, p += channels) {
            switch (m_mode) {
            case 0: ++h[p[0] == 0 ? 0 : 1]; break;
            case 1: ++h[p[0]]; break;
            case 2:
                ++h[p[0]];
                ++h[512 + p[1]];
                ++h[1024 + p[2]];
                break;
            case 3: {
                if (channels < 3)
                    break;
                const float B = p[0] / 255.0f, G = p[1] / 255.0f, R = p[2] / 255.0f;
                const float V = std::max(R, std::max(G, B));
                const float delta = V - std::min(R, std::min(G, B));
                float S = 0, H = 0;
                if (delta >= 0.00001f) {
                    S = delta / V;
                    if (V == R)
                        H = 60 * (G - B) / delta;
                    else if (V == G)
                        H = 60 * (B - R) / delta + 120;
                    else
                        H = 60 * (R - G) / delta + 240;
                    if (H < 0)
                        H += 360;
                }
                if (static_cast<int>(V * 255 + 0.5f) > 50 && static_cast<int>(S * 255 + 0.5f) > 70)
                    ++h[std::min(255, static_cast<int>(H * 255 / 360 + 0.5f))];
                break;
            }
            default: break;
            }
        }
    }
    if (m_mode == 1)
        PixelDistributionEnhanceInGray(h, 5);
    else if (m_mode == 2)
        PixelDistributionEnhancedInRGB(h, 5);
    else if (m_mode == 3)
        PixelDistributionEnhancedInHue(h, 5);
}

int8_t VTSpatialIndexOfColors::setIndexBlockParameter(int l, int r, int c, int* h)
{
    ColorsInfoForSpatialIndex& rec = m_grid.Root()[l][r][c];
    if (m_mode == 0) {
        const int zeros = h[0], others = h[1];
        int ratio = zeros + others > 0 ? others * 100 / (zeros + others) : 0;
        if (ratio > 95)
            ratio = 0;
        const int score = static_cast<int>(ratio * 1.42);
        rec.scores[0] = static_cast<int8_t>(score > 79 ? l + 80 : score);
        if (score > 54)
            rec.matchBits |= Stats_IndexBlockMask[0];
        return rec.scores[0];
    }
    if (m_mode == 1 || m_mode == 2) {
        const int size = m_levelSizes[l];
        int s;
        if (m_mode == 2) {
            char best = 0;
            s = VTStatisticalIndicator::CalcGatheringScoreByRGBPixelValueDistribution(h, best, size, rec.mainValues);
        } else {
            std::vector<int> peaks;
            s = VTStatisticalIndicator::CalcGatheringScoreByGrayPixelValueDistribution(h + 256, &peaks, 3, size,
                                                                                      rec.mainValues);
            rec.mainValues[2] = static_cast<int8_t>(s) > 0 && !peaks.empty() ? static_cast<uint8_t>(peaks[0]) : 255;
        }
        for (int k = 0; k < m_colourCount; ++k) {
            bool match = m_colours.empty();
            if (!match && m_colours[static_cast<size_t>(k)].size() >= 3) {
                const auto& spec = m_colours[static_cast<size_t>(k)];
                match = std::abs(rec.mainValues[2] - spec[0]) <= spec[2] && std::abs(rec.mainValues[3] - spec[1]) <= spec[2];
            }
            if (!match) {
                rec.scores[k] = 0;
                continue;
            }
            rec.scores[k] = static_cast<int8_t>(s);
            if (s > 69)
                rec.matchBits |= Stats_IndexBlockMask[k];
            if (s >= 90)
                rec.scores[k] = static_cast<int8_t>(l + 90);
        }
        return static_cast<int8_t>(s);
    }
    if (m_mode == 3) {
        int total = 0;
        for (int j = 0; j < 256; ++j)
            total += h[j];
        if (total < m_tenthAreas[l])
            return 0;
        int p1 = -1, p2 = -1;
        const int score = VTStatisticalIndicator::CalcGatheringScoreByHueDistribution(h + 256, p1, p2, m_levelSizes[l]);
        const int p = p2 != -1 && p1 >= 0 && h[256 + p2] > h[256 + p1] ? p2 : p1;
        if (p >= 0) {
            int best = 0, bestHue = -1;
            for (int j = p - 10; j <= p + 10; ++j) {
                const int idx = ((j % 256) + 256) % 256;
                if (h[idx] > best) {
                    best = h[idx];
                    bestHue = idx;
                }
            }
            if (bestHue >= 0)
                rec.dominantHue = static_cast<uint8_t>(bestHue);
        }
        for (int k = 0; k < m_colourCount && k < static_cast<int>(m_colours.size()); ++k) {
            int m = CalcColorBlockScoreBySpecifyColorMatch(score, p1, p2, m_colours[static_cast<size_t>(k)],
                                                           total >= m_quarterAreas[l]);
            if (m > 69)
                rec.matchBits |= Stats_IndexBlockMask[k];
            if (m > 89)
                m = l + 90;
            rec.scores[k] = static_cast<int8_t>(m);
        }
        return static_cast<int8_t>(score);
    }
    return 0;
}

int VTSpatialIndexOfColors::CalcColorBlockScoreBySpecifyColorMatch(int score, int p1, int p2,
                                                                   const std::vector<int>& spec, bool wide) const
{
    if (spec.size() < 3 || spec[2] <= 0)
        return 0;
    const int h1 = spec[0], h2 = spec[1], tol = spec[2];
    float x;
    if (p2 == -1) {
        if (!m_singlePeakMatching || p1 < 0)
            return 0;
        const int d1 = h1 >= 0 ? std::abs(h1 - p1) : 9999;
        const int d2 = h2 >= 0 ? std::abs(h2 - p1) : 9999;
        const int d = d2 < d1 && wide ? d2 : d1;
        if (d == 9999)
            return 0;
        x = static_cast<float>(tol - Penalty(CircularDistance(d))) / static_cast<float>(tol);
    } else {
        const int lo = std::min(h1, h2), hi = std::max(h1, h2);
        if (lo < 0) {
            const int d = std::min(std::abs(p1 - hi), std::abs(p2 - hi));
            x = static_cast<float>(tol - Penalty(CircularDistance(d))) / static_cast<float>(tol);
            if (p1 >= 0 && p2 >= 0 && m_rejectTwoPeaks)
                return 0;
        } else {
            const int a = std::max(CircularDistance(lo - p1), 4), b = std::max(CircularDistance(hi - p2), 4);
            x = static_cast<float>(tol - (std::max(a, b) - 4)) / static_cast<float>(tol);
        }
    }
    if (x <= 0)
        return 0;
    return static_cast<int>(x * static_cast<float>(static_cast<int8_t>(score)) + 0.5f);
}

bool VTSpatialIndexOfColors::GetRegionOfInterest(int* bounds, int level)
{
    if (invalid || !bounds)
        return false;
    auto*** grid = m_grid.Root();
    for (int l = std::min(level, GetLevelCount() - 1); l >= 0; --l)
        for (int r = 0; r < GetLevelRowsByLevel(l); ++r)
            for (int c = 0; c < GetLevelColsByLevel(l); ++c) {
                if (!isBlockAvailable(l, r, c, grid, true) || (grid[l][r][c].flags & 0x10) == 0)
                    continue;
                bounds[0] = bounds[1] = r;
                bounds[2] = bounds[3] = c;
                bounds[4] = l;
                std::deque<int> queue{l, r, c};
                while (!queue.empty())
                    Spreading(queue, bounds, grid, 1);
                const int s = bounds[4];
                if (s > 0) {
                    const int rows0 = GetLevelRowsByLevel(0), cols0 = GetLevelColsByLevel(0);
                    bounds[0] = std::min(bounds[0] << s, rows0 - 1);
                    bounds[1] = std::min(((bounds[1] + 1) << s) - 1, rows0 - 1);
                    bounds[2] = std::min(bounds[2] << s, cols0 - 1);
                    bounds[3] = std::min(((bounds[3] + 1) << s) - 1, cols0 - 1);
                    bounds[4] = 0;
                }
                return true;
            }
    return false;
}

void VTSpatialIndexOfColors::PixelDistributionEnhanceInGray(int* h, int radius)
{
    for (int j = 0; j < 256; ++j) {
        int sum = 0;
        for (int k = j - radius; k <= j + radius; ++k)
            sum += h[k < 0 ? -k : (k > 255 ? 510 - k : k)];
        h[256 + j] = sum;
    }
}

void VTSpatialIndexOfColors::PixelDistributionEnhancedInHue(int* h, int radius)
{
    for (int j = 0; j < 256; ++j) {
        int sum = 0;
        for (int k = j - radius; k <= j + radius; ++k)
            sum += h[((k % 256) + 256) % 256];
        h[256 + j] = sum;
    }
}

void VTSpatialIndexOfColors::PixelDistributionEnhancedInRGB(int* h, int radius)
{
    for (int c = 0; c < 3; ++c)
        PixelDistributionEnhanceInGray(h + 512 * c, radius);
}

}  // namespace veltrosan
