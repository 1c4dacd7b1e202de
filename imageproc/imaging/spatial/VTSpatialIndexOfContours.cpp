/*
 * Keeps contour ids in a grid of square pixel blocks, so that contours near a place can be found
 * without scanning them all. Pixels become block coordinates by a right shift with blockExp, and
 * the ids are stored in level 0 blocks. Coarser levels are answered by turning a block of that
 * level into the range of base blocks it covers. The constructor must succeed first: with invalid
 * set, the insert, query and delete methods return without touching the grid.
 */
#include "falvex/VTSpatialIndexOfContours.h"

#include <algorithm>
#include <cstdint>

namespace veltrosan {

VTSpatialIndexOfContours::VTSpatialIndexOfContours(int rows, int cols, Spatial_Index_BlockSize blockSize)
{
    InitSpatialIndex(rows, cols, SIDT_CONTOURS, blockSize);
    if (!invalid) {
        m_grid.Allocate(levelTable->data(), GetLevelCount());
        m_root = m_grid.Root();
    }
}

void VTSpatialIndexOfContours::InsertContourToSpatialIndex(const std::vector<std::pair<VTPoint_<int>, bool>>& blocks,
                                                           int id)
{
    if (invalid)
        return;
    // A true second member marks a repeated block, which is skipped so that the id is not pushed
    // there twice. Blocks outside the grid are dropped silently.
    for (const auto& b : blocks)
        if (!b.second && Inside(b.first.y, b.first.x))
            At(b.first.y, b.first.x).ids.push_back(id);
}

void VTSpatialIndexOfContours::InsertContourToSpatialIndex(const std::vector<VTPoint_<int>>& points, int id)
{
    if (invalid)
        return;
    std::vector<std::pair<VTPoint_<int>, bool>> blocks;
    blocks.reserve(points.size());
    // The shift maps a pixel to its block: with blockExp 4, pixel (35, 17) falls in block (2, 1).
    for (const VTPoint_<int>& p : points)
        blocks.emplace_back(VTPoint_<int>(p.x >> blockExp, p.y >> blockExp), false);
    // Many contour points share a block. Sorting by x and then y brings equal blocks together,
    // which the neighbour comparison below relies on.
    std::sort(blocks.begin(), blocks.end(), [](const auto& a, const auto& b) {
        return a.first.x != b.first.x ? a.first.x < b.first.x : a.first.y < b.first.y;
    });
    // The first block of a run stays false and its repeats become true, so three points in one
    // block yield one id there.
    for (size_t i = 1; i < blocks.size(); ++i)
        blocks[i].second = blocks[i].first.x == blocks[i - 1].first.x && blocks[i].first.y == blocks[i - 1].first.y;
    InsertContourToSpatialIndex(blocks, id);
}

void VTSpatialIndexOfContours::InsetIdsVec(const std::vector<int>& ids, int row, int col)
{
    if (invalid || !Inside(row, col))
        return;
    // Ids are appended unchecked, so a block may hold repeats until removeDuplicateIdx is called
    // for it.
    auto& list = At(row, col).ids;
    list.insert(list.end(), ids.begin(), ids.end());
}

void VTSpatialIndexOfContours::removeDuplicateIdx(int row, int col, int level)
{
    if (invalid || level != 0 || !Inside(row, col))
        return;
    auto& list = At(row, col).ids;
    // std::unique drops only adjacent repeats, hence the sort. The block's ids end up in ascending
    // order, not insertion order.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

void VTSpatialIndexOfContours::DeleteGivenContour(const VTPoint_<int>& pixel, int id)
{
    const int row = pixel.y >> blockExp, col = pixel.x >> blockExp;
    if (invalid || !Inside(row, col))
        return;
    ContoursInfoForSpatialIndex& block = At(row, col);
    auto it = std::find(block.ids.begin(), block.ids.end(), id);
    if (it == block.ids.end())
        return;
    block.count -= 1;  // one level only
    // Swapping with the last id avoids shifting the rest, but the order of the list is not
    // preserved.
    std::iter_swap(it, block.ids.end() - 1);
    block.ids.pop_back();
}

void VTSpatialIndexOfContours::Clear()
{
    if (invalid)
        return;
    for (auto& block : m_grid.Records()) {
        block.ids.clear();
        block.count = 0;
    }
}

void VTSpatialIndexOfContours::DeleteSelectedContoursInBoundMatrix(const int* bounds, std::vector<int>& ids)
{
    // bounds holds first row, last row, first column, last column and level. The level limit keeps
    // the shift count below the width of int.
    if (invalid || !bounds || bounds[4] < 0 || bounds[4] > 30)
        return;
    const int s = bounds[4];
    const int rows0 = GetLevelRowsByLevel(0), cols0 = GetLevelColsByLevel(0);
    // The last row and column are inclusive, hence the + 1: rows 1 to 2 at level 2 cover base rows
    // 4 to 11.
    const int rEnd = std::min((bounds[1] + 1) << s, rows0), cEnd = std::min((bounds[3] + 1) << s, cols0);
    for (int r = std::max(0, bounds[0] << s); r < rEnd; ++r)
        for (int c = std::max(0, bounds[2] << s); c < cEnd; ++c) {
            ContoursInfoForSpatialIndex& block = At(r, c);
            int removed = 0;
            for (size_t k = 0; k < block.ids.size();) {
                auto hit = std::find(ids.begin(), ids.end(), block.ids[k]);
                if (hit == ids.end()) {
                    ++k;
                    continue;
                }
                // A match uses up one entry of the caller's ids, so the list shrinks to those not
                // found. An id listed once is removed from one place, the first in scan order.
                ids.erase(hit);
                // The next id slides into position k, so k must not advance after a removal.
                block.ids.erase(block.ids.begin() + static_cast<long>(k));
                ++removed;
            }
            block.count -= removed;
        }
}

void VTSpatialIndexOfContours::GetContourSetInBlockSet(const std::vector<VTPoint_<int>>& blocks,
                                                       std::vector<int>& out) const
{
    if (invalid)
        return;
    for (const auto& b : blocks)
        if (Inside(b.y, b.x)) {
            // Results are added to whatever out already holds, unlike GetContourSetInBlock, which
            // empties it first. An id present in several of the blocks is returned several times.
            const auto& ids = At(b.y, b.x).ids;
            out.insert(out.end(), ids.begin(), ids.end());
        }
}

void VTSpatialIndexOfContours::GetContourSetInBlock(int level, int row, int col, std::vector<int>& out) const
{
    out.clear();
    if (invalid || level < 0 || level > 30)
        return;
    // A block of the level spans 2^level base blocks each way; products, not
    // shifts, so that a block before the first (negative) covers nothing.
    const int64_t span = int64_t{1} << level;
    const int64_t rows = GetLevelRowsByLevel(0);
    const int64_t cols = GetLevelColsByLevel(0);
    // Level 1, row 2 gives span 2 and base rows 4 and 5. Adding in 64 bits keeps row + 1 from
    // overflowing.
    const int rEnd = static_cast<int>(std::clamp<int64_t>((row + int64_t{1}) * span, 0, rows));
    const int cEnd = static_cast<int>(std::clamp<int64_t>((col + int64_t{1}) * span, 0, cols));
    // Clamping the start to the end makes a block beyond the grid an empty range.
    const int rBegin = static_cast<int>(std::clamp<int64_t>(row * span, 0, rEnd));
    const int cBegin = static_cast<int>(std::clamp<int64_t>(col * span, 0, cEnd));
    for (int r = rBegin; r < rEnd; ++r)
        for (int c = cBegin; c < cEnd; ++c) {
            const auto& ids = At(r, c).ids;
            out.insert(out.end(), ids.begin(), ids.end());
        }
}

void VTSpatialIndexOfContours::CalcContainSegmentBlocks(const VT_LineSegmentEnhanced& seg,
                                                        std::vector<VTPoint_<int>>& out) const
{
    out.clear();
    if (invalid)
        return;
    const int x0 = seg.startPoint.x >> blockExp, y0 = seg.startPoint.y >> blockExp;
    const int x1 = seg.endPoint.x >> blockExp, y1 = seg.endPoint.y >> blockExp;
    if (x0 == x1 && y0 == y1) {
        if (Inside(y0, x0))
            out.emplace_back(x0, y0);
        return;
    }
    // The result is the full rectangle between the two end blocks, not just the blocks the segment
    // crosses: ends in (0, 0) and (2, 1) give six blocks. Clamping drops the part outside the
    // grid.
    const int rEnd = std::min(std::max(y0, y1), GetLevelRowsByLevel(0) - 1);
    const int cEnd = std::min(std::max(x0, x1), GetLevelColsByLevel(0) - 1);
    for (int r = std::max(0, std::min(y0, y1)); r <= rEnd; ++r)
        for (int c = std::max(0, std::min(x0, x1)); c <= cEnd; ++c)
            out.emplace_back(c, r);
}

}  // namespace veltrosan
