/*
 * Registers contour lines in the blocks they pass through, on one or more levels of a block
 * pyramid, so that lines near a block can be looked up. A line's entry in a block records its
 * index, where its ends lie in that block and whether the line's midpoint is there. Insertion
 * computes the block list of a line and hands it to PutLineInfoToSpatailIndex level by level.
 * Inserting on all levels also caches the block lists, which GetLineBlocks then serves.
 */
#include "falvex/VTSpatialIndexOfLines.h"

#include <algorithm>

namespace veltrosan {

// The result is a set of edge bits: 8 left, 4 top, 2 right, 1 bottom, with corners as sums and 15
// for the interior. With shift 4, block (1, 0) spans x 16 to 31 and y 0 to 15, so (16, 0) gives
// 12, (31, 7) gives 2 and (20, 5) gives 15.
int CalcPositionOfPointInBlock(const VTPoint_<int>& p, const VTPoint_<int>& block, int shift)
{
    const int left = block.x << shift, top = block.y << shift;
    const int right = left + (1 << shift) - 1, bottom = top + (1 << shift) - 1;
    if (left < p.x && p.x < right) {
        if (top < p.y && p.y < bottom)
            return 15;
    } else if (p.x == left) {
        return p.y == top ? 12 : (p.y == bottom ? 9 : 8);
    } else if (p.x == right) {
        return p.y == top ? 6 : (p.y == bottom ? 3 : 2);
    }
    return p.y == top ? 4 : (p.y == bottom ? 1 : 0);
}

// Lists the neighbours that touch a point at the given position: one for an edge, three for a
// corner. Position 3, the bottom right corner, yields the right, diagonal and lower blocks.
// Interior points add none, and neighbours outside the grid are left out.
void CalcBoundaryNearbyBlockIndexs(int position, const VTPoint_<int>& b, std::vector<VTPoint_<int>>& out, int rows,
                                   int cols)
{
    auto add = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < cols && y < rows)
            out.emplace_back(x, y);
    };
    switch (position) {
    case 1: add(b.x, b.y + 1); break;
    case 2: add(b.x + 1, b.y); break;
    case 3: add(b.x + 1, b.y); add(b.x + 1, b.y + 1); add(b.x, b.y + 1); break;
    case 4: add(b.x, b.y - 1); break;
    case 6: add(b.x, b.y - 1); add(b.x + 1, b.y - 1); add(b.x + 1, b.y); break;
    case 8: add(b.x - 1, b.y); break;
    case 9: add(b.x, b.y + 1); add(b.x - 1, b.y + 1); add(b.x - 1, b.y); break;
    case 12: add(b.x - 1, b.y); add(b.x - 1, b.y - 1); add(b.x, b.y - 1); break;
    default: break;
    }
}

VTSpatialIndexOfLines::VTSpatialIndexOfLines(int rows, int cols, Spatial_Index_BlockSize blockSize)
{
    InitSpatialIndex(rows, cols, SIDT_LINES, blockSize);
    if (!invalid)
        m_grid.Allocate(levelTable->data(), GetLevelCount());
}

// The blocks must run from the start of the line to its end, because the front block is paired
// with ends[0] and the back block with ends[1].
void VTSpatialIndexOfLines::PutLineInfoToSpatailIndex(const std::vector<VTPoint_<int>>& blocks,
                                                      const VTPoint_<int>* ends, int lineId, int level)
{
    if (invalid || blocks.empty())
        return;
    const int s = blockExp + level;
    const int rows = GetLevelRowsByLevel(level), cols = GetLevelColsByLevel(level);
    LinesInfoForSpatialIndex** grid = m_grid.Root()[level];
    auto put = [&](const VTPoint_<int>& b, uint8_t positions, uint8_t mid) {
        if (b.x < 0 || b.y < 0 || b.x >= cols || b.y >= rows)
            return;
        grid[b.y][b.x].lines.push_back(LineInfoContainedInBlock{lineId, positions, mid});
    };
    if (blocks.size() == 1) {
        // Both ends share this block, so the start code goes in the high four bits and the end
        // code in the low four: 12 and 15 pack to 207.
        const int code = CalcPositionOfPointInBlock(ends[0], blocks[0], s) * 16 +
                         CalcPositionOfPointInBlock(ends[1], blocks[0], s);
        put(blocks[0], static_cast<uint8_t>(code), 0);
        return;
    }
    // The midpoint is found in pixels before it is reduced to a block. If it falls in the first or
    // last block, no entry gets the mid mark, since the loop visits inner blocks only.
    const VTPoint_<int> midBlock(((ends[0].x + ends[1].x) >> 1) >> s, ((ends[0].y + ends[1].y) >> 1) >> s);
    put(blocks.front(), static_cast<uint8_t>(CalcPositionOfPointInBlock(ends[0], blocks.front(), s) * 16), 0);
    for (size_t i = 1; i + 1 < blocks.size(); ++i)
        put(blocks[i], 0, blocks[i] == midBlock ? 1 : 0);
    put(blocks.back(), static_cast<uint8_t>(CalcPositionOfPointInBlock(ends[1], blocks.back(), s)), 0);
}

