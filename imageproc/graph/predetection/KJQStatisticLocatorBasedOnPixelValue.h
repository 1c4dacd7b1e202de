#pragma once

#include <deque>
#include <vector>

#include "falvex/KJQBarcodeRegionStatisticConst.h"
#include "falvex/KJQ_PredetectRegionsOfInterest.h"
#include "falvex/VTMatrix.h"
#include "falvex/VT_RegionOfInterest.h"
#include "falvex/PixelStatisticModeParameter.h"
#include "falvex/VTSpatialIndexOfColors.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRect.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// Finds candidate regions from the block statistics of an image: grows
// connected groups of qualifying blocks from the best-scoring seeds, splits
// sparse groups, boxes and merges them. One locator serves one image.
// Block rectangles are int[4]: minimum row, maximum row, minimum column,
// maximum column of level-0 blocks, inclusive; empty is (rows0, 0, cols0, 0).
class KJQStatisticLocatorBasedOnPixelValue {
public:
    using RegionList = std::vector<VTRef<VT_RegionOfInterest>>;

    KJQStatisticLocatorBasedOnPixelValue() = default;
    KJQStatisticLocatorBasedOnPixelValue(const KJQStatisticLocatorBasedOnPixelValue&) = delete;
    KJQStatisticLocatorBasedOnPixelValue& operator=(const KJQStatisticLocatorBasedOnPixelValue&) = delete;

    bool FindSuspectedCodeRegionWithPixelsPattern(const VTMatrix* image, RegionOfInterestGroups& out,
                                                  const PixelStatisticModeParameter& param);

    // Builds the statistics and the run state without searching; false when
    // the image does not suit the mode.
    bool PrepareRun(const VTMatrix* image, const PixelStatisticModeParameter& param);

    bool IsSpatialBlockAvailable(int level, int row, int col) const;
    void IdentifyUsedSpatialBlock(int level, int row, int col);
    int CalcVaildAreaRate(const int* rect) const;
    int CalcVaildAreaRate(const VTPoint_<int>* points) const;
    void IdentifyUsedSpatialBlockByAraePts(const VTPoint_<int>* points);

    void PushBackLocationInfo(RegionList& out, const int* rect, int margin);
    void PushTheWholeLocationInfo(RegionList& out) const;
    void DealWithBoundaryNonStandardBlocks(int* rect) const;
    bool DealWithColBoundaryNonStandardBlocksStrictly(int* rect) const;
    bool DealWithRowBoundaryNonStandardBlocksStrictly(int* rect) const;
    int MatchedBlocksInRow(int y, int c0, int c1) const;
    int MatchedBlocksInColumn(int x, int r0, int r1) const;
    void OriginCombineLocation(RegionOfInterestGroups& out, int dist);
    void BinaryCombineLocation(RegionList& v);

    void Open(int* rect, int required, RegionList& out);
    int Erode(int* rect, int round, int& steps);
    int DealErode(int* rect, int bit);
    bool Dilate(int round, int steps, int* rect);
    void ErodeRecovery(const int* rect);
    bool ReCalcOutMatrixAfterCor(int* rect) const;

    bool isOneBarcodeInRegion(const VTMatrix* image, int level, int row, int col, bool verify);

    // Every region of qualified blocks the index can still grow, boxed;
    // single-channel images only. Whether out holds any region afterwards.
    bool FindSuspectedCodeRegionWithStripePattern(const VTMatrix* image, RegionList* out);
    bool FindSuspectedCodeRegionWithHighGradientPattern(const VTMatrix* image, RegionList* out);
    int CalcRegionBinaryThreshold(const int* rect) const;
    int GetBinImageWithCalculatedThreshold(VTMatrix& binary, const VTPoint_<int>* vertices);

    static int CalcHueValue(float r, float g, float b);
    bool FindBoundaryInHSVMode(VTPoint_<int>* box, int hues[2][2], const int* rect, bool strict);
    // Fits sides whose inner edge holds too few pixels of the hue to the
    // strongest colour edge nearby.
    void EvaluateBoundaryInHSVMode(VTPoint_<int>* box, int hues[2][2]);
    // Replace a large hue region by its parts when a band of background
    // splits it; true when a band was found (the region is then dropped).
    bool DealWithHsvModeUpBoundary(const VTRect_<int>& r, RegionList& out, int hues[2][2]);
    bool CheckHsvModeMiddleExistBackground(const VTRect_<int>& r, RegionList& out, int hues[2][2]);

