#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/Avx2Usable.h"
#include "falvex/VTTransform.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"
#include "sampling/MXRowLattice.h"
#include "sampling/MXRowSums.h"
#include "sampling/MXSampler.h"
#include "sampling/MXSpacedPicks.h"

namespace veltrosan {
namespace kjq {

namespace {

const int kRows = 33;
const int kCols = 30;

// The working lists of the row and column searches, kept by each thread:
// a symbol's lists have the sizes of its image, so warm calls neither
// allocate nor clear them. Each search uses its own lists.
struct SegmentationRoom {
    // SegRows
    std::vector<long long> rowSums;
    std::vector<long long> rowSteps;
    std::vector<long long> nonZeroSteps;
    std::vector<MXSampler::RowMark> marks;
    std::vector<int> taken;
    // segCols
    std::vector<int> evenRows;
    std::vector<int> oddRows;
    // imageColumnBoundaries
    std::vector<long long> columnSteps;
    std::vector<std::uint16_t> runSteps;
    std::vector<const unsigned char*> rowsAt;
};

// Row candidates taken brightest first, at least minSep apart.
template <typename Take>
void takeRowCandidates(const VTMatrix& binary, const std::vector<long long>& sum, int width, int colPitch, int minSep,
                       std::vector<int>& taken, std::size_t limit, Take take)
{
    MXSpacedPicks picks(sum);
    for (int y : taken)
        picks.closeAround(y, minSep);
    while (taken.size() < limit) {
        const int y = picks.next();
        if (y < 0)
            break;
        const long long s = sum[static_cast<std::size_t>(y)];
        if (s == 0)
            break;
        // A row is looked at once, taken or not.
        if (s <= 235LL * width && !MXSampler::IsWhiteRow(binary, y, colPitch) &&
            !MXSampler::IsBlackRow(binary, y, colPitch) && take(y)) {
            taken.push_back(y);
            picks.closeAround(y, minSep);
        } else {
            picks.close(y);
        }
    }
}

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

#if KIT_AVX2_TARGET
// The dark (255) pixels of thirty-two columns from p over rows rows (at
// most 255), step bytes apart, counted in byte lanes in column order.
__attribute__((target("avx2"), always_inline)) inline __m256i darkBytesOf32(const unsigned char* p, std::size_t step,
                                                                           int rows)
{
    const __m256i dark = _mm256_set1_epi8(-1);
    __m256i count = _mm256_setzero_si256();
    for (int y = 0; y < rows; ++y, p += step) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        count = _mm256_sub_epi8(count, _mm256_cmpeq_epi8(v, dark));
    }
    return _mm256_permute4x64_epi64(count, 0xD8);
}

// Adds the dark (255) pixels of rows [from, to) of n columns, to - from at
// most 255, to their 16-bit counts thirty-two columns at a time while
// thirty-two are left: the column it reaches.
__attribute__((target("avx2"))) int columnDarkOf32(const unsigned char* first, std::size_t step, int rows, int n,
                                                 std::uint16_t* column)
{
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 32 <= n; x += 32) {
        // Each half widened to sixteen bits.
        const __m256i count = darkBytesOf32(first + x, step, rows);
        __m256i* lo = reinterpret_cast<__m256i*>(column + x);
        __m256i* hi = reinterpret_cast<__m256i*>(column + x + 16);
        _mm256_storeu_si256(lo, _mm256_add_epi16(_mm256_loadu_si256(lo), _mm256_unpacklo_epi8(count, zero)));
        _mm256_storeu_si256(hi, _mm256_add_epi16(_mm256_loadu_si256(hi), _mm256_unpackhi_epi8(count, zero)));
    }
    return x;
}

// The sums left of columns c + 1 (left[c + 1]) of n column counts, eight
// at a time while eight are left, left[0] being 0: the column it reaches.
// Each half adds the lanes below it, then the high half the low half's
// last sum and both the sum left of the eight.
__attribute__((target("avx2"))) int darkLeftOf8(const std::uint16_t* column, int n, int* left)
{
    const __m256i lowLast = _mm256_setr_epi32(0, 0, 0, 0, 3, 3, 3, 3);
    const __m256i last = _mm256_set1_epi32(7);
    const __m256i lowHalf = _mm256_setr_epi32(0, 0, 0, 0, -1, -1, -1, -1);
    __m256i carry = _mm256_setzero_si256();
    int c = 0;
    for (; c + 8 <= n; c += 8) {
        __m256i v = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(column + c)));
        v = _mm256_add_epi32(v, _mm256_slli_si256(v, 4));
        v = _mm256_add_epi32(v, _mm256_slli_si256(v, 8));
        v = _mm256_add_epi32(v, _mm256_and_si256(_mm256_permutevar8x32_epi32(v, lowLast), lowHalf));
        v = _mm256_add_epi32(v, carry);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(left + c + 1), v);
        carry = _mm256_permutevar8x32_epi32(v, last);
    }
    return c;
}
#endif

#if KIT_AVX2_TARGET
// The sixteen 16-bit lanes of v summed from the first: each half adds the
// lanes below it, then the high half the low half's last sum.
__attribute__((target("avx2"))) inline __m256i runningSums16(__m256i v)
{
    v = _mm256_add_epi16(v, _mm256_slli_si256(v, 2));
    v = _mm256_add_epi16(v, _mm256_slli_si256(v, 4));
    v = _mm256_add_epi16(v, _mm256_slli_si256(v, 8));
    const __m256i last = _mm256_unpackhi_epi64(_mm256_shufflehi_epi16(v, 0xFF), _mm256_shufflehi_epi16(v, 0xFF));
    return _mm256_add_epi16(v, _mm256_permute2x128_si256(last, last, 0x08));
}