// Replaces flagged lines in place: each new line takes the next index whose changed flag is set,
// in ascending order. The changed array needs an entry for each element of lines. Entries are
// updated at level 0.
void VTSpatialIndexOfLines::ChangeLinesSpatialIndex(std::vector<VT_ContourLine>& lines,
                                                    const std::vector<VT_ContourLine>& newLines, bool* changed)
{
    if (invalid)
        return;
    const int rows = GetLevelRowsByLevel(0), cols = GetLevelColsByLevel(0);
    LinesInfoForSpatialIndex** grid = m_grid.Root()[0];
    size_t next = 0;
    std::vector<VTPoint_<int>> newBlocks, oldBlocks;
    for (const auto& line : newLines) {
        CalcSpatialIndexsThroughLine(newBlocks, line, 0);
        size_t c = next;
        while (c < lines.size() && !changed[c])
            ++c;
        // With no flagged index left, the new line is ignored.
        if (c >= lines.size())
            continue;
        // The old blocks must be worked out before lines[c] is overwritten, or the stale entries
        // could not be located.
        CalcSpatialIndexsThroughLine(oldBlocks, lines[c], 0);
        for (const auto& b : oldBlocks) {
            if (b.x < 0 || b.y < 0 || b.x >= cols || b.y >= rows)
                continue;
            auto& entries = grid[b.y][b.x].lines;
            for (size_t k = 0; k < entries.size(); ++k)
                if (entries[k].lineId == static_cast<int>(c)) {
                    // The last entry fills the gap, so entry order within a block carries no
                    // meaning.
                    entries[k] = entries.back();
                    entries.pop_back();
                    break;
                }
        }
        const VTPoint_<int> ends[2] = {line.startPoint, line.endPoint};
        PutLineInfoToSpatailIndex(newBlocks, ends, static_cast<int>(c), 0);
        lines[c] = line;
        changed[c] = false;
        next = c + 1;
    }
}

void VTSpatialIndexOfLines::InsertLinesToSpatialIndex(const std::vector<VT_ContourLine>& lines, bool allLevels)
{
    if (invalid)
        return;
    const int levels = GetLevelCount();
    const int count = static_cast<int>(lines.size());
    if (allLevels && (m_blockCache.empty() || m_cachedLines != count)) {
        m_blockCache.assign(static_cast<size_t>(levels) * static_cast<size_t>(count), {});
        m_cachedLines = count;
    }
    std::vector<VTPoint_<int>> scratch;
    for (int n = 0; n < count; ++n) {
        const VT_ContourLine& line = lines[static_cast<size_t>(n)];
        int top = 0;
        if (allLevels) {
            const float half = line.GetRealLength() / 2;
            int i = 14;
            // Picks the first exponent whose length reaches half the line, or 14 if none does.
            // Long lines are therefore registered on more levels than short ones.
            for (int k = 1; k <= 14; ++k)
                if (static_cast<float>(c_Level2length[k]) >= half) {
                    i = k;
                    break;
                }
            // Clamping keeps the level inside the pyramid. With blockExp 4 and exponent 6, top is
            // 2 and the line enters levels 0 to 2.
            i = std::min(std::max(i, blockExp), topLevelExp);
            top = i - blockExp;
        }
        const VTPoint_<int> ends[2] = {line.startPoint, line.endPoint};
        for (int v = 0; v <= top; ++v) {
            auto& blocks = allLevels ? m_blockCache[static_cast<size_t>(v) * count + n] : scratch;
            CalcSpatialIndexsThroughLine(blocks, line, v);
            PutLineInfoToSpatailIndex(blocks, ends, n, v);
        }
    }
    m_built = 1;
}

void VTSpatialIndexOfLines::RebuildLinesSpatialIndex(const std::vector<VT_ContourLine>& lines, bool allLevels)
{
    if (invalid)
        return;
    const int rows = GetLevelRowsByLevel(0), cols = GetLevelColsByLevel(0);
    LinesInfoForSpatialIndex** grid = m_grid.Root()[0];
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            grid[r][c].lines.clear();
    InsertLinesToSpatialIndex(lines, allLevels);
}

const std::vector<VTPoint_<int>>* VTSpatialIndexOfLines::GetLineBlocks(int level, int line) const
{
    if (m_blockCache.empty() || level < 0 || level >= GetLevelCount() || line < 0 || line >= m_cachedLines)
        return nullptr;
    // The pointer refers to the cache itself and must not be kept across an insertion that
    // reassigns it.
    return &m_blockCache[static_cast<size_t>(level) * m_cachedLines + line];
}

}  // namespace veltrosan
