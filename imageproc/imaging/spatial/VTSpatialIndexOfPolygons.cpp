/*
 * Files polygons and lines by position in a block grid and sums their numbers up a pyramid, so
 * that the smallest block holding enough of them can be found. Ids are stored at level 0, while
 * the counts exist on each level. The insert methods add ids and then run the summation, after
 * which GetMinBlockWithGivenNumOfPolygons can pick a block and GetPolygonIndexSetInBlock can list
 * its ids. The flag m_cleared records that the grid is empty, so that repeated clearing costs
 * nothing.
 */
#include "falvex/VTSpatialIndexOfPolygons.h"

#include <algorithm>
#include <ctime>

#include "ostrune/VTLog.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {

namespace {

// Yields 0 when level 1 text logging is off, which spares the clock call. The value serves only
// for the duration written to the log.
int ProcessorMs()
{
    if (!VTLog::m_instance.AllowLogging(1, kLogModeText))
        return 0;
    return static_cast<int>(static_cast<double>(clock()) / CLOCKS_PER_SEC * 1000);
}

VTPoint_<int> Middle(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    // The shift rounds down, so x values 3 and 6 give 4.
    return VTPoint_<int>((a.x + b.x) >> 1, (a.y + b.y) >> 1);
}

}  // namespace

VTSpatialIndexOfPolygons::VTSpatialIndexOfPolygons(int rows, int cols, Spatial_Index_BlockSize blockSize)
{
    InitSpatialIndex(rows, cols, SIDT_POLYGONS, blockSize);
    if (!invalid)
        m_grid.Allocate(levelTable->data(), GetLevelCount());
}

void VTSpatialIndexOfPolygons::AddId(const VTPoint_<int>& pixel, int id)
{
    const int row = pixel.y >> blockExp, col = pixel.x >> blockExp;
    // Negative pixels stay negative after the shift and are rejected here. An id outside the grid
    // is dropped without notice.
    if (row < 0 || col < 0 || row >= GetLevelRowsByLevel(0) || col >= GetLevelColsByLevel(0))
        return;
    m_grid.Root()[0][row][col].ids.push_back(id);
}

void VTSpatialIndexOfPolygons::InsertBlocksToSpatialIndex(const std::vector<CodeConnBlock>& blocks,
                                                          const std::vector<ContourInfo>& infos, RecordPtType mode,
                                                          const std::vector<CodeConnBlock>* extra)
{
    if (invalid)
        return;
    VTLog::m_instance.WriteFuncStartLog(1, "InsertBlocksToSpatialIndex");
    const int start = ProcessorMs();
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "RecodePointTypeCenterPoint %d", static_cast<int>(mode));
    // A block is left out only if its contour index is valid and that contour is set aside.
    // Without a valid index there is nothing to consult, so the block takes part.
    auto takesPart = [&](const CodeConnBlock& b) {
        return b.contourIdx < 0 || b.contourIdx >= static_cast<int>(infos.size()) ||
               !infos[static_cast<size_t>(b.contourIdx)].setAside;
    };
    auto registerBlock = [&](const CodeConnBlock& b, int id) {
        const VTPoint_<int>* p = b.vertices;
        switch (mode) {
        case RPT_CENTRE_POINT: AddId(b.center, id); break;
        case RPT_FIRST_BOUND_EDGE_MIDDLE:
            // firstEdgePairBound selects which pair of opposite edges is used. This mode takes one
            // edge of the pair, p[0]p[1] or p[1]p[2], and the next mode takes the edge facing it.
            AddId(b.firstEdgePairBound ? Middle(p[0], p[1]) : Middle(p[1], p[2]), id);
            break;
        case RPT_SECOND_BOUND_EDGE_MIDDLE:
            AddId(b.firstEdgePairBound ? Middle(p[2], p[3]) : Middle(p[3], p[0]), id);
            break;
        case RPT_ALL_COVERED_BLOCKS: {
            std::vector<VTPoint_<int>> cells;
            // The quadrilateral's pixel walk bounds in pixels: the grid's extent.
            VT_Quad(p).GetAllPixels(cells, VPM_CONNECTED_LINE, blockExp, GetLevelColsByLevel(0) << blockExp,
                                    GetLevelRowsByLevel(0) << blockExp);
            // The cells are block coordinates already, so they index the grid without a shift. One
            // polygon may be listed in many blocks here and is then counted once per block.
            for (const auto& c : cells)
                if (c.x >= 0 && c.y >= 0 && c.x < GetLevelColsByLevel(0) && c.y < GetLevelRowsByLevel(0))
                    m_grid.Root()[0][c.y][c.x].ids.push_back(id);
            break;
        }
        default: break;
        }
    };
    for (size_t i = 0; i < blocks.size(); ++i)
        if (takesPart(blocks[i]))
            registerBlock(blocks[i], static_cast<int>(i));
    // Extra blocks are numbered after the main ones: with 10 blocks, the first extra has id 10.
    // Blocks that do not take part keep their number, so ids stay valid as positions. The mode
    // covering whole areas ignores the extras.
    if (extra && mode != RPT_ALL_COVERED_BLOCKS)
        for (size_t i = 0; i < extra->size(); ++i)
            if (takesPart((*extra)[i]))
                registerBlock((*extra)[i], static_cast<int>(blocks.size() + i));
    m_cleared = false;
    SumUpNumOfPolygonsInAllLevel();
    VTLog::m_instance.WriteFuncEndLog(1, "InsertBlocksToSpatialIndex", ProcessorMs() - start);
}

