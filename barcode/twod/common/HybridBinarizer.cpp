#include "twod/common/HybridBinarizer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ostrune/Avx2Target.h"
#include "ostrune/PerThread.h"
#include "twod/common/BlockRowStatistics.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zxing {

using veltrosan::VTMatrix;
using veltrosan::VTRef;

namespace {

// A thread's block grids, kept from one image to the next: a large image
// would otherwise map and clear fresh pages for each. Every cell of a grid is
// written before it is read, so a kept grid is only grown, never cleared.
struct KeptBlockGrids {
    std::vector<int> blackPoints;
    std::vector<int> thresholds;
    std::vector<int> columns;
};

template <typename T>
T* atLeast(std::vector<T>& grid, std::size_t size)
{
    if (grid.size() < size)
        grid.resize(size);
    return grid.data();
}

}  // namespace

HybridBinarizer::HybridBinarizer(VTRef<VTMatrix> source, int blockSizePower, bool colorInvert, bool imageMode,
                                 FlatBlocks flat)
    : GlobalHistogramBinarizer(source), m_blockSizePower(blockSizePower), m_flat(flat), m_colorInvert(colorInvert)
{
    m_imageMode = imageMode;
    if (m_blockSizePower == 0)
        m_blockSizePower = (width() < 1024 || height() < 1024) ? 3 : 6;
    m_blockSize = 1 << m_blockSizePower;
    m_blockMask = m_blockSize - 1;
    m_minDimension = 5 * m_blockSize;
    binarizeEntireImage();
}

void HybridBinarizer::binarizeEntireImage()
{
    if (!hasGreySource())
        return;
    int w = width();
    int h = height();
    if (w < m_minDimension && h < m_minDimension) {
        VTRef<BitMatrix> global = GlobalHistogramBinarizer::getBlackMatrix();
        if (!m_imageMode)
            m_matrix = global;
        return;
    }
    int subWidth = (w >> m_blockSizePower) + ((w & m_blockMask) ? 1 : 0);
    int subHeight = (h >> m_blockSizePower) + ((h & m_blockMask) ? 1 : 0);
    const std::size_t cells = static_cast<std::size_t>(subWidth) * static_cast<std::size_t>(subHeight);
    veltrosan::PerThreadLoan<KeptBlockGrids> kept;
    int* blackPoints = atLeast(kept.value.blackPoints, cells);
    int* thresholds = atLeast(kept.value.thresholds, cells);
    int* columns = atLeast(kept.value.columns, static_cast<std::size_t>(subWidth));
    calculateBlackPoints(subWidth, subHeight, blackPoints);
    calculateThresholds(subWidth, subHeight, blackPoints, columns, thresholds);
    thresholdImage(subWidth, subHeight, thresholds);
}

