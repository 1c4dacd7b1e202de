/*
 * Scores the blocks of an image pyramid by how their pixel values are distributed. The constructor
 * sizes the levels and starts the count: level 0 blocks are read from the pixels, and coarser
 * blocks are sums of their children. Each histogram then passes through setIndexBlockParameter,
 * which writes scores and match bits to the block's record. In modes 1 to 3 a histogram holds 256
 * raw bins followed by 256 smoothed ones, per channel. The luminance mode fills no records and
 * keeps a step image and the top histogram instead. GetRegionOfInterest works on the flags in the
 * records.
 */
#include "falvex/VTSpatialIndexOfColors.h"

#include <algorithm>
#include <cstdlib>

#include "falvex/KJQBarcodeRegionStatisticConst.h"
#include "falvex/VTStatisticalIndicator.h"
#include "ostrune/VTLog.h"

namespace veltrosan {

namespace {

// Distance on a ring of 256 values, where 255 and 0 are neighbours: a difference of 250 either way
// gives 6.
int CircularDistance(int d)
{
    d = std::abs(d) % 256;
    return std::min(d, 256 - d);
}

// The first four units of distance are free, so 3 costs 0 and 7 costs 3.
int Penalty(int d)
{
    return std::max(d, 4) - 4;
}

constexpr int kLuminanceSteps = 23;

// 22 / 255 in single precision; the half is added in double precision.
int LuminanceStep(int value)
{
    return static_cast<int>(static_cast<double>(static_cast<float>(value) * 0.08627451f) + 0.5);
}

}  // namespace

VTSpatialIndexOfColors::VTSpatialIndexOfColors(const VTMatrix* image, const PixelStatisticModeParameter& param)
    : m_image(image)
{
    m_mode = param.mode;
    m_singlePeakMatching = param.acceptSinglePeak;
    m_rejectTwoPeaks = param.findAccurateBoundary;
    m_singleChannel = image && image->channels() == 1;
    // Mode 2 reads three channels per pixel, so a single-channel image falls back to the grey
    // mode.
    if (m_mode == 2 && m_singleChannel)
        m_mode = 1;
    if (!image || image->empty()) {
        invalid = true;
        return;
    }
    const bool luminance = m_mode == PixelStatisticModeParameter::kLuminance;
    InitSpatialIndex(image->rows(), image->cols(), luminance ? SIDT_COLOR_CLUSTERS : SIDT_COLORS,
                     static_cast<Spatial_Index_BlockSize>(param.blockSizeExponent));
    if (invalid)
        return;
    if (luminance)
        m_clusterGrid.Allocate(levelTable->data(), GetLevelCount());
    else
        m_grid.Allocate(levelTable->data(), GetLevelCount());
    // The per-level arrays are filled for at most 12 levels, and InsertStatisticsToSpatialIndex
    // applies the same limit, so the two have to change together.
    const int levels = std::min(GetLevelCount(), 12);
    m_levelSizes[0] = blockSize;
    // Grows fourfold per level, as the pixel count of a block does, but starts from the side
    // length: a blockSize of 16 gives 16, 64, 256.
    for (int l = 1; l < levels; ++l)
        m_levelSizes[l] = m_levelSizes[l - 1] * 4;
    for (int l = 0; l < levels; ++l) {
        // These are pixel counts for a full block. With blockSize 16, level 1 has a side of 32 and
        // 1024 pixels, so the quarter is 256, the tenth 102 and six tenths 614. Blocks clipped by
        // the image border are held to the same figures.
        const double side = static_cast<double>(blockSize) * (1 << l);
        if (m_mode == 3) {
            m_quarterAreas[l] = static_cast<int>(side * side * 0.25);
            m_tenthAreas[l] = static_cast<int>(side * side * 0.1);
        } else if (luminance) {
            m_sixTenthAreas[l] = static_cast<int>(side * side * 0.6);
        }
    }
    if (luminance)
        m_luminanceImage = VTRef<VTMatrix>(new VTMatrix(image->rows(), image->cols(), CV_8UC1, 255, true));
    m_colours = param.colours;
    // With no colours given, one score slot is still used, and setIndexBlockParameter then treats
    // each block as matching in modes 1 and 2. More than eight colours are cut off.
    m_colourCount = m_colours.empty() ? 1 : std::min<int>(8, static_cast<int>(m_colours.size()));
    // Mode 0 needs just a zero and a non-zero counter. Mode 2 holds three stretches of 512 bins,
    // one per channel, and the default is a single stretch of 512.
    switch (m_mode) {
    case 0: m_histLength = 2; break;
    case 2: m_histLength = 1536; break;
    case 6: m_histLength = kLuminanceSteps; break;
    default: m_histLength = 512; break;
    }
    if ((m_mode >= 0 && m_mode <= 3) || luminance)
        InsertStatisticsToSpatialIndex(param.maxThreads);
}

VTSpatialIndexOfColors::~VTSpatialIndexOfColors() = default;

// Fills the pyramid depth first, so that levels 0 to 2 need one scratch histogram each, whatever
// the image size. Adding children is enough for the smoothed bins too: smoothing is a plain sum
// over raw bins, so the sum of the smoothed children equals the smoothed sum.
void VTSpatialIndexOfColors::InsertStatisticsToSpatialIndex(int maxThreads)
{
    const size_t len = static_cast<size_t>(m_histLength);
    const int levels = std::min(GetLevelCount(), 12);
    if (levels <= 0)
        return;
    // The blocks are counted one after another, so one scratch set serves;
    // maxThreads is only logged.
    std::vector<std::vector<int>> scratch(3, std::vector<int>(len));
    int* first[3] = {scratch[0].data(), scratch[1].data(), scratch[2].data()};
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "InsertStatisticsToSpatialIndex maxThreads %d", maxThreads);
    const int* top = nullptr;
    std::vector<std::vector<int>> stored;
    if (levels < 4) {
        // A small image: its single top block straight from the pixels.
        const int l = levels - 1;
        for (int r = 0; r < GetLevelRowsByLevel(l); ++r)
            for (int c = 0; c < GetLevelColsByLevel(l); ++c) {
                if (l == 0)
                    setL0PixelDistribution(r, c, first[0]);
                else if (l == 1)
                    setL1PixelDistribution(r, c, first);
                else
                    setL2PixelDistribution(r, c, first);
            }
        top = first[l];
    } else {
        // Levels 0 to 2 pass through the scratch histograms; levels 3 and
        // above are sums of their children's stored histograms.
        stored.resize(static_cast<size_t>(levels));
        for (int l = 3; l < levels; ++l)
            stored[static_cast<size_t>(l)].assign(
                static_cast<size_t>(GetLevelRowsByLevel(l)) * GetLevelColsByLevel(l) * len, 0);
        auto hist = [&](int l, int r, int c) {
            return stored[static_cast<size_t>(l)].data() + (static_cast<size_t>(r) * GetLevelColsByLevel(l) + c) * len;
        };
        for (int r = 0; r < GetLevelRowsByLevel(3); ++r)
            for (int c = 0; c < GetLevelColsByLevel(3); ++c) {
                int* h = hist(3, r, c);
                const int children[4][2] = {{2 * r, 2 * c}, {2 * r, 2 * c + 1}, {2 * r + 1, 2 * c}, {2 * r + 1, 2 * c + 1}};
                for (const auto& child : children) {
                    // A child outside the level leaves first[2] cleared, so adding it changes
                    // nothing and no range check is needed here.
                    setL2PixelDistribution(child[0], child[1], first);
                    AddLowerToUpperLayer(first[2], h);
                }
                setIndexBlockParameter(3, r, c, h);
            }
        for (int l = 4; l < levels; ++l) {
            const int belowRows = GetLevelRowsByLevel(l - 1), belowCols = GetLevelColsByLevel(l - 1);
            for (int r = 0; r < GetLevelRowsByLevel(l); ++r)
                for (int c = 0; c < GetLevelColsByLevel(l); ++c) {
                    int* h = hist(l, r, c);
                    // Stored histograms have to be range checked, because an index past the last
                    // row or column would read another block's bins or run off the buffer. The
                    // child (2 * r, 2 * c) always exists since level sizes are rounded up: 5 rows
                    // below give 3 here, and r = 2 has row 4 but no row 5.
                    const bool secondRow = 2 * r + 1 < belowRows;
                    AddLowerToUpperLayer(hist(l - 1, 2 * r, 2 * c), h);
                    if (secondRow)
                        AddLowerToUpperLayer(hist(l - 1, 2 * r + 1, 2 * c), h);
                    if (2 * c + 1 < belowCols) {
                        if (secondRow)
                            AddLowerToUpperLayer(hist(l - 1, 2 * r + 1, 2 * c + 1), h);
                        AddLowerToUpperLayer(hist(l - 1, 2 * r, 2 * c + 1), h);
                    }
                    setIndexBlockParameter(l, r, c, h);
                }
        }
        top = hist(levels - 1, 0, 0);
    }
    // The top histogram lives in scratch or stored, both of which end with this method, so it has
    // to be copied out.
    if (m_mode == PixelStatisticModeParameter::kLuminance) {
        m_topDistribution = VTArrayRef<int>(kLuminanceSteps);
        std::copy(top, top + kLuminanceSteps, m_topDistribution->data());
    }
}

