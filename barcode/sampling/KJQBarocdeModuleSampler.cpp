#include "sampling/KJQBarocdeModuleSampler.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "falvex/VTTransform.h"
#include "sampling/GreyPointMap.h"
#include "sampling/PixelView.h"

namespace veltrosan {
namespace kjq {

namespace {

// Integer pixel position of a coordinate: truncated, or rounded by +0.5 and
// truncation. Computed in double so that far-off values compare safely.
inline double pixelPosition(float v, bool truncate)
{
    return truncate ? static_cast<double>(v) : static_cast<double>(v) + 0.5;
}

// Dark when 6 of the 9 pixels around (cx, cy) are; pixels off the image are
// light. Stops as soon as either answer is settled.
inline bool majorityDark(const PixelView& m, int cx, int cy)
{
    // Most centres lie inside: the nine pixels are read straight from
    // their three rows and counted, the same answer as the stepwise vote.
    if (cx >= 1 && cy >= 1 && cx + 1 < m.cols && cy + 1 < m.rows) {
        const std::size_t ch = m.channels;
        const unsigned char* p =
            m.data + static_cast<std::size_t>(cy - 1) * m.step + static_cast<std::size_t>(cx - 1) * ch;
        int count = 0;
        for (int k = 0; k < 3; ++k, p += m.step)
            count += (p[0] == 255) + (p[ch] == 255) + (p[2 * ch] == 255);
        return count >= 6;
    }
    int dark = 0;
    int light = 0;
    for (int x = cx - 1; x <= cx + 1; ++x) {
        for (int y = cy - 1; y <= cy + 1; ++y) {
            const bool isDark = x >= 0 && y >= 0 && x < m.cols && y < m.rows && m.at(x, y) == 255;
            if (isDark && ++dark >= 6)
                return true;
            if (!isDark && ++light >= 4)
                return false;
        }
    }
    return false;
}

// The colour of a module whose centre maps to (fx, fy): light when marked
// outside (or left of the image by less than a pixel).
inline bool moduleDark(const PixelView& bin, float fx, float fy, bool majorityVote, bool truncate, float half)
{
    if (fx < 0.0f)
        return false;
    if (majorityVote)
        return majorityDark(bin, static_cast<int>(fx + half), static_cast<int>(fy + half));
    // The colour by a select: only the bounds test branches.
    const int px = static_cast<int>(pixelPosition(fx, truncate));
    const int py = static_cast<int>(pixelPosition(fy, truncate));
    const bool inside = px >= 0 && py >= 0 && px < bin.cols && py < bin.rows;
    const unsigned char value = inside ? bin.at(px, py) : 0;
    return value == 255;
}

}  // namespace

bool KJQBarocdeModuleSampler::mapGridRow(const VTMatrix& transform, int xFrom, int count, int y,
                                         std::vector<VTPoint_<float>>& out)
{
    const cv::Mat& m = transform.GetMat();
    if (m.rows != 3 || m.cols != 3 || m.channels() != 1)
        return false;
    double h[9];
    for (int k = 0; k < 9; ++k)
        h[k] = m.depth() == CV_64F ? m.at<double>(k / 3, k % 3) : static_cast<double>(m.at<float>(k / 3, k % 3));
    // Along a row the homogeneous coordinates grow linearly with x: one
    // division per point, no per-point matrix product.
    const double gy = y + 0.5;
    const double x0 = xFrom + 0.5;
    double nx = h[0] * x0 + h[1] * gy + h[2];
    double ny = h[3] * x0 + h[4] * gy + h[5];
    double w = h[6] * x0 + h[7] * gy + h[8];
    out.resize(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        // A point at infinity maps to the origin, as the library transform does.
        const double inv = std::fabs(w) > DBL_EPSILON ? 1.0 / w : 0.0;
        out[static_cast<std::size_t>(i)] = VTPoint_<float>(static_cast<float>(nx * inv), static_cast<float>(ny * inv));
        nx += h[0];
        ny += h[3];
        w += h[6];
    }
    return true;
}

KJQBarocdeModuleSampler::KJQBarocdeModuleSampler(const VTRef<VTMatrix>& image, const VTRef<VTMatrix>& greyImage,
                                                 const DecodeUnitSettings* settings)
    : image(image), greyImage(greyImage), settings(settings)
{
}

bool KJQBarocdeModuleSampler::checkAndNudgePointsForDMMatrix(const VTRef<VTMatrix>& image,
                                                             std::vector<VTPoint_<float>>& points, bool truncate,
                                                             bool markOutside)
{
    if (!image)
        return false;
    const double colLimit = image->cols() + 1.0;
    const double rowLimit = image->rows() + 1.0;
    const int cols = image->cols();
    const int rows = image->rows();
    const double shift = truncate ? 0.0 : 0.5;
    for (VTPoint_<float>& p : points) {
        const double tx = static_cast<double>(p.x) + shift;
        const double ty = static_cast<double>(p.y) + shift;
        // Truncation toward zero: xi < -1 means t <= -2, xi > cols means
        // t >= cols + 1 (NaN fails both tests).
        if (!(tx > -2.0 && tx < colLimit && ty > -2.0 && ty < rowLimit)) {
            if (!markOutside)
                return false;
            p.x = -1.0f;
            continue;
        }
        // Only points within a pixel of the border move.
        if (tx < 0.0 || tx >= cols || ty < 0.0 || ty >= rows) {
            const int xi = static_cast<int>(tx);
            const int yi = static_cast<int>(ty);
            if (xi == -1)
                p.x = 0.0f;
            else if (xi == cols)
                p.x = static_cast<float>(cols - 1);
            if (yi == -1)
                p.y = 0.0f;
            else if (yi == rows)
                p.y = static_cast<float>(rows - 1);
        }
    }
    return true;
}

void KJQBarocdeModuleSampler::prepareGreyOut(VTRef<VTMatrix>& greyOut, int rows, int cols) const
{
    if (!hasGrey())
        return;
    if (!greyOut || greyOut->rows() < rows || greyOut->cols() < cols)
        greyOut = MakeRef<VTMatrix>(rows, cols, greyImage->type(), 0, true);
}

VTRef<zxing::BitMatrix> KJQBarocdeModuleSampler::GridSampling(const VTRef<VTMatrix>& binary,
                                                              VTRef<VTMatrix>& greyOut, int width, int height,
                                                              VTRef<VTMatrix> transform, int& score,
                                                              bool majorityVote, bool truncate, bool tolerateOutside,
                                                              int startX, int startY, VTRef<zxing::BitMatrix> target,
                                                              bool keepTarget, bool scored)
{
    score = 100;
    if (width < 1 || height < 1 || !binary || binary->empty() || !transform)
        return VTRef<zxing::BitMatrix>();

    VTRef<zxing::BitMatrix> result;
    if (target && !keepTarget)
        result = target;
    else
        result = MakeRef<zxing::BitMatrix>(width, height);
    prepareGreyOut(greyOut, height, width);

    const PixelView bin(binary->GetMat());
    const bool grey = hasGrey();
    const cv::Mat* greySrc = grey ? &greyImage->GetMat() : nullptr;
    const PixelView greyPixels(greySrc ? *greySrc : binary->GetMat());
    cv::Mat* greyDst = grey && greyOut ? &greyOut->GetMat() : nullptr;
    const float half = target ? 0.5f : 0.0f;
    const int bitOffsetX = target ? startX : 0;
    const int srcCols = greySrc ? greySrc->cols : 0, srcRows = greySrc ? greySrc->rows : 0;
    const int dstCols = greyDst ? greyDst->cols : 0, dstRows = greyDst ? greyDst->rows : 0;
    const int dstStep = greyDst ? greyDst->channels() : 0;
    const GreyPointMap greyMap(greyTransform);

    std::vector<VTPoint_<float>> mapped;
    mapped.reserve(static_cast<std::size_t>(width));
    for (int r = 0; r < height; ++r) {
        const int y = startY + r;
        if (!mapGridRow(*transform, startX, width, y, mapped) ||
            !checkAndNudgePointsForDMMatrix(binary, mapped, truncate, tolerateOutside))
            return VTRef<zxing::BitMatrix>();

        if (!greyDst && !majorityVote) {
            // The plain path: one binary pixel a module.
            const double shift = truncate ? 0.0 : 0.5;
            for (int i = 0; i < width; ++i) {
                const VTPoint_<float>& f = mapped[static_cast<std::size_t>(i)];
                if (f.x < 0.0f)
                    continue;
                const int px = static_cast<int>(f.x + shift);
                const int py = static_cast<int>(f.y + shift);
                const int bx = bitOffsetX + i;
                if (px < bin.cols && py >= 0 && py < bin.rows && bin.at(px, py) == 255 &&
                    result->isPositionValid(static_cast<std::size_t>(bx), static_cast<std::size_t>(y)))
                    result->set(bx, y);
            }
            continue;
        }
        const bool greyRowInside = greyDst && y >= 0 && y < dstRows;
        unsigned char* dstRow = greyRowInside ? greyDst->ptr<unsigned char>(y) : nullptr;
        // A row whose bits all lie on the matrix is ORed in by word, without
        // a branch on the module's colour (random on noise).
        const std::size_t rowEnd = static_cast<std::size_t>(bitOffsetX) + static_cast<std::size_t>(width);
        const bool rowOnMatrix = bitOffsetX >= 0 && y >= 0 && static_cast<std::size_t>(y) < result->getHeight() &&
                                 rowEnd <= result->getWidth();
        std::uint32_t* bitRow =
            rowOnMatrix ? result->getBits()->data() + static_cast<std::size_t>(y) * result->getRowSize() : nullptr;
        for (int i = 0; i < width; ++i) {
            const float fx = mapped[static_cast<std::size_t>(i)].x;
            const float fy = mapped[static_cast<std::size_t>(i)].y;
            // Grey values land beside the bits, at their grid column.
            const int gx = bitOffsetX + i;
            const bool greyInside = greyRowInside && gx < dstCols;
            if (fx < 0.0f) {
                // Marked outside, or left of the image by less than a pixel.
                if (greyInside)
                    dstRow[gx * dstStep] = 0;
                continue;
            }
            if (greySrc && greyInside) {
                VTPoint_<int> g(static_cast<int>(pixelPosition(fx, truncate)),
                                static_cast<int>(pixelPosition(fy, truncate)));
                greyMap.apply(g);
                if (g.x < 0 || g.y < 0 || g.x >= srcCols || g.y >= srcRows)
                    g = VTPoint_<int>(0, 0);
                dstRow[gx * dstStep] = greyPixels.at(g.x, g.y);
            }
            const bool dark = moduleDark(bin, fx, fy, majorityVote, truncate, half);
            // A block of a larger grid lands at its absolute place; bits off
            // the matrix (a block beyond a scratch matrix) are dropped.
            const int bx = bitOffsetX + i;
            if (bitRow)
                bitRow[bx >> 5] |= static_cast<std::uint32_t>(dark) << (bx & 31);
            else if (dark && result->isPositionValid(static_cast<std::size_t>(bx), static_cast<std::size_t>(y)))
                result->set(bx, y);
        }
    }

    if (greyOut) {
        if (keepTarget && target)
            result = target;
        if (scored)
            score = getSamplingScore(greyOut, result);
    }
    return result;
}

VTRef<zxing::BitMatrix> KJQBarocdeModuleSampler::GridSamplingAt(const VTRef<VTMatrix>& binary,
                                                                VTRef<VTMatrix>& greyOut, int width, int height,
                                                                const VTRef<VTMatrix>& transform, bool majorityVote,
                                                                bool truncate, bool tolerateOutside,
                                                                const std::vector<VTPoint_<int>>& cells)
{
    if (width < 1 || height < 1 || !binary || binary->empty() || !transform)
        return VTRef<zxing::BitMatrix>();
    auto result = MakeRef<zxing::BitMatrix>(width, height);
    prepareGreyOut(greyOut, height, width);
    const PixelView bin(binary->GetMat());
    std::vector<VTPoint_<float>> mapped;
    for (std::size_t k = 0; k < cells.size();) {
        // A row's centres are mapped from its first column on, as the whole
        // grid maps them: the sums along the row give the same floats.
        const int y = cells[k].y;
        std::size_t end = k;
        int columns = 0;
        for (; end < cells.size() && cells[end].y == y; ++end)
            columns = std::max(columns, cells[end].x + 1);
        if (y < 0 || y >= height || columns > width)
            return VTRef<zxing::BitMatrix>();
        if (!mapGridRow(*transform, 0, columns, y, mapped) ||
            !checkAndNudgePointsForDMMatrix(binary, mapped, truncate, tolerateOutside))
            return VTRef<zxing::BitMatrix>();
        for (; k < end; ++k) {
            const int x = cells[k].x;
            if (x < 0)
                return VTRef<zxing::BitMatrix>();
            const VTPoint_<float>& f = mapped[static_cast<std::size_t>(x)];
            if (moduleDark(bin, f.x, f.y, majorityVote, truncate, 0.0f))
                result->set(x, y);
        }
    }
    return result;
}

VTRef<zxing::BitMatrix> KJQBarocdeModuleSampler::GridSamplingEx(const VTRef<VTMatrix>& binary, int width,
                                                                int height, VTRef<VTMatrix> transform,
                                                                const ResultPointList& columnPoints,
                                                                const ResultPointList& rowPoints)
{
    if (width < 1 || height < 1 || !binary || binary->empty() || !transform)
        return VTRef<zxing::BitMatrix>();
    // Fewer reference points than modules would leave grid positions unknown.
    if (columnPoints.size() < static_cast<std::size_t>(width) || rowPoints.size() < static_cast<std::size_t>(height))
        return VTRef<zxing::BitMatrix>();
    for (int i = 0; i < width; ++i)
        if (!columnPoints[static_cast<std::size_t>(i)])
            return VTRef<zxing::BitMatrix>();
    for (int j = 0; j < height; ++j)
        if (!rowPoints[static_cast<std::size_t>(j)])
            return VTRef<zxing::BitMatrix>();

    VTMatrix inverse = transform->Clone();
    inverse.Invert();
    std::vector<VTPoint_<float>> refs;
    for (int i = 0; i < width; ++i)
        refs.emplace_back(columnPoints[static_cast<std::size_t>(i)]->getX(),
                          columnPoints[static_cast<std::size_t>(i)]->getY());
    for (int j = 0; j < height; ++j)
        refs.emplace_back(rowPoints[static_cast<std::size_t>(j)]->getX(), rowPoints[static_cast<std::size_t>(j)]->getY());
    std::vector<VTPoint_<float>> grid;
    VTTransform::VTPerspectiveTransform(refs, grid, &inverse);
    if (grid.size() != refs.size())
        return VTRef<zxing::BitMatrix>();

    auto bits = MakeRef<zxing::BitMatrix>(width, height);
    const PixelView bin(binary->GetMat());
    std::vector<VTPoint_<float>> gridRow(static_cast<std::size_t>(width));
    std::vector<VTPoint_<float>> mapped;
    for (int j = 0; j < height; ++j) {
        const float gy = grid[static_cast<std::size_t>(width + j)].y;
        for (int i = 0; i < width; ++i)
            gridRow[static_cast<std::size_t>(i)] = VTPoint_<float>(grid[static_cast<std::size_t>(i)].x, gy);
        mapped.clear();
        VTTransform::VTPerspectiveTransform(gridRow, mapped, transform.get());
        if (mapped.size() != gridRow.size() || !checkAndNudgePointsForDMMatrix(binary, mapped, false, false))
            return VTRef<zxing::BitMatrix>();
        for (int i = 0; i < width; ++i) {
            const int px = static_cast<int>(mapped[static_cast<std::size_t>(i)].x + 0.5f);
            const int py = static_cast<int>(mapped[static_cast<std::size_t>(i)].y + 0.5f);
            if (px >= 0 && py >= 0 && px < bin.cols && py < bin.rows && bin.at(px, py) != 0)
                bits->set(i, j);
        }
    }
    return bits;
}

int KJQBarocdeModuleSampler::contrastScore(const VTMatrix& greyModules, const zxing::BitMatrix& bits, int width,
                                           int height)
{
    const cv::Mat& g = greyModules.GetMat();
    if (width < 1 || height < 1 || g.cols < width || g.rows < height)
        return 0;
    // Per module, the mean grey of its 3 x 3 neighbours of the other colour:
    // box sums over a grid framed by one empty module give it without
    // branches or bounds tests. One packed word carries the three sums (all
    // values from bit 16, dark values from bit 4, dark count in bits 0-3);
    // nine 8-bit values fit 12 bits and nine counts 4, so the fields never
    // carry into each other. The count of all neighbours is the geometry's.
    const int stride = width + 2;
    const std::size_t cells = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height + 2);
    std::vector<std::uint32_t> sums(cells, 0);
    const int step = g.channels();
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = g.ptr<unsigned char>(y);
        std::uint32_t* out = sums.data() + static_cast<std::size_t>(y + 1) * stride + 1;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t dark = bits.get(x, y) ? 1u : 0u;
            const std::uint32_t value = row[x * step];
            out[x] = (value << 16) | ((value * dark) << 4) | dark;
        }
    }
    std::vector<std::uint32_t> across(cells, 0);
    for (std::size_t k = 1; k + 1 < cells; ++k)
        across[k] = sums[k - 1] + sums[k] + sums[k + 1];
    const std::size_t s = static_cast<std::size_t>(stride);
    for (std::size_t k = s; k + s < cells; ++k)
        sums[k] = across[k - s] + across[k] + across[k + s];
    // sum / n without a division: sums stay below 2^11, where the rounded-up
    // reciprocal of n in 16 bits gives the exact quotient.
    static const int kReciprocal[9] = {0, 65536, 32768, 21846, 16384, 13108, 10923, 9363, 8192};
    long long total = 0;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = g.ptr<unsigned char>(y);
        const std::uint32_t* box = sums.data() + static_cast<std::size_t>(y + 1) * stride + 1;
        const int rowsIn = 1 + (y > 0 ? 1 : 0) + (y + 1 < height ? 1 : 0);
        for (int x = 0; x < width; ++x) {
            // Selects rather than branches: module colours change unpredictably.
            const std::uint32_t packed = box[x];
            const int darkN = static_cast<int>(packed & 15u);
            const int darkSum = static_cast<int>((packed >> 4) & 4095u);
            const int allSum = static_cast<int>(packed >> 16);
            const int allN = rowsIn * (1 + (x > 0 ? 1 : 0) + (x + 1 < width ? 1 : 0));
            const int dark = bits.get(x, y) ? 1 : 0;
            const int sum = dark ? allSum - darkSum : darkSum;
            const int n = dark ? allN - darkN : darkN;
            const int a = (sum * kReciprocal[n]) >> 16;
            const int v = row[x * step];
            const int d = dark ? a - v : v - a;
            const int score = d > 0 ? std::min(100, (d * d * 500) >> 16) : 0;
            total += n == 0 ? 100 : score;
        }
    }
    return static_cast<int>(std::min<long long>(100, total / (static_cast<long long>(width) * height)));
}

int KJQBarocdeModuleSampler::getSamplingScore(VTRef<VTMatrix>& greyModules, VTRef<zxing::BitMatrix>& bits)
{
    if (!greyModules || !bits || greyModules->GetMat().depth() != CV_8U ||
        greyModules->cols() != static_cast<int>(bits->getWidth()) ||
        greyModules->rows() != static_cast<int>(bits->getHeight()))
        return 0;
    return contrastScore(*greyModules, *bits, greyModules->cols(), greyModules->rows());
}

}  // namespace kjq
}  // namespace veltrosan