void HybridBinarizer::calculateBlackPoints(int subWidth, int subHeight, int* blackPoints) const
{
    int w = width();
    int h = height();
    int rows = std::min(h, m_blockSize);
    int cols = std::min(w, m_blockSize);
    int count = rows * cols;
    // Blocks inside the image hold a power of two of pixels: divide by shifting.
    int countShift = -1;
    if (count > 0 && (count & (count - 1)) == 0) {
        countShift = 0;
        while ((1 << countShift) < count)
            ++countShift;
    }
    // Column sums and ranges over one block row, gathered a whole pixel row
    // at a time, then folded into blocks.
    // Up to 257 rows of 255 fit 16 bits: half the lanes' work per pixel.
    const bool narrow = rows <= 257;
    // So do whole blocks of up to 257 pixels. Blocks of 2 to 8 columns fold
    // by halving; from 16 the unrolled walk through each block is faster.
    const bool halve = narrow && count <= 257 && (cols == 2 || cols == 4 || cols == 8);
    std::vector<int> sums(narrow ? 0 : static_cast<std::size_t>(w));
    std::vector<std::uint16_t> narrowSums(narrow ? static_cast<std::size_t>(w) : 0);
    std::vector<unsigned char> minima(static_cast<std::size_t>(w));
    std::vector<unsigned char> maxima(static_cast<std::size_t>(w));
    std::vector<int> xoffsets(static_cast<std::size_t>(subWidth));
    for (int x = 0; x < subWidth; ++x)
        xoffsets[static_cast<std::size_t>(x)] = std::min(x << m_blockSizePower, std::max(0, w - m_blockSize));
    std::vector<long long> totals(static_cast<std::size_t>(subWidth));
    std::vector<int> lows(static_cast<std::size_t>(subWidth));
    std::vector<int> highs(static_cast<std::size_t>(subWidth));
    const bool avx2 = binarizerAvx2();
    auto gather = [&](auto* sum, int yoffset) {
        const unsigned char* first = sourceRow(yoffset);
        unsigned char* low = minima.data();
        unsigned char* high = maxima.data();
        const std::ptrdiff_t step = rows > 1 ? sourceRow(yoffset + 1) - first : 0;
        const int done = gatherStrips(first, step, rows, w, sum, low, high, avx2);
        for (int x = done; x < w; ++x) {
            sum[x] = first[x];
            low[x] = first[x];
            high[x] = first[x];
        }
        for (int yy = 1; yy < rows; ++yy) {
            const unsigned char* row = sourceRow(yoffset + yy);
            for (int x = done; x < w; ++x) {
                sum[x] += row[x];
                low[x] = std::min(low[x], row[x]);
                high[x] = std::max(high[x], row[x]);
            }
        }
        foldRow(sum, low, high, xoffsets.data(), subWidth, cols, totals.data(), lows.data(), highs.data(), halve,
                avx2);
    };
    // Held apart from the members: stores to the black points could alias them.
    const int flatRange = m_flat.range;
    const int flatDrop = m_flat.drop;
    for (int y = 0; y < subHeight; ++y) {
        int yoffset = std::min(y << m_blockSizePower, std::max(0, h - m_blockSize));
        if (narrow)
            gather(narrowSums.data(), yoffset);
        else
            gather(sums.data(), yoffset);
        int* out = blackPoints + static_cast<std::size_t>(y) * static_cast<std::size_t>(subWidth);
        const int* above = y > 0 ? out - subWidth : nullptr;
        auto mean = [&](std::size_t i) {
            return countShift >= 0 ? static_cast<int>(totals[i] >> countShift)
                                   : count > 0 ? static_cast<int>(totals[i] / count) : 0;
        };
        // A flat block: assume it is background, unless the blocks around it
        // say it lies inside a dark area. Greys and black points are never
        // negative: halves and quarters shift.
        auto background = [&](int minimum) { return flatDrop < 0 ? minimum >> 1 : std::max(0, minimum - flatDrop); };
        // The first row and the first block of a row have no such blocks.
        const int lead = above ? std::min(subWidth, 1) : subWidth;
        for (int x = 0; x < lead; ++x) {
            const std::size_t i = static_cast<std::size_t>(x);
            out[x] = highs[i] - lows[i] <= flatRange ? background(lows[i]) : mean(i);
        }
        for (int x = lead; x < subWidth; ++x) {
            const std::size_t i = static_cast<std::size_t>(x);
            const int minimum = lows[i];
            int average = mean(i);
            if (highs[i] - minimum <= flatRange) {
                const int neighbours = (above[x] + 2 * out[x - 1] + above[x - 1]) >> 2;
                average = minimum < neighbours ? neighbours : background(minimum);
            }
            out[x] = average;
        }
    }
}

namespace {

// The column sums of a window moved down a row.
inline void moveWindowDown(int* columns, const int* entering, const int* leaving, std::size_t width)
{
    for (std::size_t x = 0; x < width; ++x)
        columns[x] += entering[x] - leaving[x];
}

// Means of the full 5 x 5 windows centred on columns from to to - 1.
// Black points are never negative: the unsigned quotient by the constant,
// in fewer steps, is the same.
inline void fullWindowMeans(const int* columns, int from, int to, int* out)
{
    for (int x = from; x < to; ++x)
        out[x] = static_cast<int>(static_cast<unsigned>(columns[x - 2] + columns[x - 1] + columns[x] + columns[x + 1] +
                                                        columns[x + 2]) /
                                  25u);
}

#if KIT_AVX2_TARGET
// The same loops, vectorised for AVX2.
__attribute__((target("avx2"))) void moveWindowDownWide(int* columns, const int* entering, const int* leaving,
                                                        std::size_t width)
{
    moveWindowDown(columns, entering, leaving, width);
}

__attribute__((target("avx2"))) void fullWindowMeansWide(const int* columns, int from, int to, int* out)
{
    fullWindowMeans(columns, from, to, out);
}
#endif

}  // namespace