void VTSpatialIndexOfColors::setL0PixelDistribution(int row, int col, int* hist)
{
    // Clearing comes before the range check on purpose: the caller adds this histogram even for a
    // block outside the level, and stale counts from the previous sibling would otherwise be added
    // twice.
    std::fill(hist, hist + m_histLength, 0);
    if (row < 0 || col < 0 || row >= GetLevelRowsByLevel(0) || col >= GetLevelColsByLevel(0))
        return;
    StatisticPixelDistribution(hist, row, col, blockSize);
    setIndexBlockParameter(0, row, col, hist);
}

// Expects scratch to hold three histograms, one per level. Index 0 is overwritten by each child,
// index 1 collects them, and the result is also added to index 2 for a level 2 parent.
void VTSpatialIndexOfColors::setL1PixelDistribution(int row, int col, int** scratch)
{
    std::fill(scratch[1], scratch[1] + m_histLength, 0);
    if (row < 0 || col < 0 || row >= GetLevelRowsByLevel(1) || col >= GetLevelColsByLevel(1))
        return;
    const int children[4][2] = {{2 * row, 2 * col}, {2 * row, 2 * col + 1}, {2 * row + 1, 2 * col}, {2 * row + 1, 2 * col + 1}};
    for (const auto& child : children) {
        setL0PixelDistribution(child[0], child[1], scratch[0]);
        AddLowerToUpperLayer(scratch[0], scratch[1]);
    }
    setIndexBlockParameter(1, row, col, scratch[1]);
    // Reached only for blocks inside the level. The caller at level 2 relies on this addition and
    // does none itself; a direct call for level 1 simply leaves scratch[2] unread.
    AddLowerToUpperLayer(scratch[1], scratch[2]);
}

