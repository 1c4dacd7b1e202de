#pragma once

#include <cstdint>
#include <vector>

#include "falvex/VTMatrix.h"
#include "falvex/VTSpatialIndex.h"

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

// What the colour index takes of a pixel-statistic mode.
struct ColorStatisticSettings {
    int mode = 0;  // 0 binary, 1 gray, 2 colour, 3 hue
    int blockSizeExponent = 5;
    int maxThreads = 1;
    std::vector<std::vector<int>> colours;  // (first, second, tolerance) each
    bool acceptSinglePeak = false;
    bool findAccurateBoundary = false;
};

// Block-by-block, level-by-level pixel-value distributions of an image and
// the facts derived from them, built in the constructor. The image must
// outlive the index.
class VT_API VTSpatialIndexOfColors : public VTSpatialIndex {
public:
    VTSpatialIndexOfColors(const VTMatrix* image, const ColorStatisticSettings& settings);

    ColorsInfoForSpatialIndex*** GetGrid() { return invalid ? nullptr : m_grid.Root(); }
    int GetMode() const { return m_mode; }
    int GetHistogramLength() const { return m_histLength; }

    // Score 0.. of a hue block (info score, peaks p1, p2 with -1 for none)
    // against a (hue, hue, tolerance) specification; wide lets the second hue match a single peak.
    int CalcColorBlockScoreBySpecifyColorMatch(int score, int p1, int p2, const std::vector<int>& spec,
                                               bool wide) const;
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
    void InsertStatisticsToSpatialIndex(int maxThreads);
    void StatisticPixelDistribution(int* hist, int row, int col, int size) const;

    SpatialIndexGrid<ColorsInfoForSpatialIndex> m_grid;
    const VTMatrix* m_image;
    std::vector<std::vector<int>> m_colours;
    int m_colourCount = 1;
    bool m_singlePeakMatching = false;
    bool m_rejectTwoPeaks = false;
    bool m_singleChannel = false;
    int m_histLength = 2;
    int m_mode = 0;
    int m_quarterAreas[12] = {};
    int m_tenthAreas[12] = {};
    int m_levelSizes[12] = {};
};

}  // namespace veltrosan
