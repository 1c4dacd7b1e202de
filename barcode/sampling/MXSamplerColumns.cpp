#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/Avx2Usable.h"
#include "ostrune/PerThread.h"
#include "sampling/MXColumnSteps.h"
#include "sampling/MXModuleGrid.h"
#include "sampling/MXRowLattice.h"
#include "sampling/MXSampler.h"
#include "sampling/MXSegmentationRoom.h"
#include "sampling/MXSpacedPicks.h"

namespace veltrosan {
namespace kjq {

namespace {

const int kRows = kMXGridRows;

// The grey rows of all even (or all odd) module rows, transposed so that
// strip row x holds image column x.
VTMatrix stripOf(const VTMatrix& grey, const std::vector<int>& imageRows)
{
    // Gathered row by row, then turned in one blocked transpose: writing
    // the strip a column at a time misses the cache on every pixel.
    const cv::Mat& g = grey.GetMat();
    cv::Mat gathered(static_cast<int>(imageRows.size()), g.cols, CV_8UC1);
    for (int r = 0; r < gathered.rows; ++r)
        g.row(imageRows[static_cast<std::size_t>(r)]).copyTo(gathered.row(r));
    cv::Mat strip;
    cv::transpose(gathered, strip);
    VTMatrix held;
    held.SetMat(strip);  // held, not copied again
    return held;
}

// Column boundaries from the steps between neighbouring strip rows (image
// columns); white(row, n) tells a strip row with fewer than n dark pixels.
template <typename White>
void columnBoundaries(const std::vector<long long>& grad, int rows, White white, std::vector<int>& cols, bool isEven,
                      float p)
{
    const std::size_t target = isEven ? 31 : 30;
    // The least whole distance that counts as apart (beyond every distance
    // in the list when the pitch is no number).
    int reach = 0;
    while (!(static_cast<float>(reach) >= 0.8f * p) && static_cast<std::size_t>(reach) <= grad.size())
        ++reach;
    MXSpacedPicks picks(grad);
    for (int r : cols)
        picks.closeAround(r, reach);
    // Room for a full list: cols is not regrown as it fills.
    cols.reserve(target);
    while (cols.size() < target) {
        const int r = picks.next();
        if (r < 0 || grad[static_cast<std::size_t>(r)] < 255)
            break;
        cols.push_back(r);
        picks.closeAround(r, reach);
    }
    if (cols.size() <= 4)
        return;
    std::sort(cols.begin(), cols.end());
    const float h = 0.5f * p;
    if (!isEven && static_cast<float>(cols.front()) < h)
        cols.erase(cols.begin());
    if (cols.size() == target)
        return;
    const int n = static_cast<int>(p);
    if (static_cast<float>(cols.front()) > h) {
        const int s0 = isEven ? 0 : static_cast<int>(h);
        for (int row = s0; row <= std::min(cols.front() + 1, rows - 1); ++row) {
            if (white(row, n))
                continue;
            if (static_cast<float>(cols.front() - row) > h)
                cols.insert(cols.begin(), row);
            break;
        }
    }
    if (cols.size() == target)
        return;
    if (h <= static_cast<float>(rows - cols.back())) {
        const int e = isEven ? 1 : static_cast<int>(h + 1.0f);
        for (int row = rows - e; row > cols.back(); --row) {
            if (white(row, n))
                continue;
            if (static_cast<float>(row - cols.back()) > h)
                cols.push_back(row);
            break;
        }
    }
    if (cols.size() == target)
        return;
    MXSampler::findmissingSeg(cols, p, static_cast<int>(target));
}

// The column boundaries segImageCols finds in the strip of these image
// rows, read from the rows themselves: the strip's steps are the rows'
// steps between neighbouring columns, summed.
void imageColumnBoundaries(const VTMatrix& grey, const std::vector<int>& imageRows, std::vector<int>& cols,
                           bool isEven, float p)
{
    cols.clear();
    const cv::Mat& g = grey.GetMat();
    const int width = g.cols;
    if (width < 2 || imageRows.empty())
        return;
    // A step is at most 255: 16 bits per column hold the steps of 257
    // rows, and longer lists are summed in such runs.
    const std::size_t n = static_cast<std::size_t>(width - 1);
    SegmentationRoom& room = PerThread<SegmentationRoom>();
    std::vector<long long>& grad = room.columnSteps;
    grad.assign(n, 0);
    // Cleared per run of rows below.
    std::vector<std::uint16_t>& steps = room.runSteps;
    steps.resize(n);
    std::vector<const unsigned char*>& rowsAt = room.rowsAt;
    rowsAt.resize(imageRows.size());
    for (std::size_t i = 0; i < imageRows.size(); ++i)
        rowsAt[i] = g.ptr<unsigned char>(imageRows[i]);
#if KIT_AVX2_TARGET
    const bool avx2 = Avx2Usable();
#endif
    for (std::size_t from = 0; from < imageRows.size(); from += 257) {
        std::fill(steps.begin(), steps.end(), std::uint16_t(0));
        const std::size_t to = std::min(imageRows.size(), from + 257);
        // The columns the blocks of all the run's rows reach.
        std::size_t blocked = 0;
#if KIT_AVX2_TARGET
        if (avx2)
            blocked = addRowStepsOf32(rowsAt.data() + from, to - from, n, steps.data());
#endif
#if defined(__SSE2__)
        // The rows' last sixteen steps, less those the vectors before them
        // add, are summed apart, in registers: added into the sums just
        // stored, each row would wait for those stores.
        __m128i tailLow = _mm_setzero_si128();
        __m128i tailHigh = _mm_setzero_si128();
#endif
        for (std::size_t i = from; i < to; ++i) {
            const unsigned char* row = rowsAt[i];
            std::uint16_t* out = steps.data();
            std::size_t x = blocked;
#if defined(__SSE2__)
            const __m128i zero = _mm_setzero_si128();
            // Adds the steps of the sixteen columns from at on, in the lanes keep sets.
            const auto add = [&](std::size_t at, __m128i keep) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at + 1));
                const __m128i d = _mm_and_si128(_mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a)), keep);
                __m128i* lo = reinterpret_cast<__m128i*>(out + at);
                __m128i* hi = reinterpret_cast<__m128i*>(out + at + 8);
                _mm_storeu_si128(lo, _mm_add_epi16(_mm_loadu_si128(lo), _mm_unpacklo_epi8(d, zero)));
                _mm_storeu_si128(hi, _mm_add_epi16(_mm_loadu_si128(hi), _mm_unpackhi_epi8(d, zero)));
            };
            for (; x + 16 <= n; x += 16)
                add(x, _mm_set1_epi8(-1));
            // The rest of a row of sixteen steps or more as its last sixteen,
            // less the lanes already added.
            if (x < n && n >= 16) {
                const std::size_t last = n - 16;
                const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
                const __m128i keep = _mm_cmpgt_epi8(lanes, _mm_set1_epi8(static_cast<char>(x - last - 1)));
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + last));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + last + 1));
                const __m128i d = _mm_and_si128(_mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a)), keep);
                tailLow = _mm_add_epi16(tailLow, _mm_unpacklo_epi8(d, zero));
                tailHigh = _mm_add_epi16(tailHigh, _mm_unpackhi_epi8(d, zero));
                x = n;
            }
