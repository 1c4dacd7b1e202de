// Module sampling of QR candidates: whole-symbol, and block-wise between
// confirmed alignment patterns.
#include <algorithm>
#include <cmath>

#include "falvex/VTTransform.h"
#include "sampling/GreyPointMap.h"
#include "sampling/KJQQRModuleSampler.h"

namespace veltrosan {
namespace kjq {

namespace {

// Offsets of a module's binary and grey pixels.
struct Tap {
    // Both are byte offsets from the start of the image data, with the row stride already
    // included, so a module is read with a single index. grey stays 0 where no grey value is
    // wanted.
    std::size_t bin, grey;
};

// Rows r0 to r1 and columns c0 to c1 are indices into the table of alignment positions, not
// modules. -1 and n stand for the symbol's border before the first and after the last position.
// kind is 1 when all four corners are patterns, otherwise -1.
struct Block {
    int r0, r1, c0, c1, kind;
    // Counted in table steps, so a step out to the border weighs as much as one between two
    // patterns.
    int area() const { return (r1 - r0) * (c1 - c0); }
};

}  // namespace

// A negative alignTableIndex means one transform covers the whole grid; otherwise the grid is put
// together from blocks. On failure the caller's reference is cleared, unless keepOnFail is set,
// which leaves the result as it was.
void KJQQRModuleSampler::BarcodeModuleSampling(VTRef<KJQSamplerResult>& result, VTRef<VTMatrix>& greyOut,
                                               bool keepOnFail, bool scored)
{
    if (!result)
        return;
    VTRef<zxing::BitMatrix> bits;
    if (result->alignTableIndex < 0) {
        const int d = result->dimension;
        int unused = 0;
        // The final false leaves scoring out of the call, so both branches are scored in one place
        // below, and only on request.
        bits = GridSampling(image, greyOut, d, d, result->transform, unused, result->moduleSize >= 5.0f, true,
                            result->allowOutside, 0, 0, VTRef<zxing::BitMatrix>(), false, false);
    } else {
        bits = QRGridSamplingEx(image, greyOut, result);
    }
    if (bits) {
        result->setBits(bits);
        if (scored)
            result->setConfScore(SamplingScore(*result, greyOut, bits));
    } else if (!keepOnFail) {
        result.reset();
    }
}

int KJQQRModuleSampler::SamplingScore(const KJQSamplerResult& result, VTRef<VTMatrix>& greyOut,
                                      VTRef<zxing::BitMatrix>& bits)
{
    // Without grey values a whole grid keeps full marks, a block-wise one none.
    const bool whole = result.alignTableIndex < 0;
    if (!greyOut || !bits)
        return whole ? 100 : 0;
    if (whole)
        return getSamplingScore(greyOut, bits);
    const int d = result.dimension;
    // contrastScore does no size check of its own, so greyOut must hold at least d x d values
    // here.
    return std::min(100, contrastScore(*greyOut, *bits, d, d));
}

// The return value only says whether this partial reading applies to the candidate: false for a
// block-wise one, which has no single transform to use. True can still come with null modules, so
// callers must test both.
bool KJQQRModuleSampler::FormatVersionSampling(const KJQSamplerResult& candidate, VTRef<VTMatrix>& greyOut,
                                               VTRef<zxing::BitMatrix>& modules)
{
    modules.reset();
    if (candidate.alignTableIndex >= 0)
        return false;
    const int d = candidate.dimension;
    // Row 8 and column 8 beside the finders hold the format words; from
    // version 7 on, the 6 x 3 blocks beside the upper-right and lower-left
    // finders the version words. A grid too small for them is no QR grid.
    const bool version = d >= 45;
    // With d = 21, row 8 gives x = 0..8 and 13..20, and column 8 the same in y. With d = 45 the
    // version cells are x = 34..36 for y = 0..5, and their mirror image.
    auto needed = [d, version](int x, int y) {
        const auto byFinder = [d](int v) { return v <= 8 || v >= d - 8; };
        if ((x == 8 && byFinder(y)) || (y == 8 && byFinder(x)))
            return true;
        return version && ((y <= 5 && x >= d - 11 && x <= d - 9) || (x <= 5 && y >= d - 11 && y <= d - 9));
    };
    std::vector<VTPoint_<int>> cells;
    // The size check also keeps the jumps below going forward: with d under 20, d - 11 would fall
    // below 9 and the loop would return to 9 forever.
    if (d >= 21) {
        for (int y = 0; y < d; ++y) {
            // Rows 9 to d - 12 hold no needed cell and are skipped, as are the same columns below.
            // For d = 45 the walk goes from 8 straight to 34. The row-by-row order is what
            // GridSamplingAt expects.
            if (y == 9)
                y = d - 11;
            for (int x = 0; x < d; ++x) {
                if (x == 9)
                    x = d - 11;
                if (needed(x, y))
                    cells.emplace_back(x, y);
            }
        }
    }
    // The majority vote threshold and the outside rule match those of the whole-symbol sampling,
    // so a cell is read the same way in both.
    modules = GridSamplingAt(image, greyOut, d, d, candidate.transform, candidate.moduleSize >= 5.0f, true,
                             candidate.allowOutside, cells);
    return true;
}

// Takes each candidate through its single transform, whatever its alignTableIndex. All share
// greyOut, so the score has to be taken in the same call, before the next candidate's grey values
// replace it.
void KJQQRModuleSampler::BarcodeModuleSampling(SamplerResultList& results, VTRef<VTMatrix>& greyOut)
{
    for (auto it = results.begin(); it != results.end();) {
        VTRef<KJQSamplerResult>& result = *it;
        int score = 0;
        VTRef<zxing::BitMatrix> bits;
        if (result) {
            const int d = result->dimension;
            bits = GridSampling(image, greyOut, d, d, result->transform, score, result->moduleSize >= 5.0f, true,
                                result->allowOutside, 0, 0, VTRef<zxing::BitMatrix>(), false);
        }
        if (!bits) {
            // erase returns the following element, so the iterator moves on only for candidates
            // that are kept.
            it = results.erase(it);
            continue;
        }
        result->setBits(bits);
        result->setConfScore(score);
        ++it;
    }
}

// Finds the block around the cell between positions row, row + 1 and column, column + 1 by trying
// every corner pair outward to the border. Say n = 3, cell (0, 0), and only centre (0, 0) is
// unconfirmed: no inner block is possible, and {0, 1, -1, 1, -1} with area 2 wins over the equal
// {-1, 1, 0, 1, -1} because it was found first.
void KJQQRModuleSampler::DetectBestReferenceBlock(int row, int column, int n,
                                                  const std::vector<VTPoint_<float>>& centres,
                                                  std::vector<int>& block)
{
    block.clear();
    if (n < 2 || centres.size() < static_cast<std::size_t>(n * n))
        return;
    // A negative x marks a centre that was not confirmed.
    auto usable = [&](int i, int j) { return centres[static_cast<std::size_t>(i * n + j)].x >= 0.0f; };
    std::vector<Block> candidates;
    for (int r0 = row; r0 >= -1; --r0) {
        for (int c0 = column; c0 >= -1; --c0) {
            if (!(r0 == -1 || c0 == -1 || usable(r0, c0)))
                continue;
            for (int c1 = column + 1; c1 <= n; ++c1) {
                if (!(r0 == -1 || c1 == n || usable(r0, c1)))
                    continue;
                for (int r1 = row + 1; r1 <= n; ++r1) {
                    bool take;
                    // The top corners are already checked here; this settles the bottom ones. A
                    // block may not run from border to border in either direction, and each
                    // accepted one has at least one confirmed corner.
                    if (r1 == n)
                        take = r0 != -1 && !(c0 == -1 && c1 == n);
                    else if (c1 == n)
                        take = c0 != -1 && usable(r1, c0);
                    else
                        take = usable(r1, c1) && (c0 == -1 || usable(r1, c0));
                    if (!take)
                        continue;
                    const int kind = r0 != -1 && c0 != -1 && c1 != n && r1 != n ? 1 : -1;
                    candidates.push_back({r0, r1, c0, c1, kind});
                }
            }
        }
    }
    if (candidates.empty())
        return;
    // Inner blocks first, then the smaller; equal ones keep their order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Block& a, const Block& b) {
        if (a.kind != b.kind)
            return a.kind > b.kind;
        return a.area() < b.area();
    });
    const Block& best = candidates.front();
    block = {best.r0, best.r1, best.c0, best.c1, best.kind};
}

