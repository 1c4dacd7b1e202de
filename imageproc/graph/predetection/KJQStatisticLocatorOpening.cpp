// Opening of sparse regions on the level-0 block grid: erode to dense cores,
// then grow each core back into its own output region.
#include <algorithm>
#include <deque>
#include <utility>

#include "graph/predetection/KJQStatisticLocatorBasedOnPixelValue.h"

namespace veltrosan {

namespace {

// The first two are bits of erosionFlags, the last two are values of regionLabel. All label
// values, including the 254 and 255 used briefly in DealErode, have to differ from Label(), as
// they are told apart by comparison.
constexpr uint8_t kQueued = 64;
constexpr uint8_t kMarked = 32;
constexpr uint8_t kEroded = 100;
constexpr uint8_t kKeptCore = 50;

// Extends a rectangle of first row, last row, first column, last column. It relies on SetEmpty
// having been called first, and a rectangle that never grew is recognised by its last row lying
// before its first.
void Grow(int* rect, int y, int x)
{
    rect[0] = std::min(rect[0], y);
    rect[1] = std::max(rect[1], y);
    rect[2] = std::min(rect[2], x);
    rect[3] = std::max(rect[3], x);
}

}  // namespace

// Peels the region layer by layer until a dense core remains, notes its round and number of steps,
// and repeats for the next core. Afterwards Dilate regrows each core by the same number of steps
// and the results go to out. required is a fill rate in percent, and each round owns one bit of
// roundBits, so there may be no more than eight rounds.
void KJQStatisticLocatorBasedOnPixelValue::Open(int* rect, int required, RegionList& out)
{
    const int saved[4] = {rect[0], rect[1], rect[2], rect[3]};
    const int margin = m_findAccurateBoundary ? 0 : m_blockSize;
    std::deque<std::pair<int, int>> cores;
    int round = 0, steps = 0;
    while (round < 7) {
        ++steps;
        const int result = Erode(rect, round, steps);
        // This piece vanished or became too small. If leaving out its peeled blocks tightens the
        // original rectangle enough to make it dense, that rectangle is the whole result;
        // otherwise the same round goes on with another piece.
        if (result == -1) {
            steps = 0;
            std::copy(saved, saved + 4, rect);
            if (ReCalcOutMatrixAfterCor(rect) && CalcVaildAreaRate(rect) >= required) {
                PushBackLocationInfo(out, rect, margin);
                ErodeRecovery(saved);
                return;
            }
            continue;
        }
        // Dense enough: the remaining blocks are relabelled as a core and the next round starts
        // from the full rectangle. A lower rate falls through, and the next call peels one more
        // layer from the shrunken rectangle.
        if (result >= required) {
            for (int y = rect[0]; y <= rect[1]; ++y)
                for (int x = rect[2]; x <= rect[3]; ++x)
                    if (m_levelGrid[0][y][x].regionLabel == Label())
                        m_levelGrid[0][y][x].regionLabel = kKeptCore;
            cores.emplace_back(round, steps);
            ++round;
            steps = 0;
            std::copy(saved, saved + 4, rect);
        }
        if (result == -2) {
            if (round == 0)
                for (int y = saved[0]; y <= saved[1]; ++y)
                    for (int x = saved[2]; x <= saved[3]; ++x)
                        if (m_levelGrid[0][y][x].regionLabel == kEroded)
                            m_levelGrid[0][y][x].regionLabel = Label();
            break;
        }
    }
    for (const auto& core : cores) {
        bool more;
        // Pieces that split apart during erosion can share a round bit, so Dilate is repeated
        // until it reports none left.
        do {
            more = Dilate(core.first, core.second, rect);
            if (rect[1] >= rect[0] && rect[3] >= rect[2])
                PushBackLocationInfo(out, rect, margin);
        } while (more);
    }
    ErodeRecovery(saved);
}

// Removes one layer from one connected piece and returns the fill rate of what is left, -1 if the
// piece is finished, or -2 if there is no block to start from. rect is the search area on entry
// and the remaining bounds on return.
int KJQStatisticLocatorBasedOnPixelValue::Erode(int* rect, int round, int& steps)
{
    const uint8_t bit = static_cast<uint8_t>(1u << round);
    const int in[4] = {rect[0], rect[1], rect[2], rect[3]};
    const int rows0 = LevelRows(0), cols0 = LevelCols(0);
    SetEmpty(rect);
    std::deque<std::pair<int, int>> queue;
    for (int y = in[0]; y <= in[1] && queue.empty(); ++y) {
        for (int x = in[2]; x <= in[3]; ++x) {
            ColorsInfoForSpatialIndex& b = m_levelGrid[0][y][x];
            if (!IsRegionBlock(b))
                continue;
            // A start block is one unused by earlier rounds on the first step, one already in this
            // round, or one cut off earlier. A cut-off piece resumes from its stored step, so the
            // count passed to Dilate matches its own erosion.
            if ((steps == 1 && b.roundBits == 0) || (b.roundBits & bit) || b.cutOffStep != 0) {
                if (b.cutOffStep != 0)
                    steps = b.cutOffStep + 1;
                b.erosionFlags |= kQueued;
                b.roundBits |= bit;
                queue.emplace_back(y, x);
                break;
            }
        }
    }
    if (queue.empty())
        return -2;
    while (!queue.empty()) {
        const auto [y, x] = queue.front();
        queue.pop_front();
        Grow(rect, y, x);
        int n = 0;
        for (int yy = std::max(0, y - 1); yy <= std::min(rows0 - 1, y + 1); ++yy)
            for (int xx = std::max(0, x - 1); xx <= std::min(cols0 - 1, x + 1); ++xx) {
                ColorsInfoForSpatialIndex& w = m_levelGrid[0][yy][xx];
                if (!IsRegionBlock(w))
                    continue;
                ++n;
                w.roundBits |= bit;
                if (!(w.erosionFlags & kQueued)) {
                    w.erosionFlags |= kQueued;
                    queue.emplace_back(yy, xx);
                }
            }
        // The count includes the block itself, so a straight edge has 6 and a corner 4, and both
        // are peeled: a solid 5 by 5 patch shrinks to 3 by 3. Blocks on the grid border see at
        // most 6 and go too. Marking first and removing later keeps each count independent of the
        // visiting order.
        if (n >= 1 && n <= 6)
            m_levelGrid[0][y][x].erosionFlags |= kMarked;
    }
    const int bounds[4] = {rect[0], rect[1], rect[2], rect[3]};
    const int result = DealErode(rect, bit);
    bool inside = false;
    for (int y = 0; y < rows0; ++y)
        for (int x = 0; x < cols0; ++x) {
            ColorsInfoForSpatialIndex& b = m_levelGrid[0][y][x];
            const bool in_b = y >= bounds[0] && y <= bounds[1] && x >= bounds[2] && x <= bounds[3];
            // A block that still carries the round bit but lies outside the visited bounds was
            // separated by an earlier step. It leaves this round and remembers the step for a
            // later start.
            if (!in_b && (b.roundBits & bit)) {
                b.roundBits = static_cast<uint8_t>(b.roundBits & ~bit);
                if (IsRegionBlock(b))
                    b.cutOffStep = static_cast<uint8_t>(steps);
            }
            if (in_b && IsRegionBlock(b))
                inside = true;
        }
    if (!inside)
        return -1;
    const int m = std::min(rows0, cols0);
    // The rest must span a sixteenth of the shorter grid side in one direction. With 48 by 64
    // blocks, the first and last row or column must be at least 3 apart.
    if (rect[1] - rect[0] >= (m >> 4) || rect[3] - rect[2] >= (m >> 4))
        return result;
    for (int y = bounds[0]; y <= bounds[1]; ++y)
        for (int x = bounds[2]; x <= bounds[3]; ++x)
            m_levelGrid[0][y][x].erosionFlags = 0;
    return -1;
}

// Applies the marks set by Erode, shrinks rect to the labelled blocks and returns their share of
// it in percent, truncated: 45 blocks in a 60 block rectangle give 75. Nothing left gives 0, which
// also avoids an empty division.
int KJQStatisticLocatorBasedOnPixelValue::DealErode(int* rect, int bit)
{
    const int in[4] = {rect[0], rect[1], rect[2], rect[3]};
    SetEmpty(rect);
    int n = 0;
    for (int y = in[0]; y <= in[1]; ++y)
        for (int x = in[2]; x <= in[3]; ++x) {
            ColorsInfoForSpatialIndex& b = m_levelGrid[0][y][x];
            if (b.erosionFlags & kMarked) {
                b.roundBits = static_cast<uint8_t>(b.roundBits & ~bit);
                b.erosionFlags = 0;
                b.regionNumber = 0;
                // The temporary labels keep blocks peeled in this pass out of the count below.
                // They are turned into the lasting labels right after it, so a later pass does
                // count them.
                b.regionLabel = b.regionLabel == kKeptCore ? 254 : 255;
            } else if (b.erosionFlags & kQueued) {
                b.cutOffStep = 0;
                b.erosionFlags = 0;
                b.regionNumber = m_regionCounter;
            }
            if (b.regionLabel == kEroded || b.regionLabel == kKeptCore || b.regionLabel == Label()) {
                ++n;
                Grow(rect, y, x);
            }
            if (b.regionLabel == 255)
                b.regionLabel = kEroded;
            else if (b.regionLabel == 254)
                b.regionLabel = kKeptCore;
        }
    if (rect[1] < rect[0])
        return 0;
    const float q = static_cast<float>(n) / static_cast<float>((rect[1] - rect[0] + 1) * (rect[3] - rect[2] + 1));
    return static_cast<int>(static_cast<double>(q) * 100.0);
}

// Grows one piece of a round outward by one ring per step and leaves its bounds in rect, which
// stays empty if no start block exists. Returns true when blocks of the same round remain outside,
// so that the caller repeats the call.
bool KJQStatisticLocatorBasedOnPixelValue::Dilate(int round, int steps, int* rect)
{
    const int rows0 = LevelRows(0), cols0 = LevelCols(0);
    const uint8_t bit = static_cast<uint8_t>(1u << round);
    SetEmpty(rect);
    int need = 4, remaining = steps;
    bool more = true;
    std::deque<std::pair<int, int>> queue;
    auto regionWithBit = [&](int y, int x) {
        const ColorsInfoForSpatialIndex& b = m_levelGrid[0][y][x];
        return IsRegionBlock(b) && (b.roundBits & bit);
    };
    auto windowCount = [&](int y, int x) {
        int n = 0;
        for (int yy = std::max(0, y - 1); yy <= std::min(rows0 - 1, y + 1); ++yy)
            for (int xx = std::max(0, x - 1); xx <= std::min(cols0 - 1, x + 1); ++xx)
                n += regionWithBit(yy, xx) ? 1 : 0;
        return n;
    };
    auto queueOutside = [&](int y, int x) {
        for (int yy = std::max(0, y - 1); yy <= std::min(rows0 - 1, y + 1); ++yy)
            for (int xx = std::max(0, x - 1); xx <= std::min(cols0 - 1, x + 1); ++xx) {
                ColorsInfoForSpatialIndex& w = m_levelGrid[0][yy][xx];
                if (!(w.erosionFlags & kQueued) && !IsRegionBlock(w)) {
                    w.erosionFlags |= kQueued;
                    queue.emplace_back(yy, xx);
                }
            }
    };
    while (remaining != 0) {
        if (more) {
            for (;;) {
                for (int y = 0; y < rows0 && queue.empty(); ++y)
                    for (int x = 0; x < cols0 && queue.empty(); ++x) {
                        if (!regionWithBit(y, x))
                            continue;
                        const int n = windowCount(y, x);
                        // A count of 9 is an interior block with nothing to grow into. Starting
                        // with at least 4 prefers solid parts; if there are none, the limit drops
                        // to 1 so that thin remains are found as well.
                        if (n >= need && n <= 8) {
                            m_levelGrid[0][y][x].erosionFlags |= kMarked;
                            queueOutside(y, x);
                        }
                    }
                if (!queue.empty())
                    break;
                if (need == 4) {
                    need = 1;
                    continue;
                }
                more = false;
                break;
            }
        }
        while (!queue.empty()) {
            const auto [y, x] = queue.front();
            queue.pop_front();
            const int n = windowCount(y, x);
            // Labels change in the sweep after the queue has drained, not here, so the ring is
            // judged against the piece as it stood when the pass began.
            if (n >= 1 && n <= 8) {
                ColorsInfoForSpatialIndex& b = m_levelGrid[0][y][x];
                b.erosionFlags |= kMarked;
                b.roundBits |= bit;
                queueOutside(y, x);
            }
        }
        --remaining;
        for (int y = 0; y < rows0; ++y)
            for (int x = 0; x < cols0; ++x) {
                ColorsInfoForSpatialIndex& b = m_levelGrid[0][y][x];
                bool handled = false;
                if ((b.roundBits & bit) && (b.erosionFlags & kMarked)) {
                    Grow(rect, y, x);
                    b.erosionFlags = 0;
                    if (b.regionLabel == kEroded)
                        b.regionLabel = Label();
                    b.regionNumber = m_regionCounter;
                    handled = remaining != 0;
                }
                if (handled)
                    continue;
                // On the last pass the finished piece gives up its round bit, so the next call for
                // this round starts from another piece.
                if ((b.roundBits & bit) && remaining == 0 && y >= rect[0] && y <= rect[1] && x >= rect[2] &&
                    x <= rect[3]) {
                    b.roundBits = static_cast<uint8_t>(b.roundBits & ~bit);
                    b.erosionFlags = 0;
                    b.regionNumber = 0;
                } else if (b.erosionFlags & kQueued) {
                    b.erosionFlags = 0;
                    b.regionNumber = 0;
                }
            }
    }
    if (rect[1] >= rect[0]) {
        // Widen by one block; the last block row and column are reachable,
        // as block 0 is on the other side.
        rect[0] = std::max(0, rect[0] - 1);
        rect[2] = std::max(0, rect[2] - 1);
        rect[3] = std::min(rect[3] + 1, cols0 - 1);
        rect[1] = std::min(rect[1] + 1, rows0 - 1);
    }
    if (more) {
        bool outside = false;
        for (int y = 0; y < rows0 && !outside; ++y)
            for (int x = 0; x < cols0; ++x)
                if (regionWithBit(y, x) && (y < rect[0] || y > rect[1] || x < rect[2] || x > rect[3])) {
                    outside = true;
                    break;
                }
        if (!outside)
            more = false;
    }
    return more;
}

// Gives peeled and core blocks their region label back. It needs the rectangle Open started with,
// since the working one has shrunk and would miss blocks.
void KJQStatisticLocatorBasedOnPixelValue::ErodeRecovery(const int* rect)
{
    for (int y = rect[0]; y <= rect[1]; ++y)
        for (int x = rect[2]; x <= rect[3]; ++x) {
            uint8_t& label = m_levelGrid[0][y][x].regionLabel;
            if (label == kEroded || label == kKeptCore)
                label = Label();
        }
}

// Cuts off outer rows and columns without a block labelled Label() and tells whether anything was
// cut: rows 2 to 9 with labels in 4 to 7 become 4 to 7. All tests use the original bounds, so the
// four sides do not influence each other. Without any such block the rectangle ends up inverted,
// which marks it as empty.
bool KJQStatisticLocatorBasedOnPixelValue::ReCalcOutMatrixAfterCor(int* rect) const
{
    const int in[4] = {rect[0], rect[1], rect[2], rect[3]};
    auto rowHas = [&](int y) {
        for (int x = in[2]; x <= in[3]; ++x)
            if (m_levelGrid[0][y][x].regionLabel == Label())
                return true;
        return false;
    };
    auto colHas = [&](int x) {
        for (int y = in[0]; y <= in[1]; ++y)
            if (m_levelGrid[0][y][x].regionLabel == Label())
                return true;
        return false;
    };
    bool trimmed = false;
    for (int y = in[0]; y <= in[1] && !rowHas(y); ++y) {
        rect[0] = y + 1;
        trimmed = true;
    }
    for (int y = in[1]; y >= in[0] && !rowHas(y); --y) {
        rect[1] = y - 1;
        trimmed = true;
    }
    for (int x = in[2]; x <= in[3] && !colHas(x); ++x) {
        rect[2] = x + 1;
        trimmed = true;
    }
    for (int x = in[3]; x >= in[2] && !colHas(x); --x) {
        rect[3] = x - 1;
        trimmed = true;
    }
    return trimmed;
}

}  // namespace veltrosan
