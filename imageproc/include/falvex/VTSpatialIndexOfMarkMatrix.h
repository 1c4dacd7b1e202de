#pragma once

#include <cstdint>
#include <vector>

#include "falvex/VTSpatialIndex.h"

namespace veltrosan {

struct MarkMatrixInfoForSpatialIndex {
    uint8_t flags = 0;
    std::vector<int> secondIds;    // no writer; stays empty
    std::vector<int> selectedIds;  // level 0 only
    int count = 0;                 // selected contours in the block's footprint
    int8_t score = 0;              // 0..100 of the expected density
};

// Per block and level, how many selected contours (candidate code marks)
// have their reference point inside; scored against an expected density and
// grown into regions of well-scored blocks.
class VT_API VTSpatialIndexOfMarkMatrix : public VTSpatialIndex {
public:
    VTSpatialIndexOfMarkMatrix(int rows, int cols, Spatial_Index_BlockSize blockSize);

    MarkMatrixInfoForSpatialIndex*** GetGrid() { return invalid ? nullptr : m_grid.Root(); }
    int getScoreOfIndex(int level, int row, int col) const;
    // Scores levels level, level - 1, ... 0 with expected >> 2i and threshold >> i.
    void CalcScoreForAllLevel(int expected, int level, int threshold);
    // The densest free block of the finest level whose best count reaches
    // minNeeded; -1 when none does.
    int GetMaxScoreNeededNum(int minNeeded, int* bounds, bool, bool);
    void Clear();
    void ClearGoodContourOfIndex(int row, int col);
    void InsertSelectedContourIntoSpatialIndex(int id, const VTPoint_<int>& pixel);
    void InsertSelectedContourSetIntoSpatialIndex(const std::vector<VTPoint_<int>>& pixels);
    // From the caller's block {bounds[4], bounds[0], bounds[2]} over four
    // neighbours; the bounds stay at the level the growth left them.
    bool GetRegionOfInterest(int* bounds, int level);

private:
    void Reset(bool keepSecondIds);

    SpatialIndexGrid<MarkMatrixInfoForSpatialIndex> m_grid;
};

}  // namespace veltrosan
