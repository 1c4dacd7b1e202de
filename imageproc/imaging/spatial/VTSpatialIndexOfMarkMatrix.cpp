/*
 * Counts selected contours per block on all levels of a pyramid, to find where they are dense.
 * Inserting a contour stores its id in the base block and raises the count of the block above it
 * on each level. CalcScoreForAllLevel turns those counts into percentages and flags, so it has to
 * run after the insertions. GetMaxScoreNeededNum searches the counts directly, and
 * GetRegionOfInterest spreads out from a block given in bounds.
 */
#include "falvex/VTSpatialIndexOfMarkMatrix.h"

#include <algorithm>

namespace veltrosan {

VTSpatialIndexOfMarkMatrix::VTSpatialIndexOfMarkMatrix(int rows, int cols, Spatial_Index_BlockSize blockSize)
{
    InitSpatialIndex(rows, cols, SIDT_MARK_MATRIX, blockSize);
    if (!invalid)
        m_grid.Allocate(levelTable->data(), GetLevelCount());
}

void VTSpatialIndexOfMarkMatrix::Reset(bool keepSecondIds)
{
    for (auto& block : m_grid.Records()) {
        block.flags = 0;
        block.score = 0;
        block.count = 0;
        block.selectedIds.clear();
        if (!keepSecondIds)
            block.secondIds.clear();
    }
}

int VTSpatialIndexOfMarkMatrix::getScoreOfIndex(int level, int row, int col) const
{
    if (invalid || level < 0 || level >= GetLevelCount() || row < 0 || col < 0 || row >= GetLevelRowsByLevel(level) ||
        col >= GetLevelColsByLevel(level))
        return -1;
    // The cast is needed because this method is const while the grid access is not. The block is
    // only read.
    return const_cast<SpatialIndexGrid<MarkMatrixInfoForSpatialIndex>&>(m_grid).Root()[level][row][col].score;
}

// Scores the given level and the finer ones below it. One level down, a block has a quarter of the
// area, so the expected count is divided by four while the threshold is halved. With expected 16
// and threshold 40, the next level expects 4 and needs 20, so 3 contours score 75 and set flag
// 0x10.
void VTSpatialIndexOfMarkMatrix::CalcScoreForAllLevel(int expected, int level, int threshold)
{
    if (invalid)
        return;
    auto*** grid = m_grid.Root();
    for (int i = 0; level - i >= 0; ++i) {
        const int k = level - i;
        // Skips levels above the top one and stops the shifts from reaching the width of int.
        if (k + blockExp > topLevelExp || 2 * i >= 31)
            continue;
        const int levelExpected = expected >> (2 * i);
        const int levelThreshold = threshold >> i;
        // Once the blocks outnumber the expected contours, levelExpected would shift down to 0.
        // Forcing the score to 0 avoids that division: with expected 10 this starts at i = 2,
        // where 16 > 10.
        const bool tooFine = (1LL << (2 * i)) > expected;
        for (int r = 0; r < GetLevelRowsByLevel(k); ++r)
            for (int c = 0; c < GetLevelColsByLevel(k); ++c) {
                MarkMatrixInfoForSpatialIndex& block = grid[k][r][c];
                const int score = tooFine ? 0 : std::min(100, static_cast<int>(block.count * 100LL / levelExpected));
                block.score = static_cast<int8_t>(score);
                block.flags = score >= levelThreshold ? 0x10 : 0;
            }
    }
}

int VTSpatialIndexOfMarkMatrix::GetMaxScoreNeededNum(int minNeeded, int* bounds, bool, bool)
{
    if (invalid || !bounds)
        return -1;
    auto*** grid = m_grid.Root();
    // The best count carries over between levels, so a coarser block must beat the finer ones. The
    // search ends at the finest level that reaches minNeeded. Blocks with flag 0x80 are passed
    // over, and bounds may be changed even when -1 is returned.
    int best = 0;
    for (int k = 0; k < GetLevelCount(); ++k) {
        bounds[4] = k;
        for (int r = 0; r < GetLevelRowsByLevel(k); ++r)
            for (int c = 0; c < GetLevelColsByLevel(k); ++c) {
                const MarkMatrixInfoForSpatialIndex& block = grid[k][r][c];
                if ((block.flags & 0x80) == 0 && block.count > best) {
                    bounds[0] = r;
                    bounds[2] = c;
                    best = block.count;
                }
            }
        if (best >= minNeeded) {
            bounds[1] = bounds[0];
            bounds[3] = bounds[2];
            return best;
        }
    }
    return -1;
}

void VTSpatialIndexOfMarkMatrix::Clear()
{
    if (!invalid)
        Reset(false);
}

void VTSpatialIndexOfMarkMatrix::ClearGoodContourOfIndex(int row, int col)
{
    if (invalid || row < 0 || col < 0 || row >= GetLevelRowsByLevel(0) || col >= GetLevelColsByLevel(0))
        return;
    auto*** grid = m_grid.Root();
    const int n = static_cast<int>(grid[0][row][col].selectedIds.size());
    // The same number must leave every level, or the coarse counts would no longer match the base
    // lists. Base row 5 belongs to row 1 at level 2.
    for (int l = 0; l < GetLevelCount(); ++l)
        grid[l][row >> l][col >> l].count -= n;
    grid[0][row][col].selectedIds.clear();
}

void VTSpatialIndexOfMarkMatrix::InsertSelectedContourIntoSpatialIndex(int id, const VTPoint_<int>& pixel)
{
    if (invalid || pixel.x < 0 || pixel.y < 0 || (pixel.y >> blockExp) >= GetLevelRowsByLevel(0) ||
        (pixel.x >> blockExp) >= GetLevelColsByLevel(0))
        return;
    auto*** grid = m_grid.Root();
    grid[0][pixel.y >> blockExp][pixel.x >> blockExp].selectedIds.push_back(id);
    for (int l = 0; l < GetLevelCount(); ++l)
        grid[l][pixel.y >> (blockExp + l)][pixel.x >> (blockExp + l)].count += 1;
}

void VTSpatialIndexOfMarkMatrix::InsertSelectedContourSetIntoSpatialIndex(const std::vector<VTPoint_<int>>& pixels)
{
    if (invalid)
        return;
    // secondIds survive this refill. The ids inserted below are positions in pixels, and a pixel
    // outside the grid uses up its id without being stored.
    Reset(true);
    for (size_t n = 0; n < pixels.size(); ++n)
        InsertSelectedContourIntoSpatialIndex(static_cast<int>(n), pixels[n]);
}

bool VTSpatialIndexOfMarkMatrix::GetRegionOfInterest(int* bounds, int)
{
    if (invalid || !bounds)
        return false;
    const int l = bounds[4], r = bounds[0], c = bounds[2];
    if (l < 0 || l >= GetLevelCount() || r < 0 || c < 0 || r >= GetLevelRowsByLevel(l) || c >= GetLevelColsByLevel(l))
        return false;
    // Three consecutive values, level, row and column, describe the starting block.
    std::deque<int> queue{l, r, c};
    while (!queue.empty())
        Spreading(queue, bounds, m_grid.Root(), 0);
    return true;
}

}  // namespace veltrosan