    // Threshold hint of a set of block main values (-1 when empty).
    static int CalcThresholdHint(std::vector<int> values);

    // Direct access to the run's state, for inspection.
    ColorsInfoForSpatialIndex& Block(int level, int row, int col) { return m_levelGrid[level][row][col]; }
    int LevelRows(int level) const { return m_levelDims[2 * level]; }
    int LevelCols(int level) const { return m_levelDims[2 * level + 1]; }
    int LevelCount() const { return m_levelCount; }
    int BlockSize() const { return m_blockSize; }
    void SetColourIndex(int index) { m_colourIndex = index; }
    void SetRegionCounter(int counter) { m_regionCounter = counter; }
    std::vector<int>& BlockValues() { return m_blockValues; }

private:
    void FindBestBlocksEveryLevel(int8_t* bestScore, int* bestPos, int& startLevel, int endLevel, bool verify);
    bool Qualifies(int level, int row, int col, int scoreDrop) const;
    void DealWithGRBOrGraySpatialIndex(int level, int row, int col);
    void SpreadingInFourDirection(int level, int row, int col, int* rect, int scoreDrop);
    void DealSpreading(int level, int row, int col, int* rect, int scoreDrop);
    void SetEmpty(int* rect) const;
    bool PushQualifiedRegions(const VTMatrix* image, RegionList* out);
    // Block values of the level-0 blocks of rect that match the colour.
    std::vector<int> CollectBlockValues(const int* rect) const;
    bool IsRegionBlock(const ColorsInfoForSpatialIndex& b) const { return b.regionNumber == m_regionCounter; }
    uint8_t Label() const { return static_cast<uint8_t>(m_colourIndex + 1); }
    uint8_t Bit() const { return KJQBarcodeRegionStatisticConst::Stats_IndexBlockMask[m_colourIndex]; }
    int Score(const ColorsInfoForSpatialIndex& b) const { return b.scores[m_colourIndex]; }
    void BoxOfRect(const int* rect, int margin, VTPoint_<int>* box) const;
    // Pixels of a row segment (count from x0) or a column segment (y0 to y1
    // inclusive) whose hue lies in [lo, hi] (wrapping when hi < lo).
    int CalcGoodHuePixelNumWhenUsingRow(int row, int x0, int count, int lo, int hi) const;
    int CalcGoodHuePixelNumWhenUsingCol(int col, int y0, int y1, int lo, int hi) const;
    // Adds the three channel values of such a segment to sums.
    void CalcTotPixelValueWhenUsingRow(int row, int x0, int count, int* sums) const;
    void CalcTotPixelValueWhenUsingCol(int col, int y0, int y1, int* sums) const;
    void CalcHueThresholdInSpecifiedArea(int hues[2][2], const int* rect) const;
    // Whether a refined hue region of the size limits may be kept as it is,
    // possibly with sides moved; false drops it.
    bool CheckLargeHsvRegion(VT_RegionOfInterest& region, RegionList& out, int hues[2][2]);

    std::deque<int> m_spreadQueue;
    int m_colourIndex = 0;
    int m_regionCounter = 0;
    int m_blockSize = 0;
    bool m_isBinaryMode = false;
    bool m_isHsvMode = false;
    bool m_isColourMode = false;
    bool m_isGrayMode = false;
    bool m_findAccurateBoundary = false;
    ColorsInfoForSpatialIndex*** m_levelGrid = nullptr;
    const int* m_levelDims = nullptr;
    int m_levelCount = 0;
    int m_colourCount = 1;
    const VTMatrix* m_image = nullptr;
    VTMatrix m_grayCopy;
    VTRef<VTSpatialIndexOfColors> m_spatialIndex;
    int m_minSeedScore = 55;
    int8_t m_startSeedScore = 80;
    const int* m_sizeRanges = nullptr;
    std::vector<int> m_blockValues;
    std::vector<std::vector<int>> m_colours;
    VTRef<VTMatrix> m_transform;
};

}  // namespace veltrosan
