#pragma once

#include <utility>
#include <vector>

#include "falvex/VTSpatialIndex.h"

namespace veltrosan {

struct ContoursInfoForSpatialIndex {
    std::vector<int> ids;  // in insertion order
    int count = 0;
};

// Contour ids per level-0 block (one level only).
class VT_API VTSpatialIndexOfContours : public VTSpatialIndex {
public:
    VTSpatialIndexOfContours(int rows, int cols, Spatial_Index_BlockSize blockSize);

    ContoursInfoForSpatialIndex*** GetGrid() { return invalid ? nullptr : m_grid.Root(); }
    // Appends id to every block (x = column, y = row) not marked as a duplicate.
    void InsertContourToSpatialIndex(const std::vector<std::pair<VTPoint_<int>, bool>>& blocks, int id);
    // Appends id once to every block the pixel points fall in, however often
    // the contour leaves and re-enters a block.
    void InsertContourToSpatialIndex(const std::vector<VTPoint_<int>>& points, int id);
    void InsetIdsVec(const std::vector<int>& ids, int row, int col);
    void removeDuplicateIdx(int row, int col, int level);
    void DeleteGivenContour(const VTPoint_<int>& pixel, int id);
    void Clear();
    // bounds: first row, last row, first column, last column, level.
    void DeleteSelectedContoursInBoundMatrix(const int* bounds, std::vector<int>& ids);
    void GetContourSetInBlockSet(const std::vector<VTPoint_<int>>& blocks, std::vector<int>& out) const;
    void GetContourSetInBlock(int level, int row, int col, std::vector<int>& out) const;
    void CalcContainSegmentBlocks(const VT_LineSegmentEnhanced& seg, std::vector<VTPoint_<int>>& out) const;

private:
    bool Inside(int row, int col) const
    {
        return row >= 0 && col >= 0 && row < GetLevelRowsByLevel(0) && col < GetLevelColsByLevel(0);
    }
    ContoursInfoForSpatialIndex& At(int row, int col) const { return m_root[0][row][col]; }

    SpatialIndexGrid<ContoursInfoForSpatialIndex> m_grid;
    ContoursInfoForSpatialIndex*** m_root = nullptr;
};

}  // namespace veltrosan