void VTSpatialIndexOfPolygons::InsertLinesIntoSpatialIndex(std::vector<VT_ContourLine>& lines)
{
    if (invalid)
        return;
    for (size_t n = 0; n < lines.size(); ++n)
        AddId(lines[n].CalcMiddlePointCoord(), static_cast<int>(n));
    // A line index is filled once; ClearSpatialIndex must be able to empty it.
    m_cleared = false;
    SumUpNumOfPolygonsInAllLevel();
}

// Base counts are set from the id lists, but the coarser counts are added to. They must therefore
// be zero on entry for the sums to match the lists.
void VTSpatialIndexOfPolygons::SumUpNumOfPolygonsInAllLevel()
{
    if (invalid)
        return;
    auto*** grid = m_grid.Root();
    const int levels = GetLevelCount();
    for (int r = 0; r < GetLevelRowsByLevel(0); ++r)
        for (int c = 0; c < GetLevelColsByLevel(0); ++c) {
            PolygonsInfoForSpatialIndex& block = grid[0][r][c];
            block.count = static_cast<int>(block.ids.size());
            // An empty block adds nothing to the levels above.
            if (block.count == 0)
                continue;
            // Shifting by l finds the ancestor block: base block (5, 6) adds to (2, 3) at level 1
            // and (1, 1) at level 2.
            for (int l = 1; l < levels; ++l)
                grid[l][r >> l][c >> l].count += block.count;
        }
}

// On entry bounds[4] gives the level to start from. Levels are tried from fine to coarse, and the
// first one with a block of at least minCount wins.
bool VTSpatialIndexOfPolygons::GetMinBlockWithGivenNumOfPolygons(int minCount, int* bounds) const
{
    if (invalid || !bounds)
        return false;
    auto*** grid = const_cast<SpatialIndexGrid<PolygonsInfoForSpatialIndex>&>(m_grid).Root();
    for (int level = std::max(0, bounds[4]); level < GetLevelCount(); ++level) {
        int best = 0;
        for (int r = 0; r < GetLevelRowsByLevel(level); ++r)
            for (int c = 0; c < GetLevelColsByLevel(level); ++c) {
                const int count = grid[level][r][c].count;
                // The strict comparison keeps the first block in row order when counts are equal.
                if (count >= minCount && count > best) {
                    bounds[0] = bounds[1] = r;
                    bounds[2] = bounds[3] = c;
                    bounds[4] = level;
                    best = count;
                }
            }
        if (best >= minCount)
            return true;
    }
    return false;
}

void VTSpatialIndexOfPolygons::GetPolygonIndexSetInBlock(int level, int row, int col, std::vector<int>& out) const
{
    out.clear();
    if (invalid || level < 0 || level >= GetLevelCount())
        return;
    auto*** grid = const_cast<SpatialIndexGrid<PolygonsInfoForSpatialIndex>&>(m_grid).Root();
    // Level 2, row 1 covers base rows 4 to 7, cut off at the grid edge. A polygon filed in several
    // of these blocks appears repeatedly in out.
    const int rEnd = std::min((row + 1) << level, GetLevelRowsByLevel(0));
    const int cEnd = std::min((col + 1) << level, GetLevelColsByLevel(0));
    for (int r = std::max(0, row << level); r < rEnd; ++r)
        for (int c = std::max(0, col << level); c < cEnd; ++c) {
            const auto& ids = grid[0][r][c].ids;
            out.insert(out.end(), ids.begin(), ids.end());
        }
}

// Lowers the counts above this pixel on each level but leaves the id lists alone, so
// GetPolygonIndexSetInBlock still returns the polygon. A later summation would set the base count
// from the list again.
void VTSpatialIndexOfPolygons::EraseGivenPolygonsCountInfo(const VTPoint_<int>& pixel)
{
    if (invalid)
        return;
    auto*** grid = m_grid.Root();
    for (int l = 0; l < GetLevelCount(); ++l) {
        const int r = pixel.y >> (blockExp + l), c = pixel.x >> (blockExp + l);
        if (r >= 0 && c >= 0 && r < GetLevelRowsByLevel(l) && c < GetLevelColsByLevel(l))
            grid[l][r][c].count -= 1;
    }
}

void VTSpatialIndexOfPolygons::ClearSpatialIndex()
{
    if (invalid || m_cleared)
        return;
    for (auto& block : m_grid.Records()) {
        block.ids.clear();
        block.count = 0;
    }
    m_cleared = true;
}

void VTSpatialIndexOfPolygons::AddPolygonId(const VTPoint_<int>& pixel, int id)
{
    if (invalid)
        return;
    // Stores the id without changing any count. Searches by count do not see it until
    // SumUpNumOfPolygonsInAllLevel has run.
    AddId(pixel, id);
    // Without this reset, ClearSpatialIndex would return early and leave the new id behind.
    m_cleared = false;
}

}  // namespace veltrosan
