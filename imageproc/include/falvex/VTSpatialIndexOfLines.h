#pragma once

#include <cstdint>
#include <vector>

#include "falvex/VTSpatialIndex.h"
#include "falvex/VT_ContourLine.h"

namespace veltrosan {

// One line crossing a block. positions: high nibble the start point's code
// in the block, low nibble the end point's (0 where that end lies elsewhere).
struct LineInfoContainedInBlock {
    int lineId = 0;
    uint8_t positions = 0;
    uint8_t holdsMidpoint = 0;
};

struct LinesInfoForSpatialIndex {
    int counter = 0;
    std::vector<LineInfoContainedInBlock> lines;
};

// Position code of a point in a block of side 2^shift: 8 left column, 2 right
// column, 4 top row, 1 bottom row (summed at corners), 15 strictly inside.
VT_API int CalcPositionOfPointInBlock(const VTPoint_<int>& p, const VTPoint_<int>& block, int shift);
// Appends the grid neighbours across the edge or corner a position code names.
VT_API void CalcBoundaryNearbyBlockIndexs(int position, const VTPoint_<int>& block, std::vector<VTPoint_<int>>& out,
                                          int rows, int cols);

// For every block at every level, the lines that cross it.
class VT_API VTSpatialIndexOfLines : public VTSpatialIndex {
public:
    VTSpatialIndexOfLines(int rows, int cols, Spatial_Index_BlockSize blockSize);

    LinesInfoForSpatialIndex*** GetGrid() { return m_grid.Root(); }
    // ends: start and end point of the line; blocks from CalcSpatialIndexsThroughLine.
    void PutLineInfoToSpatailIndex(const std::vector<VTPoint_<int>>& blocks, const VTPoint_<int>* ends, int lineId,
                                   int level);
    // Replaces, at level 0, the flagged lines by the new ones in order.
    void ChangeLinesSpatialIndex(std::vector<VT_ContourLine>& lines, const std::vector<VT_ContourLine>& newLines,
                                 bool* changed);
    // allLevels: each line also goes into the levels up to about half its length.
    void InsertLinesToSpatialIndex(const std::vector<VT_ContourLine>& lines, bool allLevels);
    // Empties level 0, then inserts again.
    void RebuildLinesSpatialIndex(const std::vector<VT_ContourLine>& lines, bool allLevels);
    // Blocks a line crosses at a level, kept by an all-level insertion.
    const std::vector<VTPoint_<int>>* GetLineBlocks(int level, int line) const;
    bool IsBuilt() const { return m_built != 0; }

private:
    SpatialIndexGrid<LinesInfoForSpatialIndex> m_grid;
    std::vector<std::vector<VTPoint_<int>>> m_blockCache;  // level-major
    int m_cachedLines = 0;
    int m_built = 0;
};

}  // namespace veltrosan