#endif
            for (; x < n; ++x)
                out[x] = static_cast<std::uint16_t>(out[x] + std::abs(static_cast<int>(row[x]) -
                                                                      static_cast<int>(row[x + 1])));
        }
        for (std::size_t x = 0; x < n; ++x)
            grad[x] += steps[x];
#if defined(__SSE2__)
        // The lanes that the vectors before add hold 0.
        if (n >= 16) {
            alignas(16) std::uint16_t tail[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(tail), tailLow);
            _mm_store_si128(reinterpret_cast<__m128i*>(tail + 8), tailHigh);
            for (std::size_t j = 0; j < 16; ++j)
                grad[n - 16 + j] += tail[j];
        }
#endif
    }
    const auto white = [&](int column, int n) {
        int dark = 0;
        for (std::size_t i = 0; i < imageRows.size() && dark < n; ++i)
            dark += g.ptr<unsigned char>(imageRows[i])[column] <= 50 ? 1 : 0;
        return dark < n;
    };
    columnBoundaries(grad, width, white, cols, isEven, p);
}

}  // namespace

void MXSampler::segImageCols(const VTMatrix& strip, std::vector<int>& cols, bool isEven, float p)
{
    cols.clear();
    const int rows = strip.rows();
    if (rows < 2 || strip.cols() <= 0)
        return;
    const std::vector<long long> grad = findGradStep(strip, 0, strip.cols() - 1, 0, rows - 1);
    columnBoundaries(grad, rows, [&](int row, int n) { return IsWhiteRow(strip, row, n); }, cols, isEven, p);
}