// The last 16-bit lane of v in every lane.
__attribute__((target("avx2"))) inline __m256i lastLane16(__m256i v)
{
    const __m256i high = _mm256_shufflehi_epi16(v, 0xFF);
    const __m256i last = _mm256_unpackhi_epi64(high, high);
    return _mm256_permute2x128_si256(last, last, 0x11);
}

// darkLeftOfColumns' sums in 16 bits, for rows of n columns, n at least
// thirty-two, and rows * n under 65536, rows at most 255: the dark pixels
// of thirty-two columns counted in byte lanes and summed left to right in
// one pass, each block from the sum left of it, carried in a register.
// The row's last thirty-two columns are one block as well, from the sum
// stored left of them: the sums of the columns they share with the block
// before are made again the same.
__attribute__((target("avx2"))) void darkLeft16Avx2(const unsigned char* first, std::size_t step, int rows, int n,
                                                    std::uint16_t* left)
{
    const __m256i zero = _mm256_setzero_si256();
    left[0] = 0;
    __m256i carry = zero;
    for (int x = 0;;) {
        // Each half widened to sixteen bits.
        const __m256i count = darkBytesOf32(first + x, step, rows);
        const __m256i low = _mm256_add_epi16(runningSums16(_mm256_unpacklo_epi8(count, zero)), carry);
        const __m256i high = _mm256_add_epi16(runningSums16(_mm256_unpackhi_epi8(count, zero)), lastLane16(low));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(left + x + 1), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(left + x + 17), high);
        if (x == n - 32)
            break;
        if (x + 64 <= n) {
            carry = lastLane16(high);
            x += 32;
        } else {
            x = n - 32;
            carry = _mm256_set1_epi16(static_cast<short>(left[x]));
        }
    }
}
#endif

// The dark (255) pixels of rows [y0, y1) of m (fewer than 65536): per
// column in counts, left of each column in left (m.cols + 1 sums). Up to
// 255 rows are counted in byte lanes, sixteen columns at a time (thirty-two
// with AVX2), before they join the 16-bit counts.
void darkLeftOfColumns(const cv::Mat& m, int y0, int y1, std::vector<std::uint16_t>& counts, std::vector<int>& left)
{
    const int n = m.cols;
    const std::size_t step = m.step[0];
    std::fill(counts.begin(), counts.end(), std::uint16_t(0));
    std::uint16_t* column = counts.data();
#if KIT_AVX2_TARGET
    const bool avx2 = Avx2Usable();
#endif
    for (int from = y0; from < y1; from += 255) {
        const int to = std::min(y1, from + 255);
        int x = 0;
#if KIT_AVX2_TARGET
        if (avx2)
            x = columnDarkOf32(m.ptr<unsigned char>(from), step, to - from, n, column);
#endif
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i dark = _mm_set1_epi8(-1);
        // Adds the counts of the sixteen columns from at on, in the lanes keep sets.
        const auto add = [&](int at, __m128i keep) {
            __m128i count = zero;
            const unsigned char* p = m.ptr<unsigned char>(from) + at;
            for (int y = from; y < to; ++y, p += step) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                count = _mm_sub_epi8(count, _mm_cmpeq_epi8(v, dark));
            }
            count = _mm_and_si128(count, keep);
            __m128i* lo = reinterpret_cast<__m128i*>(column + at);
            __m128i* hi = reinterpret_cast<__m128i*>(column + at + 8);
            _mm_storeu_si128(lo, _mm_add_epi16(_mm_loadu_si128(lo), _mm_unpacklo_epi8(count, zero)));
            _mm_storeu_si128(hi, _mm_add_epi16(_mm_loadu_si128(hi), _mm_unpackhi_epi8(count, zero)));
        };
        for (; x + 16 <= n; x += 16)
            add(x, dark);
        // The rest of a row of sixteen columns or more as its last sixteen,
        // less the lanes already counted.
        if (x < n && n >= 16) {
            const int last = n - 16;
            const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
            add(last, _mm_cmpgt_epi8(lanes, _mm_set1_epi8(static_cast<char>(x - last - 1))));
            x = n;
        }
#endif
        for (int y = from; y < to; ++y) {
            const unsigned char* row = m.ptr<unsigned char>(y);
            for (int c = x; c < n; ++c)
                column[c] = static_cast<std::uint16_t>(column[c] + (row[c] == 255 ? 1 : 0));
        }
    }
    left[0] = 0;
    int c = 0;
#if KIT_AVX2_TARGET
    if (avx2)
        c = darkLeftOf8(column, n, left.data());
#endif
#if defined(__SSE2__)
    // Four sums at a time: each lane adds the lanes below it, then the sum
    // left of the four.
    __m128i carry = _mm_set1_epi32(left[static_cast<std::size_t>(c)]);
    for (; c + 4 <= n; c += 4) {
        const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(column + c));
        __m128i v = _mm_unpacklo_epi16(four, _mm_setzero_si128());
        v = _mm_add_epi32(v, _mm_slli_si128(v, 4));
        v = _mm_add_epi32(v, _mm_slli_si128(v, 8));
        v = _mm_add_epi32(v, carry);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(left.data() + c + 1), v);
        carry = _mm_shuffle_epi32(v, 0xFF);
    }
#endif
    for (; c < n; ++c)
        left[static_cast<std::size_t>(c) + 1] = left[static_cast<std::size_t>(c)] + column[c];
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

