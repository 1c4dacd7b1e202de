#pragma once

#include <cstdint>
#include <vector>

#include "falvex/PixelStatisticModeParameter.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTSpatialIndex.h"
#include "falvex/VTSpatialIndexOfColorCluster.h"
#include "ostrune/VTArray.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// Per block: flags (spreading), match bits and scores per colour
// specification, the predetection's bookkeeping and the main values.
struct ColorsInfoForSpatialIndex {
    uint8_t flags = 0;
    uint8_t matchBits = 0;
    int8_t scores[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    uint8_t arrivalDirection = 0;
    uint8_t quadrantOrdinal = 0;
    uint8_t dominantHue = 0;
    uint8_t regionLabel = 0;
    uint8_t singleCodeVerdict = 0;
    uint8_t erosionFlags = 0;
    uint8_t roundBits = 0;
    uint8_t cutOffStep = 0;
    int32_t regionNumber = 0;
    uint8_t mainValues[4] = {0, 0, 0, 0};
};

enum Sample_Direction : int {
    SD_ALONG_X = 0,
    SD_ALONG_Y = 1,
};

// Screen score of a gradient profile of n steps (entry n: the brightness term).
VT_API int CalcScoreForCurrentBlockOfBeingScreen(const int* profile, int n);
// a[i] += b[i] for the 257 entries of a block gradient histogram.
VT_API void sumPixelDistribution(int* a, const int* b);
// 11-bin window sums with the end bins repeated, weighted towards dark bins.
VT_API void processColorDistribution(const int* hist, int* out, int n, int radius);
// Clusters {first bin, last bin, peak bin, share %}: larger share first.
VT_API bool colorClusterComperator(const std::vector<int>& a, const std::vector<int>& b);

// The gathering of a hue distribution: its score (the low byte, read as a
// signed 8-bit value) and its main peaks, -1 where there is none.
struct ChannelDistributionPeaksGatherInfo {
    int score = 0;
    int firstPeak = -1;
    int secondPeak = -1;
};

// Block-by-block, level-by-level pixel-value distributions of an image and
// the facts derived from them, built in the constructor. The image must
// outlive the index. Modes (PixelStatisticModeParameter): 0 binary, 1 gray,
// 2 colour (gray on one channel), 3 hue, 6 luminance; others build nothing.
class VT_API VTSpatialIndexOfColors : public VTSpatialIndex {
public:
    VTSpatialIndexOfColors(const VTMatrix* image, const PixelStatisticModeParameter& param);
    ~VTSpatialIndexOfColors() override;

    // The block records; none in the luminance mode, whose grid holds cluster
    // records and whose results lie outside them.
    ColorsInfoForSpatialIndex*** GetGrid() { return invalid || m_mode == 6 ? nullptr : m_grid.Root(); }
    ColorsClusterInfoForSpatialIndex*** GetClusterGrid()
    {
        return invalid || m_mode != 6 ? nullptr : m_clusterGrid.Root();
    }
    int GetMode() const { return m_mode; }
    int GetHistogramLength() const { return m_histLength; }
    // Luminance mode: the 23-step distribution of the whole image, and one
    // byte per pixel holding the step of each counted pixel (255 elsewhere).
    const VTArrayRef<int>& GetTopDistribution() const { return m_topDistribution; }
    const VTRef<VTMatrix>& GetLuminanceImage() const { return m_luminanceImage; }

    // Builds the statistics of every level from the pixels once; the
    // constructor runs it. maxThreads is only logged.
    void InsertStatisticsToSpatialIndex(int maxThreads);
    // Levels 0 to 2 from the pixels through scratch histograms (scratch[0]
    // level 0, [1] level 1, [2] level 2), each block's facts written on the way.
    void setL0PixelDistribution(int row, int col, int* hist);
    void setL1PixelDistribution(int row, int col, int** scratch);
    void setL2PixelDistribution(int row, int col, int** scratch);
    // Counts one level-0 block into hist (zeroed by the caller), smoothed as the mode asks.
    void StatisticPixelDistribution(int* hist, int row, int col, int size);
    // Hues of saturated, bright pixels of rows y0 .. y1 - 1, columns x0 .. x0 + width - 1.
    void StatisticHSV(int y0, int x0, int y1, int width, int* hist) const;
    // Luminance steps of the near-gray pixels of a colour image, also written
    // into the luminance image.
    void StatisticLuminanceInRGBImg(int y0, int x0, int y1, int width, int* hist);
    // upper += lower over the histogram length.
    void AddLowerToUpperLayer(const int* lower, int* upper) const;

    // Score 0.. of a hue block against a (hue, hue, tolerance) specification;
    // wide lets the second hue match a single peak.
    int CalcColorBlockScoreBySpecifyColorMatch(const ChannelDistributionPeaksGatherInfo& info,
                                               const std::vector<int>& spec, bool wide) const;
    // Grows one region of qualified blocks from the first free qualified block
    // at or below level and returns it in level-0 bounds; false when none is left.
    bool GetRegionOfInterest(int* bounds, int level);
    // Writes a block's facts from its distribution; the low byte of its score.
    int8_t setIndexBlockParameter(int level, int row, int col, int* hist);

    // Screen test: marks level-0 blocks whose best probe scores 80 or more.
    void CalcScoreForGridFeature();
    // profile holds at least block size + 1 entries.
    void getGradientOfSegment(const VTPoint_<int>& start, const VTPoint_<int>& end, int* profile,
                              Sample_Direction dir) const;
    // Strong-gradient share per level-0 block into the fourth score byte.
    void CalcScoreForHighGradientFeature();
    void CalcGradientScore(VTMatrix& gradient);
    // hist: 256 gray bins and the strong-gradient score; false outside the grid.
    bool CalcScoreOfHighGradientFeatureForCurrentBlock(const VTMatrix& gradient, int level, int row, int col,
                                                       int* hist) const;
    // Splits a 256-bin distribution into modes at its valleys.
    static void colorClassify(const int* hist, std::vector<std::vector<int>>& clusters);

    static void PixelDistributionEnhanceInGray(int* hist, int radius);
    static void PixelDistributionEnhancedInHue(int* hist, int radius);
    static void PixelDistributionEnhancedInRGB(int* hist, int radius);

private:
    SpatialIndexGrid<ColorsInfoForSpatialIndex> m_grid;
    SpatialIndexGrid<ColorsClusterInfoForSpatialIndex> m_clusterGrid;
    const VTMatrix* m_image;
    std::vector<std::vector<int>> m_colours;
    int m_colourCount = 1;
    bool m_singlePeakMatching = false;
    bool m_rejectTwoPeaks = false;
    bool m_singleChannel = false;
    int m_histLength = 2;
    VTArrayRef<int> m_topDistribution;
    int m_mode = 0;
    int m_quarterAreas[12] = {};
    int m_tenthAreas[12] = {};
    int m_sixTenthAreas[12] = {};
    int m_levelSizes[12] = {};
    VTRef<VTMatrix> m_luminanceImage;
};

}  // namespace veltrosan