void VTSpatialIndexOfColors::setL2PixelDistribution(int row, int col, int** scratch)
{
    std::fill(scratch[2], scratch[2] + m_histLength, 0);
    if (row < 0 || col < 0 || row >= GetLevelRowsByLevel(2) || col >= GetLevelColsByLevel(2))
        return;
    const int children[4][2] = {{2 * row, 2 * col}, {2 * row, 2 * col + 1}, {2 * row + 1, 2 * col}, {2 * row + 1, 2 * col + 1}};
    for (const auto& child : children)
        setL1PixelDistribution(child[0], child[1], scratch);
    setIndexBlockParameter(2, row, col, scratch[2]);
}

void VTSpatialIndexOfColors::AddLowerToUpperLayer(const int* lower, int* upper) const
{
    for (int k = 0; k < m_histLength; ++k)
        upper[k] += lower[k];
}

// Adds one level 0 block to h, which must arrive cleared. In modes 1 to 3 the smoothed bins are
// derived here as well, and this is the only place where that happens, so coarser levels depend on
// it.
void VTSpatialIndexOfColors::StatisticPixelDistribution(int* h, int row, int col, int size)
{
    const cv::Mat& m = m_image->GetMat();
    const int x0 = col * size, y0 = row * size;
    const int y1 = std::min(y0 + size, m.rows);
    // Clips the block at the right border: with 100 columns and size 16, column block 6 starts at
    // 96 and is 4 wide.
    const int width = x0 + size > m.cols ? m.cols - x0 : size;
    const int channels = m.channels();
    if (m_mode == 3) {
        StatisticHSV(y0, x0, y1, width, h);
        PixelDistributionEnhancedInHue(h, 5);
        return;
    }
    if (m_mode == PixelStatisticModeParameter::kLuminance && channels >= 3) {
        StatisticLuminanceInRGBImg(y0, x0, y1, width, h);
        return;
    }
    // A local copy: the stores into h could alias the member, which kept the
    // compiler reloading it for every pixel.
    const int mode = m_mode;
    if (mode == 0) {
        int zeros = 0;
        for (int y = y0; y < y1; ++y) {
            const uint8_t* p = m.ptr<uint8_t>(y) + static_cast<size_t>(x0) * channels;
            if (channels == 1) {
                // Contiguous: the compiler vectorises this count.
                for (int x = 0; x < width; ++x)
                    zeros += p[x] == 0;
                continue;
            }
            for (int x = 0; x < width; ++x, p += channels)
                zeros += p[0] == 0;
        }
        h[0] += zeros;
        // The non-zero count is the clipped area minus the zeros, with negative extents taken as
        // 0.
        h[1] += std::max(y1 - y0, 0) * std::max(width, 0) - zeros;
        return;
    }
    for (int y = y0; y < y1; ++y) {
        const uint8_t* p = m.ptr<uint8_t>(y) + static_cast<size_t>(x0) * channels;
        for (int x = 0; x < width; ++x, p += channels) {
            switch (mode) {
            case 1: ++h[p[0]]; break;
            // Channel k starts at bin 512 * k; the 256 bins after each raw stretch are left free
            // for the smoothed copy.
            case 2:
                ++h[p[0]];
                ++h[512 + p[1]];
                ++h[1024 + p[2]];
                break;
            case PixelStatisticModeParameter::kLuminance: {
                const int step = LuminanceStep(p[0]);
                m_luminanceImage->GetMat().ptr<uint8_t>(y)[x0 + x] = static_cast<uint8_t>(step);
                ++h[step];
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
}

// Counts hues of sufficiently bright and saturated pixels, reading the channels in the order blue,
// green, red. Pixels that fail the limits are not counted at all, so the histogram total can be
// far below the block area, which setIndexBlockParameter tests for.
void VTSpatialIndexOfColors::StatisticHSV(int y0, int x0, int y1, int width, int* h) const
{
    const cv::Mat& m = m_image->GetMat();
    const int channels = m.channels();
    if (channels < 3)
        return;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* p = m.ptr<uint8_t>(y) + static_cast<size_t>(x0) * channels;
        for (int x = 0; x < width; ++x, p += channels) {
            const float B = p[0] / 255.0f, G = p[1] / 255.0f, R = p[2] / 255.0f;
            const float V = std::max(R, std::max(G, B));
            const float delta = V - std::min(R, std::min(G, B));
            float S = 0, H = 0;
            // Without this limit a grey pixel would divide by a zero delta, and black by a zero V.
            // Both keep a saturation of 0 and drop out below.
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
            // The hue circle is scaled from 360 degrees to 0 to 255: pure green has H = 120 and
            // lands in bin 85. V and S are compared on the same 0 to 255 scale.
            if (static_cast<int>(V * 255 + 0.5f) > 50 && static_cast<int>(S * 255 + 0.5f) > 70)
                ++h[std::min(255, static_cast<int>(H * 255 / 360 + 0.5f))];
        }
    }
}

// Takes the largest channel as the luminance and writes its step both to the step image and to the
// histogram. Skipped pixels leave their place in the step image untouched.
void VTSpatialIndexOfColors::StatisticLuminanceInRGBImg(int y0, int x0, int y1, int width, int* h)
{
    const cv::Mat& m = m_image->GetMat();
    const int channels = m.channels();
    if (channels < 3)
        return;
    cv::Mat& steps = m_luminanceImage->GetMat();
    for (int y = y0; y < y1; ++y) {
        const uint8_t* p = m.ptr<uint8_t>(y) + static_cast<size_t>(x0) * channels;
        uint8_t* out = steps.ptr<uint8_t>(y) + x0;
        for (int x = 0; x < width; ++x, p += channels) {
            const int d = std::max(p[0], std::max(p[1], p[2]));
            const int least = std::min(p[0], std::min(p[1], p[2]));
            // Too colourful to stand for a luminance.
            if (d > 10 && static_cast<float>(d - least) / static_cast<float>(d) >= 0.2f)
                continue;
            const int step = LuminanceStep(d);
            out[x] = static_cast<uint8_t>(step);
            ++h[step];
        }
    }
}

// Turns a finished histogram into the record of block (l, r, c). Strong scores are replaced by a
// base plus the level, 80 in mode 0 and 90 in the others, so among strong blocks a coarser one
// ranks higher and the level can be read back from the score.
int8_t VTSpatialIndexOfColors::setIndexBlockParameter(int l, int r, int c, int* h)
{
    // The luminance mode keeps its results outside the records.
    if (m_mode < 0 || m_mode > 3)
        return 0;
    ColorsInfoForSpatialIndex& rec = m_grid.Root()[l][r][c];
    if (m_mode == 0) {
        const int zeros = h[0], others = h[1];
        // Percentage of non-zero pixels. Above 95 the block counts as filled and scores 0. At 57
        // percent the score is 80 and becomes l + 80, at 56 it is 79 and stays, and the match bit
        // is set from 39 percent, where the score is 55.
        int ratio = zeros + others > 0 ? others * 100 / (zeros + others) : 0;
        if (ratio > 95)
            ratio = 0;
        const int score = static_cast<int>(ratio * 1.42);
        rec.scores[0] = static_cast<int8_t>(score > 79 ? l + 80 : score);
        if (score > 54)
            rec.matchBits |= KJQBarcodeRegionStatisticConst::Stats_IndexBlockMask[0];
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
            // The smoothed bins are scored, not the raw ones at h.
            s = VTStatisticalIndicator::CalcGatheringScoreByGrayPixelValueDistribution(h + 256, &peaks, 3, size,
                                                                                      rec.mainValues);
            // 255 marks a block without a usable peak. The colour comparison below reads this same
            // entry, so it has to be set first.
            rec.mainValues[2] = static_cast<int8_t>(s) > 0 && !peaks.empty() ? static_cast<uint8_t>(peaks[0]) : 255;
        }
        for (int k = 0; k < m_colourCount; ++k) {
            bool match = m_colours.empty();
            if (!match && m_colours[static_cast<size_t>(k)].size() >= 3) {
                const auto& spec = m_colours[static_cast<size_t>(k)];
                // Both values must lie within the one tolerance: for the specification 120, 40,
                // 10, the values 128 and 35 match because they are off by 8 and 5.
                match = std::abs(rec.mainValues[2] - spec[0]) <= spec[2] && std::abs(rec.mainValues[3] - spec[1]) <= spec[2];
            }
            if (!match) {
                rec.scores[k] = 0;
                continue;
            }
            rec.scores[k] = static_cast<int8_t>(s);
            if (s > 69)
                rec.matchBits |= KJQBarcodeRegionStatisticConst::Stats_IndexBlockMask[k];
            // The match bit is decided on the raw score, before the level is encoded.
            if (s >= 90)
                rec.scores[k] = static_cast<int8_t>(l + 90);
        }
        return static_cast<int8_t>(s);
    }
    if (m_mode == 3) {
        int total = 0;
        for (int j = 0; j < 256; ++j)
            total += h[j];
        // With fewer than a tenth of the block's pixels carrying a usable hue, the record is left
        // as it was.
        if (total < m_tenthAreas[l])
            return 0;
        ChannelDistributionPeaksGatherInfo info;
        info.score = VTStatisticalIndicator::CalcGatheringScoreByHueDistribution(h + 256, info.firstPeak,
                                                                                 info.secondPeak, m_levelSizes[l]);
        const int p1 = info.firstPeak, p2 = info.secondPeak;
        // Takes the higher of the two peaks in the smoothed bins; a second peak of -1 means there
        // is just one.
        const int p = p2 != -1 && p1 >= 0 && h[256 + p2] > h[256 + p1] ? p2 : p1;
        if (p >= 0) {
            int best = 0, bestHue = -1;
            // The smoothed peak can sit beside the true maximum, so the tallest raw bin within 10
            // steps is taken. The window wraps around the hue circle: for p = 4 it starts at -6,
            // which is bin 250.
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
        // The second limit matters when no colours are given: m_colourCount is 1 then, but there
        // is no specification to read, so mode 3 stores no score.
        for (int k = 0; k < m_colourCount && k < static_cast<int>(m_colours.size()); ++k) {
            int m = CalcColorBlockScoreBySpecifyColorMatch(info, m_colours[static_cast<size_t>(k)],
                                                           total >= m_quarterAreas[l]);
            if (m > 69)
                rec.matchBits |= KJQBarcodeRegionStatisticConst::Stats_IndexBlockMask[k];
            if (m > 89)
                m = l + 90;
            rec.scores[k] = static_cast<int8_t>(m);
        }
        return static_cast<int8_t>(info.score);
    }
    return 0;
}

// Scales the block's gathering score by how well its hue peaks fit one specification, which holds
// two hues and a tolerance; a negative hue means it is not given. The tolerance is a divisor,
// hence the test for a positive value. The factor falls from 1 to 0 as the distance grows from 4
// to the tolerance plus 4.
int VTSpatialIndexOfColors::CalcColorBlockScoreBySpecifyColorMatch(const ChannelDistributionPeaksGatherInfo& info,
                                                                   const std::vector<int>& spec, bool wide) const
{
    const int p1 = info.firstPeak, p2 = info.secondPeak;
    if (spec.size() < 3 || spec[2] <= 0)
        return 0;
    const int h1 = spec[0], h2 = spec[1], tol = spec[2];
    float x;
    if (p2 == -1) {
        if (!m_singlePeakMatching || p1 < 0)
            return 0;
        const int d1 = h1 >= 0 ? std::abs(h1 - p1) : 9999;
        const int d2 = h2 >= 0 ? std::abs(h2 - p1) : 9999;
        // The second hue may stand in for the first only if it is nearer and enough of the block
        // is coloured. 9999 marks a hue that is not given and has to be caught before the distance
        // is wrapped to 256.
        const int d = d2 < d1 && wide ? d2 : d1;
        if (d == 9999)
            return 0;
        // With tolerance 20, hue 250 and a peak at 2, the distance wraps to 8 and costs 4, so x is
        // 0.8 and a score of 90 becomes 72.
        x = static_cast<float>(tol - Penalty(CircularDistance(d))) / static_cast<float>(tol);
    } else {
        const int lo = std::min(h1, h2), hi = std::max(h1, h2);
        // Only one hue is specified, so the nearer peak is measured, unless blocks with two peaks
        // are to be rejected.
        if (lo < 0) {
            const int d = std::min(std::abs(p1 - hi), std::abs(p2 - hi));
            x = static_cast<float>(tol - Penalty(CircularDistance(d))) / static_cast<float>(tol);
            if (p1 >= 0 && p2 >= 0 && m_rejectTwoPeaks)
                return 0;
        } else {
            // The lower hue is held against the first peak and the higher against the second, and
            // the worse fit decides. Hues 30 and 170 with peaks 33 and 180 and tolerance 20 give
            // distances of 3 and 10, so x is 14 / 20.
            const int a = std::max(CircularDistance(lo - p1), 4), b = std::max(CircularDistance(hi - p2), 4);
            x = static_cast<float>(tol - (std::max(a, b) - 4)) / static_cast<float>(tol);
        }
    }
    if (x <= 0)
        return 0;
    return static_cast<int>(x * static_cast<float>(static_cast<int8_t>(info.score)) + 0.5f);
}

// Searches from the given level down to 0 and grows a region from the first available block with
// flag 0x10, the bit CalcScoreForGridFeature sets on level 0. Bounds must hold five values: first
// and last row, first and last column, and level. The ends are inclusive, and a successful call
// reports them in level 0 blocks.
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
                // Queue entries are groups of three: level, row, column. The loop ends only
                // because Spreading takes entries off the queue.
                while (!queue.empty())
                    Spreading(queue, bounds, grid, 1);
                const int s = bounds[4];
                if (s > 0) {
                    const int rows0 = GetLevelRowsByLevel(0), cols0 = GetLevelColsByLevel(0);
                    // Rows 2 to 3 at level 2 become 8 to 15. Coarse blocks can reach past the
                    // image, so the results are cut at the last row and column of level 0.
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

// Sums a window of 2 * radius + 1 bins into the upper half. Indices beyond the ends are mirrored,
// so -2 reads bin 2 and 257 reads bin 253. The raw half is only read, which keeps written sums out
// of later windows.
void VTSpatialIndexOfColors::PixelDistributionEnhanceInGray(int* h, int radius)
{
    for (int j = 0; j < 256; ++j) {
        int sum = 0;
        for (int k = j - radius; k <= j + radius; ++k)
            sum += h[k < 0 ? -k : (k > 255 ? 510 - k : k)];
        h[256 + j] = sum;
    }
}

// Same window sum, but hue is circular, so -3 reads bin 253 instead of being mirrored.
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