#if KIT_AVX2_TARGET
// The steps between neighbouring pixels of thirty-two columns from row.
__attribute__((target("avx2"))) inline __m256i stepsOf32(const unsigned char* row)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 1));
    return _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
}

// Adds the steps between neighbouring pixels of count rows to the sums of
// their columns, thirty-two columns at a time while thirty-two are left,
// each block over all the rows: its sums stay in registers until its last
// row. Two rows' steps interleaved are added pairwise by one multiply-add
// into sums kept in the interleaving's column order, put back in order at
// the block's end. The column it reaches returned.
__attribute__((target("avx2"))) std::size_t addRowStepsOf32(const unsigned char* const* rows, std::size_t count,
                                                            std::size_t n, std::uint16_t* out)
{
    const __m256i ones = _mm256_set1_epi8(1);
    const __m256i zero = _mm256_setzero_si256();
    std::size_t x = 0;
    for (; x + 32 <= n; x += 32) {
        // Columns 0-7 and 16-23 of the block, and 8-15 and 24-31.
        __m256i first = zero;
        __m256i second = zero;
        std::size_t i = 0;
        for (; i + 2 <= count; i += 2) {
            const __m256i d = stepsOf32(rows[i] + x);
            const __m256i e = stepsOf32(rows[i + 1] + x);
            first = _mm256_add_epi16(first, _mm256_maddubs_epi16(_mm256_unpacklo_epi8(d, e), ones));
            second = _mm256_add_epi16(second, _mm256_maddubs_epi16(_mm256_unpackhi_epi8(d, e), ones));
        }
        if (i < count) {
            const __m256i d = stepsOf32(rows[i] + x);
            first = _mm256_add_epi16(first, _mm256_unpacklo_epi8(d, zero));
            second = _mm256_add_epi16(second, _mm256_unpackhi_epi8(d, zero));
        }
        __m256i* lo = reinterpret_cast<__m256i*>(out + x);
        __m256i* hi = reinterpret_cast<__m256i*>(out + x + 16);
        const __m256i low = _mm256_permute2x128_si256(first, second, 0x20);
        const __m256i high = _mm256_permute2x128_si256(first, second, 0x31);
        _mm256_storeu_si256(lo, _mm256_add_epi16(_mm256_loadu_si256(lo), low));
        _mm256_storeu_si256(hi, _mm256_add_epi16(_mm256_loadu_si256(hi), high));
    }
    return x;
}
#endif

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

// Whether fewer than n of the cols pixels of row are at most most. The
// count stops once it reaches n, sixteen pixels at a time: whether it
// stops within a vector or at its end, the answer is the same.
bool fewerAtMost(const unsigned char* row, int cols, int n, unsigned char most)
{
    int count = 0;
    int x = 0;
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi8(static_cast<char>(most));
    const __m128i one = _mm_set1_epi8(1);
    for (; x + 16 <= cols && count < n; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i at = _mm_and_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, limit), v), one);
        const __m128i sums = _mm_sad_epu8(at, _mm_setzero_si128());
        count += _mm_cvtsi128_si32(_mm_add_epi32(sums, _mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; x < cols && count < n; ++x)
        count += row[x] <= most ? 1 : 0;
    return count < n;
}

#if KIT_AVX2_TARGET
__attribute__((target("avx2"))) inline void storeInts(int* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The sums of p[x], p[x + 1] and p[x + 2] for x in [0, 8).
__attribute__((target("avx2"))) inline __m256i threeAcross(const int* p)
{
    const __m256i* v = reinterpret_cast<const __m256i*>(p);
    const __m256i* w = reinterpret_cast<const __m256i*>(p + 1);
    const __m256i* u = reinterpret_cast<const __m256i*>(p + 2);
    return _mm256_add_epi32(_mm256_add_epi32(_mm256_loadu_si256(v), _mm256_loadu_si256(w)), _mm256_loadu_si256(u));
}

// calBits' contrast tables of the grey grid and the rows' dark bits, eight
// modules a vector: all and dark (a frame of zeros round the grid), the
// dark modules' masks, and the sums of three neighbouring cells of each
// row of all and dark. A row's last eight modules are one vector as well,
// the two before them written twice with the same values.
__attribute__((target("avx2"))) void contrastTablesAvx2(const cv::Mat& grid, const std::uint32_t* rowBits,
                                                        int (*all)[kCols + 2], int (*dark)[kCols + 2],
                                                        int (*darkMask)[kCols + 2], int (*rowAll)[kCols + 2],
                                                        int (*rowDark)[kCols + 2])
{
    const __m256i laneBits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i base = _mm256_set1_epi32(4096);
    const int firsts[4] = {0, 8, 16, kCols - 8};
    for (int r = 0; r < kRows; ++r) {
        const unsigned char* const cells = grid.ptr<unsigned char>(r);
        for (int c : firsts) {
            const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cells + c));
            const __m256i v = _mm256_add_epi32(_mm256_cvtepu8_epi32(eight), base);
            const __m256i bits = _mm256_set1_epi32(static_cast<int>(rowBits[r] >> c));
            const __m256i isDark = _mm256_cmpeq_epi32(_mm256_and_si256(bits, laneBits), laneBits);
            storeInts(all[r + 1] + c + 1, v);
            storeInts(dark[r + 1] + c + 1, _mm256_and_si256(v, isDark));
            storeInts(darkMask[r] + c, isDark);
        }
    }
    for (int r = 0; r < kRows + 2; ++r)
        for (int c : firsts) {
            storeInts(rowAll[r] + c, threeAcross(all[r] + c));
            storeInts(rowDark[r] + c, threeAcross(dark[r] + c));
        }
}
#endif