// Covers the cells between neighbouring positions greedily, row by row. Blocks are appended, so
// the caller passes an empty list. A cell for which no block is found is passed over.
void KJQQRModuleSampler::getUsefullBlocks(const VTRef<KJQSamplerResult>& result,
                                          std::vector<std::vector<int>>& blocks)
{
    if (!result)
        return;
    const int n = static_cast<int>(alignmentPositions(result->alignTableIndex).size());
    if (n < 2)
        return;
    const int cells = n - 1;
    std::vector<bool> open(static_cast<std::size_t>(cells * cells), true);
    for (int i = 0; i < cells; ++i) {
        for (int j = 0; j < cells; ++j) {
            if (!open[static_cast<std::size_t>(i * cells + j)])
                continue;
            std::vector<int> block;
            DetectBestReferenceBlock(i, j, n, result->alignmentCentres, block);
            if (block.size() != 5)
                continue;
            blocks.push_back(block);
            // Closes the cells the block covers, so that they don't ask for a block again. Border
            // indices are clipped first: -1 becomes 0 and n becomes n - 1, the number of cells per
            // side.
            for (int r = std::max(block[0], 0); r < std::min(block[1], n - 1); ++r)
                for (int c = std::max(block[2], 0); c < std::min(block[3], n - 1); ++c)
                    open[static_cast<std::size_t>(r * cells + c)] = false;
        }
    }
}

