/*
 * Finishes a binarised image by painting background pixels that are as dark as the ink around
 * them, deciding block by block. Binarisation supplies the binary image and the window sums. A
 * coarse grid judges each block from its certain pixels, those well away from their window mean,
 * then fills in passes until nothing changes. Blocks whose ink spans too wide a gray range are
 * judged and filled again on a grid of half the side. Both grids share the gray, binary and mark
 * images, and the coarse one must finish first, as it writes the marks the fine one reads.
 */
#include "falvex/BinBlockFillSpaceController.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "falvex/VTColor.h"
#include "falvex/VTDraw.h"
#include "falvex/VT_ImageProcess.h"
#include "imaging/modes/ModesLogClock.h"

namespace veltrosan {

namespace {

// States that end a neighbour search with a result. The search passes over undecided blocks and is
// stopped by examined ones, so neither counts here.
bool IsDecided(int state)
{
    return state == VBS_DARK || state == VBS_FILLED || state == VBS_LIGHT || state == VBS_MIXED;
}

// Whether two decided neighbours disagree about the gray level of ink.
bool Conflicts(const VacancyJudgeBlock& a, const VacancyJudgeBlock& b)
{
    const bool aLight = a.state == VBS_LIGHT;
    const bool bLight = b.state == VBS_LIGHT;
    if (aLight && bLight)
        return false;
    // Mixed ink has no single gray level to agree with, so a mixed block conflicts even with a
    // light one.
    if (a.state == VBS_MIXED || b.state == VBS_MIXED)
        return true;
    // A light block is compared by its threshold alone, since its upperBound stays 0. A light
    // threshold of 120 against an upper bound of 130 conflicts, as 125 < 130; a threshold of 126
    // does not.
    if (bLight && b.threshold + 5 < a.upperBound)
        return true;
    if (aLight && a.threshold + 5 < b.upperBound)
        return true;
    // Two ink blocks conflict when the spans from threshold to upperBound lie more than 5 levels
    // apart: 60 to 90 and 100 to 130 do, as 100 > 95.
    if (!aLight && !bLight)
        return b.threshold > a.upperBound + 5 || b.upperBound + 5 < a.threshold;
    return false;
}

}  // namespace

BinBlockFillSpaceController::BinBlockFillSpaceController(VTMatrix* gray, VTMatrix* binary, VTMatrix* mark,
                                                         VTMatrix* sums, int windowArea, int exponent, int threads)
    : m_gridCols(0),
      m_gridRows(0),
      m_side(1 << std::max(0, std::min(exponent, 30))),
      m_threads(std::max(threads, 1)),
      m_exponentX(std::max(0, std::min(exponent, 30))),
      m_exponentY(m_exponentX),
      m_width(binary ? binary->cols() : 0),
      m_height(binary ? binary->rows() : 0),
      m_darkHistogram(256 * m_threads),
      m_lightHistogram(256 * m_threads),
      m_gray(gray),
      m_binary(binary),
      m_mark(mark),
      m_sums(sums),
      m_windowArea(std::max(windowArea, 1))
{
    // Rounds up so that pixels past the last whole block still get one: width 100 with side 16
    // gives 115 >> 4 = 7 columns, the last 4 pixels wide.
    m_gridCols = (m_width + m_side - 1) >> m_exponentX;
    m_gridRows = (m_height + m_side - 1) >> m_exponentY;
    // Shares of a full block's area, truncated: side 16 gives 25 and 51. The tests use >, so a
    // block needs 26 dark or 52 light pixels.
    m_minDark = static_cast<int>(0.1 * m_side * m_side);
    m_minLight = static_cast<int>(0.2 * m_side * m_side);
    m_blocks = VTRef<VTArray<VacancyJudgeBlock>>(new VTArray<VacancyJudgeBlock>(m_gridCols * m_gridRows));
    // JudgeOne adds to the counters, sums and maxima without resetting them, and the judged flag
    // must start at 0, so the blocks have to begin zeroed.
    std::memset(m_blocks->data(), 0, sizeof(VacancyJudgeBlock) * static_cast<size_t>(m_blocks->size()));
}

BinBlockFillSpaceController::~BinBlockFillSpaceController() = default;

// Writes first column, first row, last column and last row, both ends inclusive. A null corner
// stands for that end of the grid, and callers may pass corners outside it. False means nothing is
// left after clipping.
bool BinBlockFillSpaceController::ClipRange(int* first, int* last, int range[4]) const
{
    range[0] = first ? std::max(first[0], 0) : 0;
    range[1] = first ? std::max(first[1], 0) : 0;
    range[2] = last ? std::min(last[0], m_gridCols - 1) : m_gridCols - 1;
    range[3] = last ? std::min(last[1], m_gridRows - 1) : m_gridRows - 1;
    return range[0] <= range[2] && range[1] <= range[3];
}

// Corners are inclusive, and blocks at the right and bottom edges are cut to the image. Needs
// block.x and block.y, which JudgeBlockState sets.
void BinBlockFillSpaceController::BlockRect(const VacancyJudgeBlock& block, int& x0, int& y0, int& x1, int& y1) const
{
    x0 = block.x * m_side;
    y0 = block.y * m_side;
    x1 = std::min((block.x + 1) * m_side, m_width) - 1;
    y1 = std::min((block.y + 1) * m_side, m_height) - 1;
}

int BinBlockFillSpaceController::WindowMean(int x, int y) const
{
    const cv::Mat& s = m_sums->GetMat();
    // An 8-bit matrix is taken to hold the means already; otherwise the entries are window sums
    // and still need dividing by the window area.
    if (s.depth() == CV_8U)
        return s.at<unsigned char>(y, x);
    return s.at<int>(y, x) / m_windowArea;
}

void BinBlockFillSpaceController::JudgeBlockState(int* first, int* last, bool gatherStatistics, bool markCertain)
{
    int range[4];
    if (!ClipRange(first, last, range))
        return;
    VacancyJudgeBlock* blocks = m_blocks->data();
    for (int row = range[1]; row <= range[3]; ++row)
        for (int col = range[0]; col <= range[2]; ++col) {
            VacancyJudgeBlock& block = blocks[row * m_gridCols + col];
            // Ranges from neighbouring coarse blocks overlap on the fine grid. Judging a block
            // twice would count its pixels twice and discard a state that filling has set.
            if (block.judged)
                continue;
            block.x = col;
            block.y = row;
            JudgeOne(block, gatherStatistics, markCertain);
            block.judged = 1;
        }
}

// Tries the evidence in order: enough certain dark pixels, then enough certain light ones, then
// enough foreground of any kind. A block with none of these stays undecided and can only be filled
// from its neighbours.
void BinBlockFillSpaceController::JudgeOne(VacancyJudgeBlock& block, bool gatherStatistics, bool markCertain)
{
    block.state = VBS_UNDECIDED;
    block.threshold = 255;
    block.source = -1;
    block.conflict = 0;
    int x0, y0, x1, y1;
    BlockRect(block, x0, y0, x1, y1);
    if (gatherStatistics) {
        block.darkMin = block.lightMin = block.foregroundMin = 255;
        for (int y = y0; y <= y1; ++y) {
            const unsigned char* g = m_gray->GetMat().ptr<unsigned char>(y);
            const unsigned char* b = m_binary->GetMat().ptr<unsigned char>(y);
            unsigned char* m = m_mark->GetMat().ptr<unsigned char>(y);
            for (int x = x0; x <= x1; ++x) {
                const int gray = g[x];
                const int mean = WindowMean(x, y);
                const unsigned char h = static_cast<unsigned char>(std::max(gray, 1));
                bool certainDark = false;
                bool certainLight = false;
                if (b[x] != 0) {
                    ++block.foregroundCount;
                    block.foregroundGraySum += gray;
                    block.foregroundMeanSum += mean;
                    block.foregroundMin = std::min(block.foregroundMin, h);
                    block.foregroundMax = std::max(block.foregroundMax, h);
                    // When marking, a foreground pixel more than 15 levels below its window mean,
                    // or a background pixel more than 15 above it, gets 255 in the mark image.
                    // Otherwise the marks of an earlier grid are reused, and the binary image
                    // tells dark from light.
                    if (markCertain) {
                        certainDark = gray < mean - 15;
                        m[x] = certainDark ? 255 : 0;
                    } else {
                        certainDark = m[x] == 255;
                    }
                } else if (markCertain) {
                    certainLight = gray > mean + 15;
                    m[x] = certainLight ? 255 : 0;
                } else {
                    certainLight = m[x] == 255;
                }
                if (certainDark) {
                    ++block.certainDarkCount;
                    block.darkGraySum += gray;
                    block.darkMeanSum += mean;
                    block.darkMin = std::min(block.darkMin, h);
                    block.darkMax = std::max(block.darkMax, h);
                } else if (certainLight) {
                    ++block.certainLightCount;
                    block.lightMin = std::min(block.lightMin, h);
                    block.lightMax = std::max(block.lightMax, static_cast<unsigned char>(gray));
                }
            }
        }
    }

    bool wholeForeground = false;
    if (block.certainDarkCount > m_minDark) {
        block.state = VBS_DARK;
        // From here on the two sums hold means; FillOne relies on that when it reads darkGraySum
        // as a gray level.
        block.darkGraySum /= block.certainDarkCount;
        block.darkMeanSum /= block.certainDarkCount;
        // The brightest level still accepted as ink near this block: an ink mean of 60 under a
        // window mean of 120 gives min(130, 120) = 120.
        block.upperBound = static_cast<unsigned char>(std::min(block.darkGraySum + 70, block.darkMeanSum));
        // Ink this even needs no histogram: grays from 50 to 70 give the threshold 0.9 * 70 = 63.
        if (block.darkMax - block.darkMin <= 24) {
            block.threshold = static_cast<unsigned char>(0.9 * block.darkMax);
            return;
        }
    } else if (block.certainLightCount > m_minLight) {
        block.state = VBS_LIGHT;
        if (block.lightMax - block.lightMin <= 24) {
            // Cannot wrap below 0: a certain light pixel is more than 15 above its window mean, so
            // lightMin is at least 16.
            block.threshold = static_cast<unsigned char>(block.lightMin - 10);
            return;
        }
    } else if (block.foregroundCount <= m_minDark) {
        return;
    } else {
        // Plenty of foreground but too few certain pixels: all the foreground stands in for the
        // dark ones, and its mean is copied to darkGraySum because FillOne reads only that field.
        wholeForeground = true;
        block.foregroundGraySum /= block.foregroundCount;
        block.foregroundMeanSum /= block.foregroundCount;
        block.upperBound =
            static_cast<unsigned char>(std::min(block.foregroundGraySum + 70, block.foregroundMeanSum));
        block.darkGraySum = block.foregroundGraySum;
        if (block.foregroundMax - block.foregroundMin <= 24) {
            block.state = VBS_DARK;
            block.threshold = static_cast<unsigned char>(0.9 * block.foregroundMax);
            return;
        }
    }

    int* dark = m_darkHistogram->data();
    int* light = m_lightHistogram->data();
    std::fill(dark, dark + 256, 0);
    std::fill(light, light + 256, 0);
    for (int y = y0; y <= y1; ++y) {
        const unsigned char* g = m_gray->GetMat().ptr<unsigned char>(y);
        const unsigned char* b = m_binary->GetMat().ptr<unsigned char>(y);
        const unsigned char* m = m_mark->GetMat().ptr<unsigned char>(y);
        for (int x = x0; x <= x1; ++x) {
            if (wholeForeground) {
                if (b[x] != 0)
                    ++dark[g[x]];
            } else if (m[x] == 255) {
                ++(b[x] != 0 ? dark : light)[g[x]];
            }
        }
    }
    if (block.state == VBS_LIGHT) {
        block.threshold =
            static_cast<unsigned char>(CalcRangeCertainPixGrayThresh(light, block.certainLightCount, true));
        return;
    }
    const int t = CalcRangeCertainPixGrayThresh(dark, wholeForeground ? block.foregroundCount : block.certainDarkCount,
                                                false);
    block.threshold = static_cast<unsigned char>(t);
    // If the level that covers 70% of the ink lies above the upper bound, one fill level cannot
    // suit the block. With an upper bound of 90, t = 110 makes it mixed, and t = 85 leaves it
    // dark.
    block.state = block.upperBound < t ? VBS_MIXED : VBS_DARK;
}

bool BinBlockFillSpaceController::FillBlockSpace(int* first, int* last)
{
    int range[4];
    if (!ClipRange(first, last, range))
        return false;
    bool changed = false;
    VacancyJudgeBlock* blocks = m_blocks->data();
    // Blocks are filled in place, so one that becomes filled here already serves as a neighbour to
    // later blocks of the same pass.
    for (int row = range[1]; row <= range[3]; ++row)
        for (int col = range[0]; col <= range[2]; ++col)
            changed |= FillOne(blocks[row * m_gridCols + col]);
    return changed;
}

// An undecided block borrows its fill level from its neighbours, a dark one derives it from its
// own ink, and other states are left alone. Returns whether a pixel was painted, which keeps the
// caller's passes going.
bool BinBlockFillSpaceController::FillOne(VacancyJudgeBlock& block)
{
    VacancyJudgeBlock* blocks = m_blocks->data();
    int fill = 0;
    int nearestSource = -1;
    if (block.state == VBS_UNDECIDED) {
        int found[4];
        int n = 0;
        for (int direction = 0; direction < 4; ++direction) {
            const int r = SeekCertainRange(block, blocks, direction, 2, m_gridCols, m_gridRows);
            if (r >= 0)
                found[n++] = r;
        }
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (Conflicts(blocks[found[i]], blocks[found[j]])) {
                    // The block stays undecided, so a later pass tries it again.
                    block.conflict = 1;
                    return false;
                }
        int sum = 0;
        int count = 0;
        int nearestDistance = 0;
        for (int i = 0; i < n; ++i) {
            const VacancyJudgeBlock& neighbour = blocks[found[i]];
            if (neighbour.state == VBS_LIGHT)
                continue;
            // A diagonal block can be found from two directions and then counts twice in this
            // mean.
            sum += neighbour.upperBound;
            ++count;
            // A filled neighbour passes on the dark block its own level came from, so distance is
            // measured to real ink. With the limit of 3 below, this stops fills from creeping on
            // from one filled block to the next.
            const int source = neighbour.state == VBS_DARK ? found[i] : neighbour.source;
            if (source < 0)
                continue;
            const int distance =
                std::abs(blocks[source].x - block.x) + std::abs(blocks[source].y - block.y);
            if (nearestSource < 0 || distance < nearestDistance) {
                nearestSource = source;
                nearestDistance = distance;
            }
        }
        if (count == 0 || nearestSource < 0 || nearestDistance > 3)
            return false;
        fill = sum / count;
    } else if (block.state == VBS_DARK) {
        // An ink mean of 60 with an upper bound of 120 gives the level 80. Darker neighbouring ink
        // can lower it further, and a light neighbour whose threshold is below this block's upper
        // bound cancels the fill.
        fill = std::min(block.darkGraySum + 20, static_cast<int>(block.upperBound));
        for (int direction = 0; direction < 4; ++direction) {
            const int r = SeekCertainRange(block, blocks, direction, 1, m_gridCols, m_gridRows);
            if (r < 0)
                continue;
            const VacancyJudgeBlock& neighbour = blocks[r];
            if (neighbour.state == VBS_LIGHT) {
                if (neighbour.threshold < block.upperBound)
                    return false;
            } else if (neighbour.upperBound < block.threshold) {
                fill = std::min(fill, static_cast<int>(neighbour.upperBound));
            }
        }
    } else {
        return false;
    }

    int x0, y0, x1, y1;
    BlockRect(block, x0, y0, x1, y1);
    int* histogram = m_darkHistogram->data();
    std::fill(histogram, histogram + 256, 0);
    int foreground = 0;
    bool changed = false;
    for (int y = y0; y <= y1; ++y) {
        const unsigned char* g = m_gray->GetMat().ptr<unsigned char>(y);
        unsigned char* b = m_binary->GetMat().ptr<unsigned char>(y);
        unsigned char* m = m_mark->GetMat().ptr<unsigned char>(y);
        for (int x = x0; x <= x1; ++x) {
            // Foreground has to be tested first, since 255 in the mark image also stands for
            // certain dark pixels. Past this test it means certain light, which is not painted.
            if (b[x] == 255) {
                ++foreground;
                ++histogram[g[x]];
            } else if (m[x] == 255) {
                continue;
            } else if (g[x] < fill) {
                b[x] = 255;
                // Storing the fill level keeps painted pixels from passing as certain dark on the
                // fine grid, as long as the level is below 255.
                m[x] = static_cast<unsigned char>(fill);
                ++foreground;
                ++histogram[g[x]];
                changed = true;
            } else if (block.state == VBS_DARK) {
                m[x] = static_cast<unsigned char>(fill);
            }
        }
    }
    if (block.state == VBS_UNDECIDED) {
        // Old and new foreground count together. With too little of it the block becomes examined:
        // its painted pixels stay, but it gives no level to others and blocks their searches.
        if (foreground > GetMinFillCount()) {
            block.state = VBS_FILLED;
            block.source = nearestSource;
            block.threshold = static_cast<unsigned char>(CalcRangeCertainPixGrayThresh(histogram, foreground, false));
            block.upperBound = static_cast<unsigned char>(fill);
        } else {
            block.state = VBS_EXAMINED;
        }
    }
    return changed;
}

void BinBlockFillSpaceController::DrawRange(VTMatrix* image, int index, int red, int green, int blue) const
{
    if (!image || index < 0 || index >= m_blocks->size())
        return;
    int x0, y0, x1, y1;
    BlockRect(m_blocks->data()[index], x0, y0, x1, y1);
    VTDraw::DrawStrLine(image, VTPoint_<int>(x0, y0), VTPoint_<int>(x1, y1), red, green, blue);
    VTDraw::DrawStrLine(image, VTPoint_<int>(x1, y0), VTPoint_<int>(x0, y1), red, green, blue);
}

// Looks up, down, left or right for directions 0 to 3, at each step trying the cell straight ahead
// and then its two side neighbours. Returns the index of the first decided block, -1 if there is
// none before the grid ends or the steps run out, or -2 if an examined block bars the way.
int SeekCertainRange(VacancyJudgeBlock& block, VacancyJudgeBlock* blocks, int direction, int steps, int gridColumns,
                     int gridRows)
{
    const int dx[4] = {0, 0, -1, 1};
    const int dy[4] = {-1, 1, 0, 0};
    if (direction < 0 || direction > 3)
        return -1;
    const bool vertical = direction < 2;
    for (int i = 1; i <= steps; ++i) {
        const int sx = block.x + dx[direction] * i;
        const int sy = block.y + dy[direction] * i;
        if (sx < 0 || sy < 0 || sx >= gridColumns || sy >= gridRows)
            return -1;
        const int cells[3][2] = {{sx, sy},
                                 {vertical ? sx + 1 : sx, vertical ? sy : sy + 1},
                                 {vertical ? sx - 1 : sx, vertical ? sy : sy - 1}};
        bool blocked = false;
        for (int c = 0; c < 3; ++c) {
            const int cx = cells[c][0];
            const int cy = cells[c][1];
            if (cx < 0 || cy < 0 || cx >= gridColumns || cy >= gridRows)
                continue;
            const int index = cy * gridColumns + cx;
            if (IsDecided(blocks[index].state))
                return index;
            if (blocks[index].state == VBS_EXAMINED) {
                blocked = true;
                if (c == 1)
                    break;
            }
        }
        if (blocked)
            return -2;
    }
    return -1;
}

// Gray level at which 70% of count is reached, from dark to light, or from light to dark and then
// lowered by 15. With count 9, k is 6: 4 pixels at 50, 3 at 60 and 2 at 90 give 60. The count must
// match the histogram, or the result may fall back to 0.
int CalcRangeCertainPixGrayThresh(int* histogram, int count, bool fromTop)
{
    const int k = static_cast<int>(count * 0.7);
    int sum = 0;
    if (!fromTop) {
        for (int i = 0; i < 256; ++i) {
            sum += histogram[i];
            if (sum >= k)
                return i;
        }
        return 0;
    }
    for (int j = 255; j >= 0; --j) {
        sum += histogram[j];
        if (sum >= k)
            return j - 15;
    }
    return 0;
}

void DrawRanges(BinBlockFillSpaceController& controller, VTMatrix& image)
{
    const int total = controller.GetGridCols() * controller.GetGridRows();
    const VacancyJudgeBlock* blocks = controller.GetBlocks();
    for (int i = 0; i < total; ++i) {
        // Dark blocks are crossed out in red, mixed in orange and filled in yellow; the other
        // states get no cross.
        if (blocks[i].state == VBS_DARK)
            controller.DrawRange(&image, i, 255, 0, 0);
        else if (blocks[i].state == VBS_MIXED)
            controller.DrawRange(&image, i, 255, 128, 0);
        else if (blocks[i].state == VBS_FILLED)
            controller.DrawRange(&image, i, 255, 255, 0);
    }
}

int BinImgWithFillInnerSpace2(VTMatrix* gray, VTMatrix* binary, int blockSizeX, int blockSizeY, int compensation,
                              int maxThreads, bool fillSpace, int timeBudget)
{
    modes::FuncLogScope log("BinImgWithFillInnerSpace");
    if (!gray || !binary)
        return 0;
    if (gray->IsBinaryImage()) {
        VTColor::InvertColor(gray, binary);
        return 0;
    }
    VTMatrix sums;
    int used[2] = {0, 0};
    VT_ImageProcess::BinarizeImage(gray, binary, blockSizeX, blockSizeY, compensation, timeBudget, -1, -1,
                                   fillSpace ? &sums : nullptr, used);
    const int result = used[0];
    const bool sizeOk = binary->cols() >= 1 && binary->cols() <= 99999 && binary->rows() >= 1 &&
                        binary->rows() <= 99999;
    // Filling needs the window sums, 8-bit gray pixels and a window size of at least 1; without
    // them the plain binarisation stands.
    if (!fillSpace || !sizeOk || sums.empty() || gray->type() != CV_8UC1 || used[0] < 1) {
        log.Dismiss();
        return result;
    }
    VTMatrix mark(gray->rows(), gray->cols(), CV_8UC1, 0, true);
    int exponent = 0;
    // Smallest power of two that is not below the window size: 25 gives exponent 5, a side of 32.
    while ((1 << exponent) < used[0])
        ++exponent;
    const int area = used[0] * used[1];
    BinBlockFillSpaceController coarse(gray, binary, &mark, &sums, area, exponent, maxThreads);
    coarse.JudgeBlockState(nullptr, nullptr, true, true);
    // Ends because a pass returns true only after turning background into foreground, and filling
    // never turns any back.
    while (coarse.FillBlockSpace(nullptr, nullptr)) {
    }
    if (exponent >= 1) {
        BinBlockFillSpaceController fine(gray, binary, &mark, &sums, area, exponent - 1, maxThreads);
        const VacancyJudgeBlock* blocks = coarse.GetBlocks();
        for (int i = 0; i < coarse.GetGridRows(); ++i)
            for (int j = 0; j < coarse.GetGridCols(); ++j) {
                if (blocks[i * coarse.GetGridCols() + j].state != VBS_MIXED)
                    continue;
                // Coarse block (j, i) covers fine columns 2j to 2j + 1 and the matching rows. One
                // more block on each side is judged so that the fill has neighbours to consult: j
                // = 3 judges columns 5 to 8 and fills 6 and 7. ClipRange trims what falls outside
                // the grid.
                int first[2] = {2 * j - 1, 2 * i - 1};
                int last[2] = {2 * j + 2, 2 * i + 2};
                fine.JudgeBlockState(first, last, true, false);
                int fillFirst[2] = {2 * j, 2 * i};
                int fillLast[2] = {2 * j + 1, 2 * i + 1};
                fine.FillBlockSpace(fillFirst, fillLast);
            }
    }
    binary->UpdateMatInfo();
    return result;
}

}  // namespace veltrosan