#if KIT_AVX2_TARGET
// The contrast scores of one grid row's modules summed, as calBits sums
// them one module at a time: eight modules a vector. rowAll and rowDark are
// the first of the three rows of three-module sums round the row, kCols + 2
// apart; cells holds each module as 4096 plus its grey value, dark is -1
// for a dark module. The two columns past the grid add nothing. A mean is
// a whole number under 4096 divided by 1 to 8: its float quotient lies at
// least 1/8 short of the next whole number unless it is one, so truncated
// it gives the whole division.
__attribute__((target("avx2"))) int contrastRowAvx2(const int* rowAll, const int* rowDark, const int* cells,
                                                  const int* dark)
{
    constexpr int kStride = kCols + 2;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i full = _mm256_set1_epi32(100);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i total = zero;
    for (int col = 0; col < kCols; col += 8) {
        const __m256i* all = reinterpret_cast<const __m256i*>(rowAll + col);
        const __m256i* darkSums = reinterpret_cast<const __m256i*>(rowDark + col);
        const __m256i blockAll =
            _mm256_add_epi32(_mm256_add_epi32(_mm256_loadu_si256(all), _mm256_loadu_si256(all + kStride / 8)),
                             _mm256_loadu_si256(all + kStride / 4));
        const __m256i blockDark = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_loadu_si256(darkSums), _mm256_loadu_si256(darkSums + kStride / 8)),
            _mm256_loadu_si256(darkSums + kStride / 4));
        const __m256i isDark = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dark + col));
        // A module is of its own colour: the block's others are its neighbours'.
        const __m256i other = _mm256_blendv_epi8(blockDark, _mm256_sub_epi32(blockAll, blockDark), isDark);
        const __m256i neighbours = _mm256_srai_epi32(other, 12);
        const __m256 greys = _mm256_cvtepi32_ps(_mm256_and_si256(other, _mm256_set1_epi32(4095)));
        const __m256i mean =
            _mm256_cvttps_epi32(_mm256_div_ps(greys, _mm256_cvtepi32_ps(_mm256_max_epi32(neighbours, one))));
        const __m256i cell = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + col));
        const __m256i v = _mm256_sub_epi32(cell, _mm256_set1_epi32(4096));
        const __m256i o = _mm256_blendv_epi8(_mm256_sub_epi32(v, mean), _mm256_sub_epi32(mean, v), isDark);
        const __m256i square = _mm256_mullo_epi32(_mm256_mullo_epi32(o, o), _mm256_set1_epi32(500));
        __m256i score = _mm256_and_si256(_mm256_min_epi32(_mm256_srai_epi32(square, 16), full),
                                         _mm256_cmpgt_epi32(o, zero));
        score = _mm256_blendv_epi8(score, full, _mm256_cmpeq_epi32(neighbours, zero));
        score = _mm256_and_si256(score, _mm256_cmpgt_epi32(_mm256_set1_epi32(kCols - col), lanes));
        total = _mm256_add_epi32(total, score);
    }
    const __m128i half = _mm_add_epi32(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
    const __m128i pairs = _mm_add_epi32(half, _mm_unpackhi_epi64(half, half));
    return _mm_cvtsi128_si32(_mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, 1)));
}
#endif

}  // namespace

bool MXSampler::IsWhiteRow(const VTMatrix& img, int y, int n)
{
    return fewerAtMost(img.GetMat().ptr<unsigned char>(y), img.cols(), n, 50);
}

bool MXSampler::IsBlackRow(const VTMatrix& img, int y, int n)
{
    return fewerAtMost(img.GetMat().ptr<unsigned char>(y), img.cols(), n, 0);
}

bool MXSampler::isBlackRect(const VTMatrix& binary, int x0, int y0, int x1, int y1)
{
    const cv::Mat& m = binary.GetMat();
    int dark = 0;
    for (int y = std::max(0, y0); y < std::min(m.rows, y1); ++y) {
        const unsigned char* row = m.ptr<unsigned char>(y);
        for (int x = std::max(0, x0 + 1); x < std::min(m.cols, x1); ++x)
            dark += row[x] == 255 ? 1 : 0;
    }
    return 2 * dark > (x1 - x0) * (y1 - y0);
}

void MXSampler::findmissingSeg(std::vector<int>& list, float pitch, int target)
{
    const int count = static_cast<int>(list.size());
    if (count < 4 || count >= target)
        return;
    std::vector<int> gaps;
    for (int i = 1; i < count; ++i)
        gaps.push_back(list[static_cast<std::size_t>(i)] - list[static_cast<std::size_t>(i - 1)]);
    std::sort(gaps.begin(), gaps.end(), std::greater<int>());
    // The most frequent gap from the sorted gaps' runs, largest first: only
    // a longer run displaces one, so ties go to the larger gap.
    int common = gaps.front();
    std::size_t most = 0;
    for (std::size_t from = 0; from < gaps.size();) {
        std::size_t to = from + 1;
        while (to < gaps.size() && gaps[to] == gaps[from])
            ++to;
        if (to - from > most) {
            most = to - from;
            common = gaps[from];
        }
        from = to;
    }
    const float q = (static_cast<float>(common) + pitch) / 2.0f;
    if (q <= 0.0f || 1.5f * q > static_cast<float>(gaps.front()))
        return;
    std::size_t position = 0;
    for (int g : gaps) {
        if (static_cast<float>(g) < 1.5f * q || static_cast<int>(list.size()) >= target)
            break;
        const std::size_t pairs = list.size() - 1;
        for (std::size_t step = 0; step < pairs; ++step) {
            const std::size_t i = (position + step) % pairs;
            if (list[i + 1] - list[i] != g)
                continue;
            int k = MathUtils::round(static_cast<float>(g) / q);
            k = std::min(k, target - static_cast<int>(list.size()) + 1);
            if (k > 1) {
                const int r = list[i + 1];
                const int s = g / k;
                std::vector<int> inserted;
                for (int j = k - 1; j >= 1; --j)
                    inserted.push_back(r - j * s);
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(i + 1), inserted.begin(), inserted.end());
                position = i + inserted.size() + 1;
            } else {
                position = i + 1;
            }
            break;
        }
    }
}