// Each block gets its own perspective transform from its four corner centres, which follows a bent
// symbol better than one transform would. One failing block gives up the whole grid, and greyOut
// may by then be partly filled.
VTRef<zxing::BitMatrix> KJQQRModuleSampler::QRGridSamplingEx(const VTRef<VTMatrix>& binary,
                                                             VTRef<VTMatrix>& greyOut,
                                                             VTRef<KJQSamplerResult>& result)
{
    if (!result || result->alignTableIndex < 0 || !binary || binary->empty())
        return VTRef<zxing::BitMatrix>();
    const std::vector<int>& p = alignmentPositions(result->alignTableIndex);
    const int n = static_cast<int>(p.size());
    const int d = result->dimension;
    if (n < 2 || d < 1 || result->alignmentCentres.size() < static_cast<std::size_t>(n * n))
        return VTRef<zxing::BitMatrix>();
    const int last = n - 1;

    std::vector<std::vector<int>> blocks;
    getUsefullBlocks(result, blocks);
    prepareGreyOut(greyOut, d, d);
    auto bits = MakeRef<zxing::BitMatrix>(d, d);

    const cv::Mat& bin = binary->GetMat();
    const bool grey = hasGrey();
    const cv::Mat* greySrc = grey ? &greyImage->GetMat() : nullptr;
    cv::Mat* greyDst = grey && greyOut ? &greyOut->GetMat() : nullptr;
    // Sizes and steps in locals: the byte stores below may alias any member.
    const int binCols = bin.cols, binRows = bin.rows, binStep = bin.channels();
    const int srcCols = greySrc ? greySrc->cols : 0, srcRows = greySrc ? greySrc->rows : 0;
    const int srcStep = greySrc ? greySrc->channels() : 0;
    const int dstCols = greyDst ? greyDst->cols : 0, dstRows = greyDst ? greyDst->rows : 0;
    const int dstStep = greyDst ? greyDst->channels() : 0;
    const unsigned char* binData = bin.data;
    const std::size_t binStride = bin.step[0];
    const unsigned char* srcData = greySrc ? greySrc->data : nullptr;
    const std::size_t srcStride = greySrc ? greySrc->step[0] : 0;
    const GreyPointMap greyMap(greyTransform);
    zxing::BitMatrix& out = *bits;
    // Alignment positions are module indices; the half step leads to the module's centre, which is
    // where the image centres belong.
    auto pos = [&](int k) { return static_cast<float>(p[static_cast<std::size_t>(k)]) + 0.5f; };
    auto centre = [&](int r, int c) {
        // A border block's clamped corner may be an unconfirmed position:
        // its expected place is the stored one with x made positive again.
        const VTPoint_<float>& v = result->alignmentCentres[static_cast<std::size_t>(r * n + c)];
        return VTPoint_<float>(std::fabs(v.x), v.y);
    };

    std::vector<VTPoint_<float>> mapped;
    mapped.reserve(static_cast<std::size_t>(d));
    std::vector<Tap> current, next;
    for (const std::vector<int>& b : blocks) {
        const int r0 = b[0], r1 = b[1], c0 = b[2], c1 = b[3];
        // A border has no pattern to refer to, so the corners fall back to the outermost positions
        // and the transform is extended beyond them. The two rows and the two columns stay
        // distinct after clipping.
        const int R0 = std::max(r0, 0), R1 = std::min(r1, last);
        const int C0 = std::max(c0, 0), C1 = std::min(c1, last);
        const std::vector<VTPoint_<float>> gridCorners = {
            {pos(C0), pos(R0)}, {pos(C1), pos(R0)}, {pos(C1), pos(R1)}, {pos(C0), pos(R1)}};
        const std::vector<VTPoint_<float>> imageCorners = {centre(R0, C0), centre(R0, C1), centre(R1, C1),
                                                           centre(R1, C0)};
        VTRef<VTMatrix> transform = VTTransform::GetPerspectiveTransform(gridCorners, imageCorners);
        if (!transform)
            return VTRef<zxing::BitMatrix>();
        // Ranges are half open, so adjoining blocks don't share modules, and outer blocks reach
        // the symbol's edge. With positions 6, 28, 50 and d = 57, columns 0 to 1 cover x = 0..27
        // and columns 1 to 2 cover x = 28..56.
        const int xFrom = c0 <= 0 ? 0 : p[static_cast<std::size_t>(C0)];
        const int xTo = c1 >= last ? d : p[static_cast<std::size_t>(C1)];
        const int yFrom = r0 <= 0 ? 0 : p[static_cast<std::size_t>(R0)];
        const int yTo = r1 >= last ? d : p[static_cast<std::size_t>(R1)];
        if (xTo <= xFrom)
            continue;
        // Grey values land only inside the grey output and the grid.
        const int greyTo = std::min(xTo, dstCols);
        const bool greyWanted = greySrc && greyDst;
        // The pixel offsets of one grid row; the grey pixels of the next row
        // are fetched while this one is stored (that image is cold here).
        auto tapRow = [&](int y, std::vector<Tap>& taps) {
            // Neither truncation nor marking is asked for, so a single centre more than a pixel
            // off the image fails the row.
            if (!mapGridRow(*transform, xFrom, xTo - xFrom, y, mapped) ||
                !checkAndNudgePointsForDMMatrix(binary, mapped, false, false))
                return false;
            taps.resize(mapped.size());
            const bool greyRow = greyWanted && y < dstRows;
            for (int x = xFrom; x < xTo; ++x) {
                const VTPoint_<float>& m = mapped[static_cast<std::size_t>(x - xFrom)];
                int px = static_cast<int>(m.x + 0.5f);
                int py = static_cast<int>(m.y + 0.5f);
                // Rounding can step past the last pixel even for a centre inside: with 100
                // columns, 99.7 becomes 100 and is brought back to 99.
                px = std::min(std::max(px, 0), binCols - 1);
                py = std::min(std::max(py, 0), binRows - 1);
                Tap& t = taps[static_cast<std::size_t>(x - xFrom)];
                t.bin = static_cast<std::size_t>(py) * binStride + static_cast<std::size_t>(px * binStep);
                t.grey = 0;
                if (greyRow && x < greyTo) {
                    VTPoint_<int> g(px, py);
                    greyMap.apply(g);
                    // A grey position off its image reads pixel (0, 0) instead, which keeps the
                    // offset within the data.
                    if (g.x < 0 || g.y < 0 || g.x >= srcCols || g.y >= srcRows)
                        g = VTPoint_<int>(0, 0);
                    t.grey = static_cast<std::size_t>(g.y) * srcStride + static_cast<std::size_t>(g.x * srcStep);
                    __builtin_prefetch(srcData + t.grey);
                }
            }
            return true;
        };
        if (yFrom < yTo && !tapRow(yFrom, current))
            return VTRef<zxing::BitMatrix>();
        for (int y = yFrom; y < yTo; ++y) {
            // Filling next leaves current untouched, so this row can still be stored. The last row
            // has no successor and counts as fine.
            const bool nextOk = y + 1 >= yTo || tapRow(y + 1, next);
            if (greyWanted && y < dstRows) {
                unsigned char* dstRow = greyDst->ptr<unsigned char>(y);
                for (int x = xFrom; x < greyTo; ++x)
                    dstRow[x * dstStep] = srcData[current[static_cast<std::size_t>(x - xFrom)].grey];
            }
            if (y < d) {
                // Only dark modules are written. The matrix starts out light, so modules that no
                // block reaches stay light.
                for (int x = xFrom; x < xTo; ++x)
                    if (binData[current[static_cast<std::size_t>(x - xFrom)].bin] == 255 && x < d)
                        out.set(x, y);
            }
            // A row off the image ends the sampling after this row's values.
            if (!nextOk)
                return VTRef<zxing::BitMatrix>();
            // Swapping hands the looked-ahead row over and reuses both buffers without copying.
            current.swap(next);
        }
    }
    return bits;
}

}  // namespace kjq
}  // namespace veltrosan