void HybridBinarizer::calculateThresholds(int subWidth, int subHeight, const int* blackPoints, int* columns,
                                          int* thresholds) const
{
    // Each block takes the mean black point of the 5 x 5 blocks around it,
    // the window held inside the grid; an axis of fewer than 5 blocks is
    // taken whole.
    const bool wide = subWidth > 4;
    const bool tall = subHeight > 4;
    const int cellsAcross = wide ? 5 : subWidth;
    const int cellsDown = tall ? 5 : subHeight;
    const int cells = cellsAcross * cellsDown;
    const std::size_t width = static_cast<std::size_t>(subWidth);
    auto row = [&](int y) { return blackPoints + static_cast<std::size_t>(y) * width; };
    const bool avx2 = binarizerAvx2();
    // Column sums down the window's rows, then window sums across them. The
    // window moves down a row at a time, if at all.
    int top = -1;
    for (int y = 0; y < subHeight; ++y) {
        const int first = tall ? std::min(std::max(y, 2), subHeight - 3) - 2 : 0;
        if (top < 0) {
            std::copy(row(first), row(first) + width, columns);
            for (int yy = first + 1; yy < first + cellsDown; ++yy) {
                const int* points = row(yy);
                for (std::size_t x = 0; x < width; ++x)
                    columns[x] += points[x];
            }
        } else if (first != top) {
#if KIT_AVX2_TARGET
            if (avx2)
                moveWindowDownWide(columns, row(first + cellsDown - 1), row(top), width);
            else
#endif
                moveWindowDown(columns, row(first + cellsDown - 1), row(top), width);
        }
        top = first;
        int* out = thresholds + static_cast<std::size_t>(y) * width;
        auto mean = [&](int left) {
            int sum = 0;
            for (int x = left; x < left + cellsAcross; ++x)
                sum += columns[x];
            return cells > 0 ? sum / cells : 0;
        };
        // The window is held inside the grid only at its two ends.
        const int inner = wide ? subWidth - 2 : 0;
        int x = 0;
        for (; x < std::min(2, inner); ++x)
            out[x] = mean(0);
        if (cells == 25 && x < inner) {
#if KIT_AVX2_TARGET
            if (avx2)
                fullWindowMeansWide(columns, x, inner, out);
            else
#endif
                fullWindowMeans(columns, x, inner, out);
            x = inner;
        }
        for (; x < inner; ++x)
            out[x] = mean(x - 2);
        for (; x < subWidth; ++x)
            out[x] = mean(wide ? subWidth - 5 : 0);
    }
}

namespace {

#if KIT_AVX2_TARGET
// markDarkRow for 32 pixels from at, where flip is all ones for inverted
// colours. A pixel is at most its threshold where it is the smaller of the
// two.
template <bool Keep>
__attribute__((target("avx2"))) inline void markDark32(const unsigned char* pixels, const unsigned char* thresholds,
                                                       unsigned char* out, int at, __m256i flip)
{
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + at));
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(thresholds + at));
    __m256i dark = _mm256_xor_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(p, t), p), flip);
    if (Keep)
        dark = _mm256_or_si256(dark, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + at)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), dark);
}