void MXSampler::findborder(const VTMatrix& grey, std::vector<int>& list, float pitch)
{
    if (list.size() < 3 || list.size() > 33)
        return;
    const float h = 0.5f * pitch;
    const int n = static_cast<int>(pitch);
    const int height = grey.rows();
    if (static_cast<float>(list.front()) > h) {
        for (int row = 0; row <= std::min(list.front() + 1, height - 1); ++row) {
            if (IsWhiteRow(grey, row, n))
                continue;
            if (static_cast<float>(list.front() - row) > h)
                list.insert(list.begin(), row);
            break;
        }
    }
    if (list.size() <= 33 && static_cast<float>(height - list.back()) >= h) {
        for (int row = height - 1; row > list.back(); --row) {
            if (IsWhiteRow(grey, row, n))
                continue;
            if (static_cast<float>(row - list.back()) > h)
                list.push_back(row);
            break;
        }
    }
}

void MXSampler::calAccurateSegment(const VTMatrix& grey, std::vector<RowMark>& marks, std::vector<int>& out,
                                   const std::vector<long long>& grad, const std::vector<long long>& sum, float p,
                                   int lo, int hi)
{
    // Each mark adds at most two boundaries, and the list is filled up to
    // 34: room for them all, so the list is not regrown.
    std::vector<int> list;
    list.reserve(std::max<std::size_t>(34, 2 * marks.size()));
    const int gradCount = static_cast<int>(grad.size());
    const int sumCount = static_cast<int>(sum.size());
    auto sumAt = [&](int y) { return y >= 0 && y < sumCount ? sum[static_cast<std::size_t>(y)] : 0LL; };
    auto appendNew = [&](int v) {
        if (list.empty() || list.back() != v)
            list.push_back(v);
    };
    for (std::size_t q = 0; q < marks.size(); ++q) {
        const RowMark& mark = marks[q];
        const bool first = q == 0 || list.empty();
        if (mark.boundary) {
            const int v = mark.row;
            if (list.empty()) {
                list.push_back(v);
            } else if (std::fabs(static_cast<float>(list.back()) + p - static_cast<float>(v)) <= 1.0f) {
                appendNew(v);
            } else {
                int best = -1;
                long long bestGrad = 0;
                for (int j = static_cast<int>(static_cast<float>(v) - p / 4.0f) + 1;
                     j < static_cast<int>(static_cast<float>(v) + p / 4.0f) && j <= hi && sumAt(j) > 4; ++j) {
                    if (j < 0 || j >= gradCount)
                        continue;
                    if (grad[static_cast<std::size_t>(j)] > bestGrad) {
                        bestGrad = grad[static_cast<std::size_t>(j)];
                        best = j;
                    }
                }
                appendNew(best >= 0 ? best : v);
            }
            continue;
        }
        const int c = mark.row;
        if (first || static_cast<float>(c - list.back()) > p) {
            const int bound = first ? static_cast<int>(static_cast<float>(c) - p)
                                    : std::max(list.back(), static_cast<int>(static_cast<float>(c) - p));
            int best = c;
            long long bestGrad = 0;
            for (int k = c; k >= lo && k > bound && sumAt(k) > 4; --k) {
                if (k >= gradCount)
                    continue;
                if (grad[static_cast<std::size_t>(k)] > bestGrad) {
                    bestGrad = grad[static_cast<std::size_t>(k)];
                    best = k;
                }
            }
            if (first)
                list.push_back(best);
            else
                appendNew(best);
        }
        const bool nextBoundaryClose = q + 1 < marks.size() && marks[q + 1].boundary &&
                                       static_cast<float>(marks[q + 1].row - c) <= p;
        if (!nextBoundaryClose) {
            int bound = static_cast<int>(static_cast<float>(c) + p);
            if (q + 1 < marks.size() && !marks[q + 1].boundary && marks[q + 1].row < bound)
                bound = marks[q + 1].row;
            int best = c;
            long long bestGrad = 0;
            for (int j = c; j < hi && j < bound && sumAt(j) >= 5; ++j) {
                if (j >= gradCount)
                    continue;
                if (grad[static_cast<std::size_t>(j)] > bestGrad) {
                    bestGrad = grad[static_cast<std::size_t>(j)];
                    best = j;
                }
            }
            appendNew(best);
        }
    }
    if (list.size() < 34) {
        findborder(grey, list, p);
        findmissingSeg(list, p, 34);
    }
    out = std::move(list);
}

