/*
 * Searches a pyramid of block statistics for candidate code regions, one colour after another.
 * PrepareRun selects the mode and builds the pyramid; the search then keeps taking a high-scoring
 * unused block as seed, spreads from it through m_spreadQueue, and boxes the result or hands a
 * sparse one to Open. A block of level L covers 2^L by 2^L blocks of level 0, and used blocks are
 * marked at level 0 alone, so growth at different levels shares one record. The helpers read
 * m_colourIndex through Bit, Label and Score, so it must be right before they run.
 */
#include "graph/predetection/KJQStatisticLocatorBasedOnPixelValue.h"

#include <algorithm>

#include "falvex/VTColor.h"
#include "falvex/VTTransform.h"
#include "ostrune/VTRect.h"

namespace veltrosan {

namespace {

// Children of a block in the order its arrival direction visits them, as
// (row offset, column offset), indexed by direction 1..4.
const int kChildOrder[5][4][2] = {
    {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
    {{0, 1}, {0, 0}, {1, 1}, {1, 0}},  // arrived moving left
    {{1, 0}, {0, 0}, {1, 1}, {0, 1}},  // up
    {{0, 0}, {0, 1}, {1, 0}, {1, 1}},  // right
    {{0, 0}, {1, 0}, {0, 1}, {1, 1}},  // down
};

// Quadrant ordinals that may not move left, up, right, down (a bit per
// ordinal), so children do not walk into their siblings.
const unsigned kBarredMoves[5][4] = {
    {0, 0, 0, 0},
    {(1u << 1) | (1u << 3), (1u << 3) | (1u << 4), (1u << 2) | (1u << 4), (1u << 1) | (1u << 2)},
    {(1u << 3) | (1u << 4), (1u << 1) | (1u << 3), (1u << 1) | (1u << 2), (1u << 2) | (1u << 4)},
    {(1u << 2) | (1u << 4), (1u << 3) | (1u << 4), (1u << 1) | (1u << 3), (1u << 1) | (1u << 2)},
    {(1u << 3) | (1u << 4), (1u << 2) | (1u << 4), (1u << 1) | (1u << 2), (1u << 1) | (1u << 3)},
};

}  // namespace

// The minima start past the last block and the maxima at 0, so the first grown block replaces them
// through plain min and max.
void KJQStatisticLocatorBasedOnPixelValue::SetEmpty(int* rect) const
{
    rect[0] = m_levelDims ? LevelRows(0) : 0;
    rect[1] = 0;
    rect[2] = m_levelDims ? LevelCols(0) : 0;
    rect[3] = 0;
}

bool KJQStatisticLocatorBasedOnPixelValue::PrepareRun(const VTMatrix* image, const PixelStatisticModeParameter& param)
{
    m_colourIndex = 0;
    m_image = image;
    // Colour and HSV statistics need more than one channel.
    if (image->channels() == 1 &&
        (param.mode == PixelStatisticModeParameter::kColour || param.mode == PixelStatisticModeParameter::kHsv))
        return false;
    if (image->channels() == 3 && param.mode == PixelStatisticModeParameter::kGray) {
        VTColor::Gray(image, &m_grayCopy, -1.0f, -1.0f, -1.0f);
        // m_image now points into this object, so m_grayCopy must stay untouched for the rest of
        // the run.
        m_image = &m_grayCopy;
    }
    m_isBinaryMode = param.mode == PixelStatisticModeParameter::kBinary;
    m_isGrayMode = param.mode == PixelStatisticModeParameter::kGray;
    m_isColourMode = param.mode == PixelStatisticModeParameter::kColour;
    m_isHsvMode = param.mode == PixelStatisticModeParameter::kHsv;
    m_findAccurateBoundary = param.findAccurateBoundary;
    // Only the pointer is copied; the caller's array must outlive the search.
    m_sizeRanges = param.sizeRanges;
    m_colours = param.colours;
    m_transform = param.transform;
    m_minSeedScore = m_isBinaryMode ? 55 : 70;
    m_startSeedScore = static_cast<int8_t>(m_isBinaryMode ? 80 : 90);
    m_spatialIndex = VTRef<VTSpatialIndexOfColors>(new VTSpatialIndexOfColors(m_image, param));
    if (m_spatialIndex->IsInvalid())
        return false;
    m_levelGrid = m_spatialIndex->GetGrid();
    m_levelDims = m_spatialIndex->GetLevelIndexRowColNum();
    m_blockSize = m_spatialIndex->blockSize;
    m_levelCount = m_spatialIndex->GetLevelCount();
    // At most eight colours are searched, as many as the uint8_t mask from Bit() can tell apart:
    // ten colours give 8, an empty list gives 1.
    m_colourCount = param.colours.empty() ? 1 : std::min<int>(8, static_cast<int>(param.colours.size()));
    return true;
}

// Returns false in two different situations: a small image or maxThreads of -1 still yields one
// whole-image region in out[0], while a failed PrepareRun adds nothing.
bool KJQStatisticLocatorBasedOnPixelValue::FindSuspectedCodeRegionWithPixelsPattern(
    const VTMatrix* image, RegionOfInterestGroups& out, const PixelStatisticModeParameter& param)
{
    m_colourIndex = 0;
    m_image = image;
    // A blockSizeExponent of 3 gives 1 << 5 = 32, raised to 128; 6 gives 256. Images of at most s
    // * s pixels are not searched.
    const int s = std::max(128, 1 << (param.blockSizeExponent + 2));
    if (static_cast<long long>(image->rows()) * image->cols() <= static_cast<long long>(s) * s ||
        param.maxThreads == -1) {
        out.resize(1);
        PushTheWholeLocationInfo(out[0]);
        return false;
    }
    if (!PrepareRun(image, param))
        return false;

    const int C = m_colourCount, N = m_levelCount;
    const int rows0 = LevelRows(0), cols0 = LevelCols(0);
    if (out.size() < static_cast<size_t>(C))
        out.resize(static_cast<size_t>(C));
    int rect[4];
    SetEmpty(rect);
    std::vector<int8_t> bestScore(static_cast<size_t>(N), 0);
    std::vector<int> bestPos(static_cast<size_t>(2 * N), 0);
    // Binary mode first looks at levels 0 to F - 1 only: with 10 levels F is 5, with 8 or fewer it
    // is 3.
    const int F = std::max(N, 8) - 5;
    int endLevel = m_isBinaryMode ? F : N - 1;
    int startLevel = m_isBinaryMode ? 0 : 1;
    int threshold = m_startSeedScore;

    for (;;) {
        // Seed search.
        FindBestBlocksEveryLevel(bestScore.data(), bestPos.data(), startLevel, endLevel, param.verifySingleCode);
        if (m_isBinaryMode && endLevel == F && out[static_cast<size_t>(m_colourIndex)].empty() && F < N - 1) {
            auto at = [&](int l) { return l < N ? bestScore[static_cast<size_t>(l)] : 0; };
            // Nothing was found at the fine levels and this colour has no region yet, so the
            // search moves to the coarser levels F to N - 2 and stays there.
            if (at(0) == 0 && at(1) == 0 && at(2) == 0) {
                startLevel = F;
                endLevel = N - 1;
                continue;
            }
        }
        int seed = -1;
        for (;;) {
            // Going down from the coarsest level makes the largest block that reaches the
            // threshold the seed, even if a finer one scores higher.
            for (int j = endLevel - 1; j >= startLevel; --j) {
                if (bestScore[static_cast<size_t>(j)] >= threshold) {
                    seed = j;
                    break;
                }
            }
            if (seed >= 0 || threshold <= m_minSeedScore)
                break;
            // The threshold is never raised again, so later seeds start from the value reached
            // here.
            threshold -= 2;
        }
        if (seed < 0) {
            if (m_colourIndex == C - 1)
                break;
            // Bit, Label and Score now refer to the next colour, which makes blocks used by the
            // previous one available again.
            ++m_colourIndex;
            continue;
        }

        // Growth.
        const int scoreDrop = m_startSeedScore - threshold;
        m_blockValues.clear();
        // Queue entries are three consecutive integers, level, row and column; pushes and pops
        // must keep that order.
        SpreadingInFourDirection(seed, bestPos[static_cast<size_t>(2 * seed)],
                                 bestPos[static_cast<size_t>(2 * seed + 1)], rect, scoreDrop);
        while (!m_spreadQueue.empty()) {
            const int l = m_spreadQueue.front();
            m_spreadQueue.pop_front();
            const int r = m_spreadQueue.front();
            m_spreadQueue.pop_front();
            const int c = m_spreadQueue.front();
            m_spreadQueue.pop_front();
            SpreadingInFourDirection(l, r, c, rect, scoreDrop);
        }
        const bool smallSeed = seed == 0 && (m_isGrayMode || m_isColourMode);
        // Groups of up to three blocks grown from a level-0 seed are dropped. Their labels stay,
        // so the same blocks are not chosen again.
        if (smallSeed && m_blockValues.size() <= 3) {
            SetEmpty(rect);
            continue;
        }

        // Evaluation.
        rect[1] = std::min(rect[1], rows0 - 1);
        rect[3] = std::min(rect[3], cols0 - 1);
        if (m_findAccurateBoundary) {
            DealWithBoundaryNonStandardBlocks(rect);
            DealWithBoundaryNonStandardBlocks(rect);
        }
        int required = 50;
        // Wide binary regions may be sparser. Rows 4 to 6 and columns 2 to 12 give 10 >= 4 * 2, so
        // 30 percent is enough; otherwise 60 is needed.
        if (m_isBinaryMode)
            required = (rect[3] - rect[2]) >= 4 * (rect[1] - rect[0]) ? 30 : 60;
        // Growth stamped its blocks with m_regionCounter + 1, so raising the counter now makes
        // IsRegionBlock recognise them.
        ++m_regionCounter;
        int rate = CalcVaildAreaRate(rect);
        // Small non-binary regions get a bonus: on a 32 by 32 grid the limit is 32 blocks, so a 5
        // by 6 box filled to 30 percent counts as 60 and passes.
        if (!m_isBinaryMode && (rect[3] - rect[2] + 1) * (rect[1] - rect[0] + 1) < ((rows0 * cols0) >> 5))
            rate *= 2;
        RegionList& target = out[static_cast<size_t>(m_colourIndex)];
        if (rate < required)
            Open(rect, required, target);
        else
            PushBackLocationInfo(target, rect, m_findAccurateBoundary ? 0 : m_blockSize);
        SetEmpty(rect);
    }

    // Merging.
    if (m_isBinaryMode)
        BinaryCombineLocation(out[0]);
    else if (!m_isHsvMode)
        OriginCombineLocation(out, (std::min(rows0, cols0) >> 4) * m_blockSize);

    // Whole-image replacement and ordering by area.
    const double imageArea = static_cast<double>(image->rows()) * image->cols();
    for (RegionList& v : out) {
        double sum = 0.0;
        for (const auto& region : v)
            sum += region->GetArea();
        // The areas are simply added, so overlaps count twice. For 1000 by 800 pixels a sum above
        // 640000 replaces the list by one whole-image region.
        if (sum > 0.8 * imageArea) {
            v.clear();
            PushTheWholeLocationInfo(v);
        } else if (v.size() >= 2) {
            std::stable_sort(v.begin(), v.end(), [](const VTRef<VT_RegionOfInterest>& a,
                                                    const VTRef<VT_RegionOfInterest>& b) {
                return a->GetArea() > b->GetArea();
            });
        }
    }

    // Size ranges, in source-image pixels.
    if (m_sizeRanges) {
        // Entries 0 and 1 bound the width, 2 and 3 the height, 4 and 5 the height as a percentage
        // of the width, limits included. A box 200 wide and 50 high has aspect 25. Whole-image
        // regions are filtered too.
        const int* sr = m_sizeRanges;
        for (RegionList& v : out) {
            v.erase(std::remove_if(v.begin(), v.end(),
                                   [&](const VTRef<VT_RegionOfInterest>& region) {
                                       VTPoint_<int> mapped[4];
                                       if (m_transform.get())
                                           VTTransform::CalOperatePts(region->GetVertices(), mapped, 4,
                                                                      m_transform.get());
                                       else
                                           std::copy(region->GetVertices(), region->GetVertices() + 4, mapped);
                                       const VTRect_<int> box(mapped, 4);
                                       const int w = box.width, h = box.height;
                                       // The test for w <= 0 must come before the division below.
                                       if (w < sr[0] || w > sr[1] || h < sr[2] || h > sr[3] || w <= 0)
                                           return true;
                                       const long long aspect = static_cast<long long>(h) * 100 / w;
                                       return aspect < sr[4] || aspect > sr[5];
                                   }),
                    v.end());
        }
    }
    return true;
}

// Records for each searched level the score and position of a seed candidate; a score of 0 means
// none. startLevel is a reference because gray and colour modes lower it to 0 for the caller as
// well.
void KJQStatisticLocatorBasedOnPixelValue::FindBestBlocksEveryLevel(int8_t* bestScore, int* bestPos, int& startLevel,
                                                                   int endLevel, bool verify)
{
    std::fill(bestScore, bestScore + m_levelCount, static_cast<int8_t>(0));
    std::fill(bestPos, bestPos + 2 * m_levelCount, 0);
    if (m_isGrayMode || m_isColourMode)
        startLevel = 0;
    for (int L = startLevel; L < endLevel && L < m_levelCount; ++L) {
        for (int r = 0; r <= LevelRows(L) - 2; ++r) {
            for (int c = 0; c <= LevelCols(L) - 2; ++c) {
                const int s = Score(m_levelGrid[L][r][c]);
                // Equal scores keep the earlier block in row order.
                if (s < m_minSeedScore || s <= bestScore[L])
                    continue;
                if (!m_isBinaryMode && L >= 1) {
                    int strong = 0;
                    for (int dr = 0; dr < 2; ++dr)
                        for (int dc = 0; dc < 2; ++dc)
                            if (2 * r + dr < LevelRows(L - 1) && 2 * c + dc < LevelCols(L - 1) &&
                                Score(m_levelGrid[L - 1][2 * r + dr][2 * c + dc]) >= 30)
                                ++strong;
                    // Outside binary mode a coarse block also needs support from its children
                    // scoring 30 or more: all four above level 1, three at level 1, or two there
                    // in HSV mode.
                    const int need = L == 1 ? (m_isHsvMode ? 2 : 3) : 4;
                    if (strong < need)
                        continue;
                }
                if (!IsSpatialBlockAvailable(L, r, c))
                    continue;
                // The image test comes last so that it runs only on blocks that passed the checks
                // above.
                if (m_isBinaryMode && !isOneBarcodeInRegion(m_image, L, r, c, verify))
                    continue;
                bestPos[2 * L] = r;
                bestPos[2 * L + 1] = c;
                // Level-0 candidates in gray and colour modes are stored at the minimum score, so
                // they become seeds only after the threshold has fallen that far and coarser
                // blocks have had their turn.
                bestScore[L] = static_cast<int8_t>((m_isGrayMode || m_isColourMode) && L == 0 ? m_minSeedScore : s);
            }
        }
    }
}

// A matching colour bit suffices in any mode. Binary mode also bridges gaps at levels 0 and 1 when
// a block up to two columns away matches, and follows the relaxed seed threshold: a drop of 10
// admits scores from 45.
bool KJQStatisticLocatorBasedOnPixelValue::Qualifies(int L, int r, int c, int scoreDrop) const
{
    const ColorsInfoForSpatialIndex& b = m_levelGrid[L][r][c];
    if (b.matchBits & Bit())
        return true;
    if (!m_isBinaryMode)
        return false;
    const int s = Score(b);
    if (L <= 1 && s >= 31) {
        for (int dc : {-1, 1, -2, 2}) {
            const int cc = c + dc;
            if (cc >= 0 && cc < LevelCols(L) && (m_levelGrid[L][r][cc].matchBits & Bit()))
                return true;
        }
    }
    return scoreDrop > 0 && s >= 55 - scoreDrop;
}

// Gives a middling block the colour bit when a matching neighbour's mainValues[2] lies within 9 of
// its own mainValues[0]: 128 against 120 passes, 130 does not. The bit stays in the grid, so this
// has to run before Qualifies.
void KJQStatisticLocatorBasedOnPixelValue::DealWithGRBOrGraySpatialIndex(int L, int r, int c)
{
    ColorsInfoForSpatialIndex& b = m_levelGrid[L][r][c];
    if ((b.matchBits & Bit()) || b.mainValues[1] < 31 || b.mainValues[1] > 69)
        return;
    const int moves[4][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
    for (const auto& m : moves) {
        const int rr = r + m[0], cc = c + m[1];
        if (rr < 0 || cc < 0 || rr >= LevelRows(L) || cc >= LevelCols(L))
            continue;
        const ColorsInfoForSpatialIndex& n = m_levelGrid[L][rr][cc];
        if ((n.matchBits & Bit()) && Score(n) >= 1 && std::abs(n.mainValues[2] - b.mainValues[0]) <= 9) {
            b.matchBits |= Bit();
            return;
        }
    }
}

void KJQStatisticLocatorBasedOnPixelValue::SpreadingInFourDirection(int L, int r, int c, int* rect, int scoreDrop)
{
    ColorsInfoForSpatialIndex& b = m_levelGrid[L][r][c];
    const int d = b.arrivalDirection, q = b.quadrantOrdinal;
    if (m_isGrayMode || m_isColourMode)
        DealWithGRBOrGraySpatialIndex(L, r, c);
    // Checked again because another block may have claimed this area while the entry waited in the
    // queue.
    const bool available = IsSpatialBlockAvailable(L, r, c);
    if (!available || !Qualifies(L, r, c, scoreDrop)) {
        if (available)
            DealSpreading(L, r, c, rect, scoreDrop);
        return;
    }
    IdentifyUsedSpatialBlock(L, r, c);
    // Coordinates are converted to level 0: row 3 of level 2 covers rows 12 to 15.
    rect[0] = std::min(rect[0], r << L);
    rect[1] = std::max(rect[1], ((r + 1) << L) - 1);
    rect[2] = std::min(rect[2], c << L);
    rect[3] = std::max(rect[3], ((c + 1) << L) - 1);
    m_blockValues.push_back(Score(b) > 0 ? b.mainValues[2] : b.mainValues[0]);

    // A block created by a split may not step onto its siblings, which the split has already
    // considered. Arriving leftwards, ordinal 1 is the upper right child and may move neither left
    // nor down.
    const unsigned barred = (q != 0 && d >= 1 && d <= 4) ? 1u << q : 0u;
    const int moves[4][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
    for (int k = 0; k < 4; ++k) {
        if (barred && (kBarredMoves[d][k] & barred))
            continue;
        const int rr = r + moves[k][0], cc = c + moves[k][1];
        if (rr < 0 || cc < 0 || rr >= LevelRows(L) || cc >= LevelCols(L))
            continue;
        if (!IsSpatialBlockAvailable(L, rr, cc))
            continue;
        // The order of moves defines directions 1 to 4, which index kChildOrder and kBarredMoves;
        // all three must change together.
        m_levelGrid[L][rr][cc].arrivalDirection = static_cast<uint8_t>(k + 1);
        DealSpreading(L, rr, cc, rect, scoreDrop);
    }
}

// Queues a qualifying block whole. Any other block is split into its four children, which inherit
// the direction and are judged when they leave the queue; at level 0 or without a direction the
// path ends.
void KJQStatisticLocatorBasedOnPixelValue::DealSpreading(int L, int r, int c, int* /*rect*/, int scoreDrop)
{
    if (m_isGrayMode || m_isColourMode)
        DealWithGRBOrGraySpatialIndex(L, r, c);
    if (Qualifies(L, r, c, scoreDrop)) {
        m_spreadQueue.push_back(L);
        m_spreadQueue.push_back(r);
        m_spreadQueue.push_back(c);
        return;
    }
    const int d = m_levelGrid[L][r][c].arrivalDirection;
    if (L == 0 || d < 1 || d > 4)
        return;
    for (int k = 0; k < 4; ++k) {
        const int cr = 2 * r + kChildOrder[d][k][0], cc = 2 * c + kChildOrder[d][k][1];
        // The finer grid can end inside the parent: row 2 has child rows 4 and 5, and with five
        // rows the second is skipped.
        if (cr >= LevelRows(L - 1) || cc >= LevelCols(L - 1))
            continue;
        ColorsInfoForSpatialIndex& child = m_levelGrid[L - 1][cr][cc];
        child.arrivalDirection = static_cast<uint8_t>(d);
        child.quadrantOrdinal = static_cast<uint8_t>(k + 1);
        if (IsSpatialBlockAvailable(L - 1, cr, cc)) {
            m_spreadQueue.push_back(L - 1);
            m_spreadQueue.push_back(cr);
            m_spreadQueue.push_back(cc);
        }
    }
}

// A block is free only if no level-0 block under it carries the current colour's label, so one
// used corner rules out a whole coarse block. Labels of other colours do not matter.
bool KJQStatisticLocatorBasedOnPixelValue::IsSpatialBlockAvailable(int L, int r, int c) const
{
    if (L < 0 || L >= m_levelCount || r < 0 || c < 0 || r >= LevelRows(L) || c >= LevelCols(L))
        return false;
    const int rows0 = LevelRows(0), cols0 = LevelCols(0);
    const int r1 = std::min((r + 1) << L, rows0), c1 = std::min((c + 1) << L, cols0);
    for (int y = r << L; y < r1; ++y)
        for (int x = c << L; x < c1; ++x)
            if (m_levelGrid[0][y][x].regionLabel == Label())
                return false;
    return true;
}

void KJQStatisticLocatorBasedOnPixelValue::IdentifyUsedSpatialBlock(int L, int r, int c)
{
    const int rows0 = LevelRows(0), cols0 = LevelCols(0);
    const int r1 = std::min((r + 1) << L, rows0), c1 = std::min((c + 1) << L, cols0);
    for (int y = r << L; y < r1; ++y)
        for (int x = c << L; x < c1; ++x) {
            m_levelGrid[0][y][x].regionLabel = Label();
            // The counter is raised only after growth ends, hence the + 1.
            m_levelGrid[0][y][x].regionNumber = m_regionCounter + 1;
        }
}

// Percentage of the rectangle's blocks that carry the current colour's label, whichever region
// they belong to; an inverted rectangle gives 0.
int KJQStatisticLocatorBasedOnPixelValue::CalcVaildAreaRate(const int* rect) const
{
    if (rect[1] < rect[0] || rect[3] < rect[2])
        return 0;
    int n = 0;
    const int y1 = std::min(rect[1], LevelRows(0) - 1), x1 = std::min(rect[3], LevelCols(0) - 1);
    for (int y = std::max(rect[0], 0); y <= y1; ++y)
        for (int x = std::max(rect[2], 0); x <= x1; ++x)
            if (m_levelGrid[0][y][x].regionLabel == Label())
                ++n;
    const float quotient = static_cast<float>(n) / static_cast<float>((rect[1] - rect[0] + 1) * (rect[3] - rect[2] + 1));
    // The result is truncated, not rounded: 7 blocks of 10 give 69, because the float quotient
    // lies just below 0.7.
    return static_cast<int>(static_cast<double>(quotient) * 100.0);
}

}  // namespace veltrosan