void MXSampler::segCols(const VTMatrix& grey, const std::vector<int>& rows, float colPitch, std::vector<int>& even,
                        std::vector<int>& odd) const
{
    even.clear();
    odd.clear();
    if (rows.size() != 34)
        return;
    // Each list is sized once, not regrown row by row.
    std::size_t counts[2] = {0, 0};
    for (int i = 0; i < kRows; ++i) {
        const int from = std::max(rows[static_cast<std::size_t>(i)], 0);
        const int to = std::min(rows[static_cast<std::size_t>(i + 1)], grey.rows());
        counts[i % 2] += to > from ? static_cast<std::size_t>(to - from) : 0;
    }
    SegmentationRoom& room = PerThread<SegmentationRoom>();
    std::vector<int>& evenRows = room.evenRows;
    std::vector<int>& oddRows = room.oddRows;
    evenRows.clear();
    oddRows.clear();
    evenRows.reserve(counts[0]);
    oddRows.reserve(counts[1]);
    for (int i = 0; i < kRows; ++i)
        for (int y = rows[static_cast<std::size_t>(i)]; y < rows[static_cast<std::size_t>(i + 1)]; ++y)
            if (y >= 0 && y < grey.rows())
                (i % 2 == 0 ? evenRows : oddRows).push_back(y);
    if (evenRows.empty() || oddRows.empty())
        return;
    imageColumnBoundaries(grey, evenRows, even, true, colPitch);
    imageColumnBoundaries(grey, oddRows, odd, false, colPitch);
}

void MXSampler::segColsSmall(const VTMatrix& grey, const VTMatrix&, const std::vector<int>& rows, float,
                             float colPitch, std::vector<int>& even, std::vector<int>& odd) const
{
    even.clear();
    odd.clear();
    if (rows.size() != kRows)
        return;
    std::vector<int> evenRows;
    std::vector<int> oddRows;
    for (int i = 0; i < kRows; ++i)
        (i % 2 == 0 ? evenRows : oddRows).push_back(std::min(std::max(rows[static_cast<std::size_t>(i)], 0),
                                                             grey.rows() - 1));
    const VTMatrix evenStrip = stripOf(grey, evenRows);
    const VTMatrix oddStrip = stripOf(grey, oddRows);
    segImageCols(evenStrip, even, true, colPitch);
    segImageCols(oddStrip, odd, false, colPitch);
    // At three pixels a column one boundary a pixel off takes most of a
    // module from its neighbour; the boundaries follow the lattice of the
    // strip's steps instead.
    if (colPitch < 3.5f) {
        alignColumnBoundaries(evenStrip, even, colPitch, 31);
        alignColumnBoundaries(oddStrip, odd, colPitch, 30);
    }
}

void MXSampler::alignColumnBoundaries(const VTMatrix& strip, std::vector<int>& cols, float colPitch, int count)
{
    if (static_cast<int>(cols.size()) != count || strip.rows() < 2)
        return;
    MXRowLattice lattice;
    const std::vector<long long> grad = findGradStep(strip, 0, strip.cols() - 1, 0, strip.rows() - 1);
    if (!lattice.fit(grad, 0.95f * colPitch, 1.05f * colPitch))
        return;
    // The lattice's centres half a pitch on are its boundaries.
    lattice.offset -= 0.5 * lattice.pitch;
    const double start = 0.5 * (cols.front() + cols.back() - (count - 1) * lattice.pitch);
    cols = lattice.centres(cols, start, count);
}

}  // namespace kjq
}  // namespace veltrosan