void MXSampler::alignRowCentres(const VTMatrix& grey, std::vector<int>& rows, int rowPitch, int count)
{
    // The pitch arrives in whole pixels: the true one lies up to one above.
    MXRowLattice lattice;
    const std::vector<long long> grad = findGradStep(grey, 0, grey.cols() - 1, 0, grey.rows() - 1);
    if (!lattice.fit(grad, 0.95f * static_cast<float>(rowPitch), 1.05f * static_cast<float>(rowPitch + 1)))
        return;
    const int n = std::max(1, rowPitch);
    int first = 0;
    while (first < grey.rows() - 1 && IsWhiteRow(grey, first, n))
        ++first;
    int last = grey.rows() - 1;
    while (last > first && IsWhiteRow(grey, last, n))
        --last;
    // An extent far from the lattice's span is no symbol edge to hang it on.
    const double span = (count - 1) * lattice.pitch;
    if (std::fabs(static_cast<double>(last - first) - span - lattice.pitch) > 2.5 * lattice.pitch)
        return;
    rows = lattice.centres(rows, 0.5 * (first + last - span), count);
}

bool MXSampler::SegRows(std::vector<int>& rows, const VTMatrix& grey, const VTMatrix& binary, int rowPitch,
                        int colPitch) const
{
    const int w = grey.cols();
    const int h = grey.rows();
    if (w <= 0 || h < 2)
        return false;
    SegmentationRoom& room = PerThread<SegmentationRoom>();
    std::vector<long long>& sum = room.rowSums;
    std::vector<long long>& grad = room.rowSteps;
    bool summed = false;
#if KIT_AVX2_TARGET
    if (w >= 32 && Avx2Usable()) {
        // Every entry is written.
        sum.resize(static_cast<std::size_t>(h));
        grad.resize(static_cast<std::size_t>(h - 1));
        const cv::Mat& g = grey.GetMat();
        rowSumsAndStepsOf32(g.ptr<unsigned char>(0), g.step[0], w, h, sum.data(), grad.data());
        summed = true;
    }
#endif
    if (!summed) {
        sum = getGrayCount(grey, 0, w - 1, 0, h - 1);
        grad = findGradStep(grey, 0, w - 1, 0, h - 1);
    }
    // The steps at 30 % and 70 % of the non-zero ones, largest first: two
    // selections give the values a full sort would put there.
    std::vector<long long>& sorted = room.nonZeroSteps;
    sorted.clear();
    std::copy_if(grad.begin(), grad.end(), std::back_inserter(sorted), [](long long g) { return g != 0; });
    const std::size_t n = sorted.size();
    if (n < 3)
        return false;
    const auto upper = sorted.begin() + static_cast<std::ptrdiff_t>(0.3 * static_cast<double>(n));
    const auto lower = sorted.begin() + static_cast<std::ptrdiff_t>(0.7 * static_cast<double>(n));
    std::nth_element(sorted.begin(), upper, sorted.end(), std::greater<long long>());
    const long long hi = *upper / w;
    std::nth_element(upper, lower, sorted.end(), std::greater<long long>());
    const long long lo = *lower / w;
    const int minSep = std::max(1, MathUtils::round(0.7f * static_cast<float>(rowPitch)));
    // Room for the 33 candidates taken at most.
    std::vector<RowMark>& marks = room.marks;
    std::vector<int>& taken = room.taken;
    marks.clear();
    taken.clear();
    marks.reserve(33);
    taken.reserve(33);
    takeRowCandidates(binary, sum, w, colPitch, minSep, taken, 33, [&](int y) {
        // Mean edge strength of the boundaries above and below the row.
        long long g = 0;
        if (y == 0)
            g = grad[0] / w;
        else if (y >= static_cast<int>(grad.size()))
            g = grad[static_cast<std::size_t>(y - 1)] / w;
        else
            g = static_cast<long long>(static_cast<double>(grad[static_cast<std::size_t>(y - 1)] +
                                                           grad[static_cast<std::size_t>(y)]) /
                                       (2.0 * w));
        if (g > hi) {
            marks.push_back({y, true});
            return true;
        }
        if (g < lo) {
            marks.push_back({y, false});
            return true;
        }
        return false;
    });
    std::sort(marks.begin(), marks.end(), [](const RowMark& a, const RowMark& b) { return a.row < b.row; });
    calAccurateSegment(grey, marks, rows, grad, sum, static_cast<float>(rowPitch), 0, h - 1);
    return rows.size() == 34;
}

bool MXSampler::SegRowSmall(std::vector<int>& rows, const VTMatrix& grey, const VTMatrix& binary, int rowPitch,
                            int colPitch, int count) const
{
    const int w = grey.cols();
    const int h = grey.rows();
    rows.clear();
    if (w <= 0 || h < 2)
        return false;
    const std::vector<long long> sum = getGrayCount(grey, 0, w - 1, 0, h - 1);
    const int minSep = std::max(1, MathUtils::round(static_cast<float>(rowPitch)));
    takeRowCandidates(binary, sum, w, colPitch, minSep, rows, static_cast<std::size_t>(count),
                      [](int) { return true; });
    std::sort(rows.begin(), rows.end());
    if (static_cast<int>(rows.size()) < count)
        findmissingSeg(rows, static_cast<float>(rowPitch), count);
    const int d = MathUtils::round(static_cast<float>(rowPitch));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        int y = rows[i];
        if (y > 0 && sum[static_cast<std::size_t>(y - 1)] > sum[static_cast<std::size_t>(y)] &&
            (i == 0 || (y - 1) - rows[i - 1] >= d))
            --y;
        if (y < h - 1 && sum[static_cast<std::size_t>(y + 1)] > sum[static_cast<std::size_t>(y)] &&
            (i + 1 == rows.size() || rows[i + 1] - (y + 1) >= d))
            ++y;
        rows[i] = y;
    }
    alignRowCentres(grey, rows, rowPitch, count);
    return static_cast<int>(rows.size()) == count;
}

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