// markDarkRow 32 pixels at a time, the last few with some before them,
// marked again alike; returns the pixels done.
template <bool Keep>
__attribute__((target("avx2"))) int markDarkWide(const unsigned char* pixels, const unsigned char* thresholds,
                                                 unsigned char* out, int count, bool colorInvert)
{
    const __m256i flip = colorInvert ? _mm256_set1_epi8(-1) : _mm256_setzero_si256();
    int x = 0;
    for (; x + 32 <= count; x += 32)
        markDark32<Keep>(pixels, thresholds, out, x, flip);
    if (x < count && count >= 32) {
        markDark32<Keep>(pixels, thresholds, out, count - 32, flip);
        x = count;
    }
    return x;
}
#endif

template <bool Keep>
void markDarkRow(const unsigned char* pixels, const unsigned char* thresholds, unsigned char* out, int count,
                 bool colorInvert, bool avx2)
{
    int x = 0;
#if KIT_AVX2_TARGET
    if (avx2)
        x = markDarkWide<Keep>(pixels, thresholds, out, count, colorInvert);
#else
    (void)avx2;
#endif
    if (colorInvert) {
        for (; x < count; ++x) {
            const unsigned char dark = pixels[x] > thresholds[x] ? 0xFF : 0;
            out[x] = Keep ? static_cast<unsigned char>(out[x] | dark) : dark;
        }
    } else {
        for (; x < count; ++x) {
            const unsigned char dark = pixels[x] <= thresholds[x] ? 0xFF : 0;
            out[x] = Keep ? static_cast<unsigned char>(out[x] | dark) : dark;
        }
    }
}

// 255 where a pixel is dark against its column's threshold, else 0; with
// keep, added to what the row already holds (without, the row is never read,
// so it may start uninitialised). No branch per pixel.
inline void markDark(const unsigned char* pixels, const unsigned char* thresholds, unsigned char* out, int count,
                     bool colorInvert, bool keep, bool avx2)
{
    if (keep)
        markDarkRow<true>(pixels, thresholds, out, count, colorInvert, avx2);
    else
        markDarkRow<false>(pixels, thresholds, out, count, colorInvert, avx2);
}

// Blocks of 4 or 8 columns take their thresholds four blocks at a time: the
// low byte of each (as the plain fill keeps) spread over its block. Returns
// the blocks done.
int spreadThresholds(const int* thresholds, int blocks, int power, unsigned char* columns)
{
    int b = 0;
#if defined(__SSE2__)
    if (power != 2 && power != 3)
        return 0;
    const __m128i lowByte = _mm_set1_epi32(0xFF);
    for (; b + 4 <= blocks; b += 4) {
        __m128i t = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(thresholds + b)), lowByte);
        // Bytes to words to bytes saturate nothing; then each byte four times over.
        const __m128i words = _mm_packs_epi32(t, t);
        t = _mm_packus_epi16(words, words);
        t = _mm_unpacklo_epi8(t, t);
        t = _mm_unpacklo_epi16(t, t);
        __m128i* out = reinterpret_cast<__m128i*>(columns + (static_cast<std::size_t>(b) << power));
        if (power == 2) {
            _mm_storeu_si128(out, t);
        } else {
            _mm_storeu_si128(out, _mm_unpacklo_epi32(t, t));
            _mm_storeu_si128(out + 1, _mm_unpackhi_epi32(t, t));
        }
    }
#else
    (void)thresholds;
    (void)blocks;
    (void)power;
    (void)columns;
#endif
    return b;
}

// ORs a row of 0/255 bytes into a bit-matrix row of 32-bit words.
void packRow(const unsigned char* bytes, int count, std::uint32_t* words)
{
    int x = 0;
    for (; x + 32 <= count; x += 32) {
        std::uint32_t word = 0;
        for (int bit = 0; bit < 32; ++bit)
            word |= static_cast<std::uint32_t>(bytes[x + bit] & 1u) << bit;
        words[x >> 5] |= word;
    }
    if (x < count) {
        std::uint32_t word = 0;
        for (int bit = 0; x + bit < count; ++bit)
            word |= static_cast<std::uint32_t>(bytes[x + bit] & 1u) << bit;
        words[x >> 5] |= word;
    }
}

}  // namespace

