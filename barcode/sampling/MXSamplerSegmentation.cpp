/*
 * Locates the rows of a symbol in a grey image from each row's grey sum and the size of the step
 * between neighbouring rows. Two routes share one candidate picker: SegRows sorts its candidates
 * into rows on an edge and rows between edges, then calAccurateSegment turns them into a list of
 * boundaries that must number exactly 34; SegRowSmall takes the bright rows themselves, nudges
 * them and lets alignRowCentres set them on an even lattice. Both repair short lists through
 * findmissingSeg, which reads gaps between neighbours, so lists must be in ascending row order
 * before they reach it.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/Avx2Usable.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"
#include "sampling/MXRowLattice.h"
#include "sampling/MXRowSums.h"
#include "sampling/MXSampler.h"
#include "sampling/MXSegmentationRoom.h"
#include "sampling/MXSpacedPicks.h"

namespace veltrosan {
namespace kjq {

namespace {

// Row candidates taken brightest first, at least minSep apart.
template <typename Take>
void takeRowCandidates(const VTMatrix& binary, const std::vector<long long>& sum, int width, int colPitch, int minSep,
                       std::vector<int>& taken, std::size_t limit, Take take)
{
    // Rows already in taken count towards limit and block their surroundings, so a caller wanting
    // a fresh pick clears the list first.
    MXSpacedPicks picks(sum);
    for (int y : taken)
        picks.closeAround(y, minSep);
    while (taken.size() < limit) {
        const int y = picks.next();
        if (y < 0)
            break;
        const long long s = sum[static_cast<std::size_t>(y)];
        // Sums come in falling order, so the first zero means that no later row can hold anything
        // either.
        if (s == 0)
            break;
        // A row is looked at once, taken or not.
        if (s <= 235LL * width && !MXSampler::IsWhiteRow(binary, y, colPitch) &&
            !MXSampler::IsBlackRow(binary, y, colPitch) && take(y)) {
            taken.push_back(y);
            picks.closeAround(y, minSep);
        } else {
            // A refused row closes only itself. Its neighbours stay open and may still be taken,
            // unlike those of an accepted row.
            picks.close(y);
        }
    }
}

// Whether fewer than n of the cols pixels of row are at most most. The
// count stops once it reaches n, sixteen pixels at a time: whether it
// stops within a vector or at its end, the answer is the same.
bool fewerAtMost(const unsigned char* row, int cols, int n, unsigned char most)
{
    // With n at 0 or below the answer is false for every row, as a count of 0 is not below n.
    int count = 0;
    int x = 0;
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi8(static_cast<char>(most));
    const __m128i one = _mm_set1_epi8(1);
    for (; x + 16 <= cols && count < n; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        // SSE2 has no unsigned byte comparison, so v <= limit is tested as min(v, limit) == v. The
        // mask with one turns each hit into 1, ready for summing.
        const __m128i at = _mm_and_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, limit), v), one);
        // The sum of absolute differences against zero adds the bytes of each 8-byte half; the two
        // half sums are then added into one count of 0 to 16.
        const __m128i sums = _mm_sad_epu8(at, _mm_setzero_si128());
        count += _mm_cvtsi128_si32(_mm_add_epi32(sums, _mm_unpackhi_epi64(sums, sums)));
    }
#endif
    // Takes the last cols % 16 pixels, or the whole row where SSE2 is absent.
    for (; x < cols && count < n; ++x)
        count += row[x] <= most ? 1 : 0;
    return count < n;
}

}  // namespace

bool MXSampler::IsWhiteRow(const VTMatrix& img, int y, int n)
{
    // Callers pass about one column pitch as n, so dark specks narrower than that in total still
    // leave the row white. Pixels are read as single bytes, one per column.
    return fewerAtMost(img.GetMat().ptr<unsigned char>(y), img.cols(), n, 50);
}

bool MXSampler::IsBlackRow(const VTMatrix& img, int y, int n)
{
    // Only pixels of value 0 count here, a subset of those IsWhiteRow counts, so a row that passes
    // there with the same n passes here too.
    return fewerAtMost(img.GetMat().ptr<unsigned char>(y), img.cols(), n, 0);
}

// Splits overlong gaps in an ascending list until it holds target entries. With 0, 10, 20, 40 and
// pitch 10 the commonest gap is 10, so q is 10; the gap of 20 is at least 1.5 * q and is cut in
// two, which inserts 30. Nothing is added before the first entry or after the last.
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
    // Leaves when even the largest gap is too short to hide an entry; a q of zero must not reach
    // the division below.
    if (q <= 0.0f || 1.5f * q > static_cast<float>(gaps.front()))
        return;
    std::size_t position = 0;
    for (int g : gaps) {
        if (static_cast<float>(g) < 1.5f * q || static_cast<int>(list.size()) >= target)
            break;
        // Gaps are handled by size, not by place, so each g is looked up again in the list as it
        // now stands. Starting at position and wrapping round lets equal gaps be met one after
        // another.
        const std::size_t pairs = list.size() - 1;
        for (std::size_t step = 0; step < pairs; ++step) {
            const std::size_t i = (position + step) % pairs;
            if (list[i + 1] - list[i] != g)
                continue;
            int k = MathUtils::round(static_cast<float>(g) / q);
            // Inserting k - 1 entries must not push the list past target, hence k is at most
            // target - size + 1.
            k = std::min(k, target - static_cast<int>(list.size()) + 1);
            if (k > 1) {
                const int r = list[i + 1];
                const int s = g / k;
                std::vector<int> inserted;
                // Steps are counted back from the lower end r, so the remainder of g / k falls
                // into the first piece: a gap of 32 cut in three becomes 12, 10, 10.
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

// Adds the symbol's outer edges when the list stops short of them. With pitch 10 and a first entry
// at 12, a first non-white row at 2 is 10 away, more than half a pitch, and is inserted; one at 8
// is only 4 away and is not. Only the outermost non-white row is considered on each side.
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
    // The size is tested again because the top edge may just have become the 34th entry.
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

// Expects marks in ascending row order. A boundary mark gives one entry, snapped to the strongest
// step nearby if needed; any other mark lies between boundaries, so the step above it and the step
// below it are sought.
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
    // Rows outside the image read as 0, so the searches below, which stop at a sum of 4 or less,
    // also end at the image edge.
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
                // A mark within one row of the expected next boundary is kept as it is. Otherwise
                // the strongest step within a quarter pitch wins: p = 20 and row 50 search rows 46
                // to 54.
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
        // The upper boundary is sought only if the last entry is more than a pitch away. With p =
        // 10, c = 37 and a last entry at 20, rows 37 down to 28 are searched. Equal steps go to
        // the row nearest c, and with no step at all c itself is used.
        if (first || static_cast<float>(c - list.back()) > p) {
            const int bound = first ? static_cast<int>(static_cast<float>(c) - p)
                                    : std::max(list.back(), static_cast<int>(static_cast<float>(c) - p));
            int best = c;
            long long bestGrad = 0;
            for (int k = c; k >= lo && k > bound && sumAt(k) > 4; --k) {
                // There is one step fewer than there are rows, so the last row has no entry in
                // grad.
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
        // A boundary mark within a pitch will supply the lower edge itself, so searching here
        // would enter the same edge twice.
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
        // The outer edges go first: findmissingSeg fills only between existing entries, so a gap
        // next to an edge can be filled only once that edge is listed.
        findborder(grey, list, p);
        findmissingSeg(list, p, 34);
    }
    out = std::move(list);
}

// Replaces rows by evenly spaced centres, or leaves them untouched if no lattice fits or its
// length disagrees with the image.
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
    // span runs from first to last centre, so the symbol itself should be one pitch longer.
    if (std::fabs(static_cast<double>(last - first) - span - lattice.pitch) > 2.5 * lattice.pitch)
        return;
    // Centres the span within the extent: pitch 10, count 5, first 3 and last 52 give a span of 40
    // and a first centre at 7.5.
    rows = lattice.centres(rows, 0.5 * (first + last - span), count);
}

bool MXSampler::SegRows(std::vector<int>& rows, const VTMatrix& grey, const VTMatrix& binary, int rowPitch,
                        int colPitch) const
{
    const int w = grey.cols();
    const int h = grey.rows();
    // At least two rows are needed for a single step to exist, and w is a divisor below.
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
        // Both ways must give one sum per row and h - 1 steps, where grad[y] is the step between
        // rows y and y + 1.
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
    // Read before the second selection, which reorders the elements from upper onwards. Dividing
    // by w turns a row's step into a mean per pixel. With ten non-zero steps, hi comes from the
    // fourth largest and lo from the eighth.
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
        // Above hi the row sits on an edge, below lo it lies inside a segment. Anything from lo to
        // hi is ambiguous and refused, which leaves its neighbours available.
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
    // Candidates arrive by brightness, but calAccurateSegment walks them from top to bottom.
    std::sort(marks.begin(), marks.end(), [](const RowMark& a, const RowMark& b) { return a.row < b.row; });
    calAccurateSegment(grey, marks, rows, grad, sum, static_cast<float>(rowPitch), 0, h - 1);
    // rows is filled even when the count is wrong and the result is false.
    return rows.size() == 34;
}

bool MXSampler::SegRowSmall(std::vector<int>& rows, const VTMatrix& grey, const VTMatrix& binary, int rowPitch,
                            int colPitch, int count) const
{
    const int w = grey.cols();
    const int h = grey.rows();
    // rows doubles as the picker's taken list, so old entries would block candidates.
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
    // Moves each row by at most one towards a brighter neighbour, provided it stays at least d
    // from the row on that side. After a step up the row below is darker, so the second test
    // cannot undo the first. The previous row is already adjusted here, the next one is not.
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
    // Counted last, since the alignment may have replaced the whole list.
    return static_cast<int>(rows.size()) == count;
}

}  // namespace kjq
}  // namespace veltrosan
