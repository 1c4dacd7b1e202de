#pragma once

#include <vector>

#include "falvex/CodeConnBlock.h"
#include "falvex/ContourInfo.h"
#include "falvex/VTSpatialIndex.h"
#include "falvex/VT_ContourLine.h"

namespace veltrosan {

struct PolygonsInfoForSpatialIndex {
    std::vector<int> ids;  // level 0 only
    int count = 0;         // level 0: ids here; above: the sum over the level-0 descendants
};

// Polygons (code blocks or lines) registered per block, with counts summed
// through all levels, to find the smallest block holding enough of them.
class VT_API VTSpatialIndexOfPolygons : public VTSpatialIndex {
public:
    VTSpatialIndexOfPolygons(int rows, int cols, Spatial_Index_BlockSize blockSize);

    PolygonsInfoForSpatialIndex*** GetGrid() { return invalid ? nullptr : m_grid.Root(); }
    // Ids are positions in blocks, then blocks.size() + i for the extra ones
    // (not used in mode 0). Blocks of set-aside contours keep their id unused.
    void InsertBlocksToSpatialIndex(const std::vector<CodeConnBlock>& blocks, const std::vector<ContourInfo>& infos,
                                    RecordPtType mode, const std::vector<CodeConnBlock>* extra);
    // By each line's centre, computed and stored when still unset.
    void InsertLinesIntoSpatialIndex(std::vector<VT_ContourLine>& lines);
    // Adds the level-0 counts into every ancestor (correct on zero counts only).
    void SumUpNumOfPolygonsInAllLevel();
    // bounds: first row, last row, first column, last column, level (the
    // level to start from on input).
    bool GetMinBlockWithGivenNumOfPolygons(int minCount, int* bounds) const;
    void GetPolygonIndexSetInBlock(int level, int row, int col, std::vector<int>& out) const;
    void EraseGivenPolygonsCountInfo(const VTPoint_<int>& pixel);
    void ClearSpatialIndex();
    // Registers one id in the level-0 block of pixel (counts untouched).
    void AddPolygonId(const VTPoint_<int>& pixel, int id);

private:
    void AddId(const VTPoint_<int>& pixel, int id);

    SpatialIndexGrid<PolygonsInfoForSpatialIndex> m_grid;
    bool m_cleared = true;
};

}  // namespace veltrosan