void HybridBinarizer::thresholdImage(int subWidth, int subHeight, const int* thresholds)
{
    int w = width();
    int h = height();
    VTRef<VTMatrix> image;
    VTRef<BitMatrix> grid;
    if (m_imageMode) {
        image = makeBinaryImage(false);
        if (!image || image->empty())
            return;
    } else {
        grid = veltrosan::MakeRef<BitMatrix>(w, h);
    }
    std::vector<unsigned char> scratch(m_imageMode ? 0 : static_cast<std::size_t>(w), 0);
    std::vector<unsigned char> columnThresholds(static_cast<std::size_t>(w));
    std::uint32_t* words = grid ? grid->getBits()->data() : nullptr;
    const std::size_t rowWords = grid ? grid->getRowSize() : 0;
    const bool avx2 = binarizerAvx2();
    for (int y = 0; y < subHeight; ++y) {
        int yoffset = y << m_blockSizePower;
        if (yoffset + m_blockSize >= h)
            yoffset = std::max(0, h - m_blockSize);
        int bottom = std::min(yoffset + m_blockSize, h);
        // One threshold per column. Only the last block is moved back to fit
        // the image; where it overlaps its neighbour, a pixel is dark when
        // either block finds it so.
        const int* blockThresholds = thresholds + static_cast<std::size_t>(y) * static_cast<std::size_t>(subWidth);
        unsigned char* columns = columnThresholds.data();
        // A fill call per block costs more than the bytes of small blocks:
        // blocks of 4 or more take their threshold 4 bytes at a time.
        const int filled = (subWidth - 1) << m_blockSizePower;
        const int spread = spreadThresholds(blockThresholds, subWidth - 1, m_blockSizePower, columns);
        if (m_blockSize >= 4) {
            for (int b = spread; b + 1 < subWidth; ++b) {
                const std::uint32_t word =
                    0x01010101u * static_cast<std::uint32_t>(static_cast<unsigned char>(blockThresholds[b]));
                unsigned char* block = columns + (static_cast<std::size_t>(b) << m_blockSizePower);
                for (int k = 0; k < m_blockSize; k += 4)
                    std::memcpy(block + k, &word, sizeof word);
            }
        } else {
            for (int xx = 0; xx < filled; ++xx)
                columns[xx] = static_cast<unsigned char>(blockThresholds[xx >> m_blockSizePower]);
        }
        const int lastStart = (subWidth - 1) << m_blockSizePower;
        const unsigned char last = static_cast<unsigned char>(blockThresholds[subWidth - 1]);
        for (int xx = std::max(0, w - m_blockSize); xx < w; ++xx) {
            if (xx >= lastStart)
                columns[xx] = last;
            else
                columns[xx] = m_colorInvert ? std::min(columns[xx], last) : std::max(columns[xx], last);
        }
        const unsigned char* t = columnThresholds.data();
        for (int yy = yoffset; yy < bottom; ++yy) {
            const unsigned char* pixels = sourceRow(yy);
            unsigned char* out = image ? image->GetMat().ptr<unsigned char>(yy) : scratch.data();
            // Rows the last block row shares with the one before keep what
            // it marked; the bit matrix gathers such rows by itself.
            const bool revisit = image && y + 1 == subHeight && yy < ((subHeight - 1) << m_blockSizePower);
            markDark(pixels, t, out, w, m_colorInvert, revisit, avx2);
            if (words)
                packRow(out, w, words + static_cast<std::size_t>(yy) * rowWords);
        }
    }
    if (m_imageMode)
        m_binary = image;
    else
        m_matrix = grid;
}

bool HybridBinarizer::getBlackRow(int y, VTRef<BitArray>& row)
{
    if (!m_matrix || y < 0 || y >= static_cast<int>(m_matrix->getHeight()))
        return false;
    m_matrix->getRow(y, row);
    return true;
}

VTRef<BitMatrix> HybridBinarizer::getBlackMatrix()
{
    return m_matrix;
}

VTRef<Binarizer> HybridBinarizer::createBinarizer(VTRef<VTMatrix> source)
{
    return VTRef<Binarizer>(new HybridBinarizer(source, 0, false, false));
}

}  // namespace zxing