void MXSampler::calBits(const VTMatrix& binary, const VTMatrix* grey, VTRef<VTMatrix>& greyGrid,
                        VTRef<KJQSamplerResult>& result, const std::vector<int>& rows, const std::vector<int>& even,
                        const std::vector<int>& odd)
{
    if ((rows.size() != 34 && rows.size() != kRows) || even.size() != 31 || odd.size() != 30)
        return;
    VTPoint_<int> c[4] = {{even.front(), rows.front()},
                          {even.back(), rows.front()},
                          {even.back(), rows.back()},
                          {even.front(), rows.back()}};
    toZone(c, corners);
    // The boundaries in the order the modules are read: a mirrored symbol
    // reads them backwards.
    std::array<int, kCols + 1> evenRead;
    std::array<int, kCols> oddRead;
    if (mirrored) {
        std::reverse_copy(even.begin(), even.end(), evenRead.begin());
        std::reverse_copy(odd.begin(), odd.end(), oddRead.begin());
    } else {
        std::copy(even.begin(), even.end(), evenRead.begin());
        std::copy(odd.begin(), odd.end(), oddRead.begin());
    }
    const bool withGrey = grey && !grey->empty() && grey->GetMat().depth() == CV_8U && grey->channels() == 1;
    if (withGrey && (!greyGrid || greyGrid->empty() || greyGrid->rows() < kRows || greyGrid->cols() < kCols))
        greyGrid = MakeRef<VTMatrix>(kRows, kCols, grey->GetMat().type(), 0, true);
    auto bits = MakeRef<zxing::BitMatrix>(kCols, kRows);
    const bool boundaries = rows.size() == 34;
    // A module row's cells share its pixel rows: the dark pixels of each
    // column of the band, summed left to right, count every cell at once
    // as isBlackRect would.
    const cv::Mat& m = binary.GetMat();
    // Sized when a band first takes their path: a symbol's bands take one.
    std::vector<std::uint16_t> columnDark;
    std::vector<int> darkLeft;
    std::vector<std::uint16_t> darkLeft16;
    const bool counted = m.rows < 65536;
#if KIT_AVX2_TARGET
    const bool avx2 = Avx2Usable();
#endif
    const int width = m.cols;
    const int lastGreyColumn = withGrey ? grey->cols() - 1 : 0;
    // What a module reads across the row depends on the row's parity
    // alone: its ends, the counts that bound its inside (none when empty),
    // its width and its grey column, worked out once for each parity.
    struct Module {
        int x0;
        int x1;
        int from;
        int to;
        int mid;
    };
    std::array<Module, kCols> modulesOf[2];
    // The counts' places and the widths apart, each in a list of its own,
    // for the loop that decides the modules.
    struct Spans {
        std::array<std::uint32_t, kCols> from;
        std::array<std::uint32_t, kCols> to;
        std::array<int, kCols> width;
    };
    Spans spansOf[2];
    for (int parity = 0; parity < 2; ++parity) {
        const int* const xs = parity == 0 ? evenRead.data() : oddRead.data();
        for (int j = 0; j < kCols - parity; ++j) {
            Module& c = modulesOf[parity][static_cast<std::size_t>(j)];
            c.x0 = std::min(xs[j], xs[j + 1]);
            c.x1 = std::max(xs[j], xs[j + 1]);
            c.from = std::max(0, c.x0 + 1);
            c.to = std::min(width, c.x1);
            if (c.from >= c.to)
                c.from = c.to = 0;
            c.mid = withGrey ? std::min(std::max((c.x0 + c.x1) / 2, 0), lastGreyColumn) : 0;
            spansOf[parity].from[static_cast<std::size_t>(j)] = static_cast<std::uint32_t>(c.from);
            spansOf[parity].to[static_cast<std::size_t>(j)] = static_cast<std::uint32_t>(c.to);
            spansOf[parity].width[static_cast<std::size_t>(j)] = c.x1 - c.x0;
        }
    }
    // The dark modules of each row as the bits of one word (a row of 30
    // modules fills part of one).
    std::uint32_t rowBits[kRows] = {};
    for (int i = 0; i < kRows; ++i) {
        const int y0 = rows[static_cast<std::size_t>(i)];
        const int y1 = boundaries ? rows[static_cast<std::size_t>(i + 1)] : y0 + 1;
        // Odd rows hold one module fewer.
        const int modules = i % 2 == 1 ? kCols - 1 : kCols;
        const Module* const row = modulesOf[i % 2].data();
        std::uint32_t word = 0;
        const int height = y1 - y0;
        const Spans& spans = spansOf[i % 2];
        const auto decide = [&](const auto* left) {
            std::uint32_t dark = 0;
            for (int j = 0; j < modules; ++j) {
                const std::size_t at = static_cast<std::size_t>(j);
                const int inside = static_cast<int>(left[spans.to[at]]) - static_cast<int>(left[spans.from[at]]);
                dark |= static_cast<std::uint32_t>(2 * inside > spans.width[at] * height) << j;
            }
            word |= dark;
        };
        const int from = std::max(0, y0);
        const int to = std::min(m.rows, y1);
        // A band whose sums fit sixteen bits is counted and summed in one pass.
        bool sixteen = false;
#if KIT_AVX2_TARGET
        sixteen = counted && avx2 && width >= 32 && from < to && to - from <= 255 && (to - from) * width < 65536;
        if (sixteen) {
            darkLeft16.resize(static_cast<std::size_t>(width) + 1);
            darkLeft16Avx2(m.ptr<unsigned char>(from), m.step[0], to - from, width, darkLeft16.data());
            decide(darkLeft16.data());
        }
#endif
        if (counted && !sixteen) {
            columnDark.resize(static_cast<std::size_t>(width));
            darkLeft.resize(static_cast<std::size_t>(width) + 1);
            darkLeftOfColumns(m, from, to, columnDark, darkLeft);
            decide(darkLeft.data());
        } else if (!counted) {
            for (int j = 0; j < modules; ++j)
                if (isBlackRect(binary, row[j].x0, y0, row[j].x1, y1))
                    word |= 1u << j;
        }
        rowBits[i] = word;
        // The grey row at the module row's middle fills the grid row.
        if (withGrey) {
            const unsigned char* const greyRow =
                grey->GetMat().ptr<unsigned char>(std::min(std::max((y0 + y1) / 2, 0), grey->rows() - 1));
            unsigned char* const gridRow = greyGrid->GetMat().ptr<unsigned char>(i);
            for (int j = 0; j < modules; ++j)
                gridRow[j] = greyRow[row[j].mid];
        }
    }
    {
        const VTArrayRef<std::uint32_t> words = bits->getBits();
        const int rowSize = static_cast<int>(bits->getRowSize());
        for (int i = 0; i < kRows; ++i)
            words[i * rowSize] = rowBits[i];
    }
    int confidence = 100;
    if (withGrey) {
        // Each module reads the modules of the other colour among its eight
        // neighbours. A module counts as 4096 plus its grey value: summed
        // over three by three modules, the count lies above the low twelve
        // bits and the grey sum (2295 at most) in them. The grid has a frame
        // of empty cells, and block sums are sums of three row sums.
        // The cells inside the frame, and the row sums of the grid's
        // columns, are all written below: only the frame and the columns
        // past the row sums are cleared here.
        int all[kRows + 2][kCols + 2];
        int dark[kRows + 2][kCols + 2];
        bool isDark[kRows][kCols];
        // Rows as wide as the frame: the two columns past the grid stay 0.
        int rowAll[kRows + 2][kCols + 2];
        int rowDark[kRows + 2][kCols + 2];
        std::fill(std::begin(all[0]), std::end(all[0]), 0);
        std::fill(std::begin(dark[0]), std::end(dark[0]), 0);
        std::fill(std::begin(all[kRows + 1]), std::end(all[kRows + 1]), 0);
        std::fill(std::begin(dark[kRows + 1]), std::end(dark[kRows + 1]), 0);
        for (int r = 1; r <= kRows; ++r)
            all[r][0] = all[r][kCols + 1] = dark[r][0] = dark[r][kCols + 1] = 0;
        for (int r = 0; r < kRows + 2; ++r)
            rowAll[r][kCols] = rowAll[r][kCols + 1] = rowDark[r][kCols] = rowDark[r][kCols + 1] = 0;
        const cv::Mat& g = greyGrid->GetMat();
        long long total = 0;
        bool contrastInVectors = false;
#if KIT_AVX2_TARGET
        if (Avx2Usable()) {
            contrastInVectors = true;
            // Written but for the two columns past the grid.
            int darkMask[kRows][kCols + 2];
            for (int r = 0; r < kRows; ++r)
                darkMask[r][kCols] = darkMask[r][kCols + 1] = 0;
            contrastTablesAvx2(g, rowBits, all, dark, darkMask, rowAll, rowDark);
            for (int r = 0; r < kRows; ++r)
                total += contrastRowAvx2(rowAll[r], rowDark[r], all[r + 1] + 1, darkMask[r]);
        }
#endif
        for (int r = 0; r < kRows && !contrastInVectors; ++r) {
            const unsigned char* const greyCells = g.ptr<unsigned char>(r);
            for (int col = 0; col < kCols; ++col) {
                all[r + 1][col + 1] = 4096 + greyCells[col];
                isDark[r][col] = ((rowBits[r] >> col) & 1u) != 0;
                dark[r + 1][col + 1] = isDark[r][col] ? all[r + 1][col + 1] : 0;
            }
        }
        for (int r = 0; r < kRows + 2 && !contrastInVectors; ++r)
            for (int col = 0; col < kCols; ++col) {
                rowAll[r][col] = all[r][col] + all[r][col + 1] + all[r][col + 2];
                rowDark[r][col] = dark[r][col] + dark[r][col + 1] + dark[r][col + 2];
            }
        for (int r = 0; r < kRows && !contrastInVectors; ++r) {
            for (int col = 0; col < kCols; ++col) {
                const int blockDark = rowDark[r][col] + rowDark[r + 1][col] + rowDark[r + 2][col];
                const int blockAll = rowAll[r][col] + rowAll[r + 1][col] + rowAll[r + 2][col];
                // A module is of its own colour: the block's others are its neighbours'.
                const int other = isDark[r][col] ? blockAll - blockDark : blockDark;
                const int neighbours = other >> 12;
                if (neighbours == 0) {
                    total += 100;
                    continue;
                }
                const int v = all[r + 1][col + 1] - 4096;
                const int mean = (other & 4095) / neighbours;
                const int o = isDark[r][col] ? mean - v : v - mean;
                total += o < 1 ? 0 : std::min(100, (o * o * 500) >> 16);
            }
        }
        confidence = static_cast<int>(std::min<long long>(100, total / (kRows * kCols)));
    }
    result = makeResult(bits, zonePoints(corners));
    result->setConfScore(confidence);
}

}  // namespace kjq
}  // namespace veltrosan
