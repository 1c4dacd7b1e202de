#pragma once

#include <vector>

#include "ostrune/VTArray.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTQuad.h"
#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {

// Block exponent: a level-0 block is 2^value pixels wide and high.
enum Spatial_Index_BlockSize : int {
    SIBS_DEFAULT = -1,  // the template's "auto": 32-pixel blocks
    SIBS_16 = 4,
    SIBS_32 = 5,
    SIBS_64 = 6,
};

enum Spatial_Index_Data_Type : int {
    SIDT_LINES = 0,
    SIDT_COLORS = 1,
    SIDT_COLOR_CLUSTERS = 2,
    SIDT_CONTOURS = 3,
    SIDT_POLYGONS = 4,
    SIDT_PIXELS = 5,
    SIDT_MARK_MATRIX = 6,
};

// Powers of two 2^0 .. 2^14.
extern VT_API const int c_Level2length[15];

// Records of one block type for every level in one allocation, reached as
// grid[level][row][column].
template <typename T>
class SpatialIndexGrid {
public:
    void Allocate(const int* levelTable, int levels)
    {
        size_t totalRows = 0, totalBlocks = 0;
        for (int l = 0; l < levels; ++l) {
            totalRows += static_cast<size_t>(levelTable[2 * l]);
            totalBlocks += static_cast<size_t>(levelTable[2 * l]) * static_cast<size_t>(levelTable[2 * l + 1]);
        }
        m_records.assign(totalBlocks, T());
        m_rows.assign(totalRows, nullptr);
        m_levels.assign(static_cast<size_t>(levels), nullptr);
        size_t row = 0, record = 0;
        for (int l = 0; l < levels; ++l) {
            m_levels[static_cast<size_t>(l)] = m_rows.data() + row;
            for (int r = 0; r < levelTable[2 * l]; ++r) {
                m_rows[row++] = m_records.data() + record;
                record += static_cast<size_t>(levelTable[2 * l + 1]);
            }
        }
    }
    T*** Root() { return m_levels.empty() ? nullptr : m_levels.data(); }
    std::vector<T>& Records() { return m_records; }

private:
    std::vector<T> m_records;
    std::vector<T*> m_rows;
    std::vector<T**> m_levels;
};

// Multi-level grid of square blocks over an image: level 0 has blocks of
// 2^e pixels, each further level doubles the side up to the level whose
// block covers the longer image side. Block addresses in a VTPoint_<int> are
// x = column, y = row.
class VT_API VTSpatialIndex : public VTObjectBase {
public:
    VTSpatialIndex() = default;
    ~VTSpatialIndex() override = default;
    VTSpatialIndex(const VTSpatialIndex&) = delete;
    VTSpatialIndex& operator=(const VTSpatialIndex&) = delete;

    virtual bool CanBeSpread(int, int, int) { return true; }

    int GetLevelRowsByLevel(int level) const { return levelTable[2 * level]; }
    int GetLevelColsByLevel(int level) const { return levelTable[2 * level + 1]; }
    const int* GetLevelIndexRowColNum() const { return levelTable.get() ? levelTable->data() : nullptr; }
    int GetLevelCount() const { return invalid || !levelTable.get() ? 0 : topLevelExp - blockExp + 1; }
    bool IsInvalid() const { return invalid; }

    // Appends the blocks of side 2^shift the quadrilateral covers, column-major.
    static void CalcSpatialIndexsInsideQuad(std::vector<VTPoint_<int>>& out, const VT_Quad& quad, int shift,
                                            bool allCorners);
    // Clears out, then lists the level's blocks the segment crosses as a
    // 4-connected chain from start to end; not clipped to the grid.
    void CalcSpatialIndexsThroughLine(std::vector<VTPoint_<int>>& out, const VT_LineSegmentEnhanced& seg,
                                      int level) const;
    // Sets the children of a block that face a spreading direction.
    void CalcUsingSubBlockFlag(bool sub[2][2], int dir) const;

    VTArrayRef<int> levelTable;  // rows, cols per level
    int topLevelExp = 0;
    int blockExp = 0;
    int blockSize = 0;
    Spatial_Index_Data_Type dataKind = SIDT_LINES;
    bool allSubBlocks = false;
    bool invalid = false;

protected:
    // Computes the levels; rows is the image height, cols its width. The
    // subclass then allocates its grid over the level table.
    void InitSpatialIndex(int rows, int cols, Spatial_Index_Data_Type kind, Spatial_Index_BlockSize blockExponent);
};

}  // namespace veltrosan
