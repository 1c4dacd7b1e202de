#pragma once

#include <algorithm>
#include <deque>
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

    // Region growing over records with a flags byte: 0x80 spreaded, 0x40
    // queued, 0x10 qualified, low nibble the direction that reached it
    // (1 up, 2 down, 3 right, 4 left, 5..8 the diagonals).
    template <typename T>
    bool isBlockAvailable(int level, int row, int col, T*** grid, bool checkSpreading) const;
    // Marks the block and all its descendants spreaded.
    template <typename T>
    void SetBlockSpreaded(int level, int row, int col, T*** grid) const;
    template <typename T>
    void SetBlockSpreading(int level, int row, int col, int dir, T*** grid) const;
    // One step: pops (level, row, column), widens bounds {first row, last
    // row, first column, last column, level}; mode 0 four, 1 eight neighbours.
    template <typename T>
    void Spreading(std::deque<int>& queue, int* bounds, T*** grid, int mode) const;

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

template <typename T>
bool VTSpatialIndex::isBlockAvailable(int level, int row, int col, T*** grid, bool checkSpreading) const
{
    if (level < 0 || level > topLevelExp - blockExp || row < 0 || col < 0 || row >= GetLevelRowsByLevel(level) ||
        col >= GetLevelColsByLevel(level))
        return false;
    const unsigned flags = grid[level][row][col].flags;
    return (flags & 0x80) == 0 && (!checkSpreading || (flags & 0x40) == 0);
}

template <typename T>
void VTSpatialIndex::SetBlockSpreaded(int level, int row, int col, T*** grid) const
{
    for (int i = 0; i <= level; ++i) {
        const int s = level - i;
        const int rEnd = std::min((row + 1) << s, GetLevelRowsByLevel(i));
        const int cEnd = std::min((col + 1) << s, GetLevelColsByLevel(i));
        for (int r = row << s; r < rEnd; ++r)
            for (int c = col << s; c < cEnd; ++c) {
                auto& flags = grid[i][r][c].flags;
                flags = static_cast<unsigned char>((flags & 0x3F) | 0x80);
            }
    }
}

template <typename T>
void VTSpatialIndex::SetBlockSpreading(int level, int row, int col, int dir, T*** grid) const
{
    auto& flags = grid[level][row][col].flags;
    flags = static_cast<unsigned char>((flags & 0xF0) | (dir & 0x0F) | 0x40);
}

template <typename T>
void VTSpatialIndex::Spreading(std::deque<int>& queue, int* b, T*** grid, int mode) const
{
    if (queue.size() < 3)
        return;
    const int l = queue.front();
    queue.pop_front();
    const int r = queue.front();
    queue.pop_front();
    const int c = queue.front();
    queue.pop_front();
    auto push = [&](int level, int row, int col, int dir) {
        if (!isBlockAvailable(level, row, col, grid, true))
            return;
        queue.push_back(level);
        queue.push_back(row);
        queue.push_back(col);
        SetBlockSpreading(level, row, col, dir, grid);
    };
    auto& flags = grid[l][r][c].flags;
    if (flags & 0x10) {
        SetBlockSpreaded(l, r, c, grid);
        const int bl = b[4];
        if (l == bl) {
            b[0] = std::min(std::min(b[0], r), GetLevelRowsByLevel(l) - 1);
            b[1] = std::min(std::max(b[1], r), GetLevelRowsByLevel(l) - 1);
            b[2] = std::min(std::min(b[2], c), GetLevelColsByLevel(l) - 1);
            b[3] = std::min(std::max(b[3], c), GetLevelColsByLevel(l) - 1);
        } else if (l < bl) {
            const int s = bl - l;
            b[0] = std::min(std::min(r, b[0] << s), GetLevelRowsByLevel(l) - 1);
            b[1] = std::min(std::max(((b[1] + 1) << s) - 1, r), GetLevelRowsByLevel(l) - 1);
            b[2] = std::min(std::min(c, b[2] << s), GetLevelColsByLevel(l) - 1);
            b[3] = std::min(std::max(((b[3] + 1) << s) - 1, c), GetLevelColsByLevel(l) - 1);
            b[4] = l;
        } else {
            const int s = l - bl;
            b[0] = std::min(std::min(b[0], r << s), GetLevelRowsByLevel(bl) - 1);
            b[1] = std::min(std::max(b[1], ((r + 1) << s) - 1), GetLevelRowsByLevel(bl) - 1);
            b[2] = std::min(std::min(b[2], c << s), GetLevelColsByLevel(bl) - 1);
            b[3] = std::min(std::max(b[3], ((c + 1) << s) - 1), GetLevelColsByLevel(bl) - 1);
        }
        push(l, r + 1, c, 2);
        push(l, r - 1, c, 1);
        push(l, r, c - 1, 4);
        push(l, r, c + 1, 3);
        if (mode == 1) {
            push(l, r + 1, c - 1, 5);
            push(l, r + 1, c + 1, 6);
            push(l, r - 1, c - 1, 7);
            push(l, r - 1, c + 1, 8);
        }
    } else {
        if (l == 0)
            SetBlockSpreaded(0, r, c, grid);
        const int d = flags & 0x0F;
        const int cr = 2 * r, cc = 2 * c;
        // Children at level l - 1 facing the side the block was reached from,
        // then (mark-matrix kind) the far children.
        static const int near[9][2][2] = {{{-1, -1}, {-1, -1}}, {{1, 1}, {1, 0}}, {{0, 1}, {0, 0}},
                                          {{0, 0}, {1, 0}},     {{0, 1}, {1, 1}}, {{0, 1}, {-1, -1}},
                                          {{0, 0}, {-1, -1}},   {{1, 1}, {-1, -1}}, {{1, 0}, {-1, -1}}};
        static const int far[5][2][2] = {{{-1, -1}, {-1, -1}}, {{0, 1}, {0, 0}}, {{1, 1}, {1, 0}},
                                         {{0, 1}, {1, 1}},     {{0, 0}, {1, 0}}};
        if (l > 0 && d >= 1 && d <= 8) {
            for (const auto& child : near[d])
                if (child[0] >= 0)
                    push(l - 1, cr + child[0], cc + child[1], d);
            if (dataKind == SIDT_MARK_MATRIX && d <= 4)
                for (const auto& child : far[d])
                    if (isBlockAvailable(l - 1, cr + child[0], cc + child[1], grid, true))
                        SetBlockSpreaded(l - 1, cr + child[0], cc + child[1], grid);
        }
    }
    flags = static_cast<unsigned char>(flags & 0xB0);
}

}  // namespace veltrosan
