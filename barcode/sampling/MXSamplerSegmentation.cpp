#include <algorithm>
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
#include "sampling/MXModuleGrid.h"
#include "sampling/MXRowLattice.h"
#include "sampling/MXRowSums.h"
#include "sampling/MXSampler.h"
#include "sampling/MXSpacedPicks.h"

namespace veltrosan {
namespace kjq {

namespace {

const int kRows = kMXGridRows;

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

}  // namespace

bool MXSampler::IsWhiteRow(const VTMatrix& img, int y, int n)
{
    return fewerAtMost(img.GetMat().ptr<unsigned char>(y), img.cols(), n, 50);
}

bool MXSampler::IsBlackRow(const VTMatrix& img, int y, int n)
{
    return fewerAtMost(img.GetMat().ptr<unsigned char>(y), img.cols(), n, 0);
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

}  // namespace kjq
}  // namespace veltrosan
