#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "decode/DecodeUnitSettings.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/KeptRowRuns.h"
#include "falvex/Avx2Usable.h"
#include "oned/OnedGreyRowRuns.h"
#include "oned/RecentRowBounds.h"
#include "oned/RowNumberOrder.h"
#include "oned/ScaledLengths.h"
#include "oned/ShortStableSort.h"
#include "oned/WideRunsCut.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

#if KIT_AVX2_TARGET
// Whether 32 pixels are each 0 or 255: a pixel of 128 or more is 255 and
// one below is 0.
__attribute__((target("avx2"))) inline __m256i BlackOrWhite(__m256i pixels)
{
    return _mm256_cmpeq_epi8(pixels, _mm256_cmpgt_epi8(_mm256_setzero_si256(), pixels));
}

// RowRunBounds' 32-pixel steps from j with AVX2, while whole ones are
// left: one compare a step, and a bound a few operations. Writes the
// bounds from out on and returns the first pixel not compared. twoValued
// tells whether the pixels before the one returned are each 0 or 255.
__attribute__((target("avx2,bmi"))) int WideRowRunBounds(const unsigned char* row, int n, int j, int*& out,
                                                         bool& twoValued)
{
    int* o = out;
    __m256i binary = _mm256_set1_epi8(-1);
    for (; j + 32 <= n; j += 32) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + j));
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + j - 1));
        binary = _mm256_and_si256(binary, BlackOrWhite(before));
        unsigned mask = ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, before)));
        for (; mask != 0; mask = _blsr_u32(mask))
            *o++ = j + static_cast<int>(_tzcnt_u32(mask));
    }
    out = o;
    // The steps' pixels from the first on, one short of the last step's
    // end: the pixels to the end of the row are looked at in one step more.
    if (n >= 32)
        binary = _mm256_and_si256(
            binary, BlackOrWhite(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + n - 32))));
    twoValued = n >= 32 && _mm256_movemask_epi8(binary) == -1;
    return j;
}
#endif

// A row has at most n runs: the list grows to the longest row once and is
// written through a pointer, so that no bound pays for a capacity test and a
// reload of the end, and no row clears it.
void SizeBoundsFor(std::vector<int>& bounds, int n)
{
    const size_t most = static_cast<size_t>(std::max(n, 1)) + 1;
    if (bounds.size() < most)
        bounds.resize(most);
}

// The bounds of the runs of row's n pixels, in increasing order: 0, every
// j where row[j] differs from row[j - 1], and n; returns how many lead
// bounds (bounds keeps the length of the longest row seen). The pixels are compared
// sixteen (or eight) at a time, so that a row costs a few operations a run
// rather than a branch a pixel. twoValued is set where every pixel was
// found to be 0 or 255, so that the runs' colours alternate.
int RowRunBounds(const unsigned char* row, int n, std::vector<int>& bounds, bool& twoValued)
{
    twoValued = false;
    SizeBoundsFor(bounds, n);
    int* out = bounds.data();
    int count = 0;
    out[count++] = 0;
    int j = 1;
#if KIT_AVX2_TARGET
    if (Avx2Usable()) {
        int* end = out + count;
        j = WideRowRunBounds(row, n, j, end, twoValued);
        count = static_cast<int>(end - out);
    }
#endif
#if defined(__SSE2__)
    // Sixteen pixels a compare, a bit of the mask for every pixel that
    // differs from the one before it; two compares a step, so that the
    // long stretches of one colour cost half the tests.
    for (; j + 32 <= n; j += 32) {
        const __m128i here0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j));
        const __m128i before0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j - 1));
        const __m128i here1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j + 16));
        const __m128i before1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j + 15));
        const unsigned low = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here0, before0)));
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here1, before1)));
        unsigned mask = (low | high << 16) ^ 0xFFFFFFFFu;
        while (mask != 0) {
            out[count++] = j + __builtin_ctz(mask);
            mask &= mask - 1;
        }
    }
    for (; j + 16 <= n; j += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j - 1));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, before))) ^ 0xFFFFu;
        while (mask != 0) {
            out[count++] = j + __builtin_ctz(mask);
            mask &= mask - 1;
        }
    }
#endif
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    for (; j + 8 <= n; j += 8) {
        std::uint64_t here = 0, before = 0;
        std::memcpy(&here, row + j, 8);
        std::memcpy(&before, row + j - 1, 8);
        const std::uint64_t diff = here ^ before;
        if (diff == 0)
            continue;
        // The top bit of every byte that differs; the lowest byte is the first pixel.
        std::uint64_t mask = (((diff & kLow7) + kLow7) | diff) & ~kLow7;
        while (mask != 0) {
            out[count++] = j + __builtin_ctzll(mask) / 8;
            mask &= mask - 1;
        }
    }
#endif
    for (; j < n; ++j)
        if (row[j] != row[j - 1])
            out[count++] = j;
    out[count++] = n;
    return count;
}

// RowRunBounds of a row, taken from the memo when the row's pixels equal
// the last row's.
int MemoRowRunBounds(const unsigned char* row, int n, RowRunBoundsMemo& memo)
{
    if (memo.Holds(row, n))
        return memo.count;
    memo.Keep(row, n);
    if (n > RecentRowBounds::kMostPixels) {
        memo.count = RowRunBounds(row, n, memo.bounds, memo.twoValued);
        return memo.count;
    }
    // Else from the rows the thread cut lately, as the walk would give them.
    RecentRowBounds& recent = PerThread<RecentRowBounds>();
    const std::uint64_t hash = RecentRowBounds::HashOf(row, n);
    if (const RecentRowBounds::Row* kept = recent.Find(row, n, hash)) {
        SizeBoundsFor(memo.bounds, n);
        std::copy(kept->bounds.begin(), kept->bounds.end(), memo.bounds.begin());
        memo.twoValued = kept->twoValued;
        memo.count = static_cast<int>(kept->bounds.size());
        return memo.count;
    }
    memo.count = RowRunBounds(row, n, memo.bounds, memo.twoValued);
    recent.Keep(row, n, hash, memo.bounds.data(), memo.count, memo.twoValued);
    return memo.count;
}

// The pixels of a plain probe line (no neighbours looked at, every run
// kept) along one image row that lies inside the image: its leftmost pixel
// and its length; null for any other line.
const unsigned char* PlainImageRow(const VT_BinaryImageProbeLine::ParameterObject& params, int& n)
{
    if (params.image == nullptr || params.image->empty() || params.probeMode != 0 || !params.probeNow ||
        params.maxRuns != INT_MAX || params.firstSegmentColor != VBC_ANY || params.skipLastRun ||
        params.relativeStart != 0 || params.relativeEnd != 10000 || params.completeFirstSegment)
        return nullptr;
    const cv::Mat& mat = params.image->GetMat();
    const int y = params.start.y, x0 = params.start.x, x1 = params.end.x;
    if (params.end.y != y || x0 == x1 || y < 0 || y >= mat.rows || std::min(x0, x1) < 0 ||
        std::max(x0, x1) >= mat.cols || mat.elemSize() != 1)
        return nullptr;
    n = std::abs(x1 - x0) + 1;
    return mat.ptr<unsigned char>(y) + std::min(x0, x1);
}

// Leaves the normalised fields of cut runs unset, as the probe line does.
struct Unnormalised {
    void operator()(VT_BinaryImageProbeLine::SegmentInfo& run) const
    {
        run.normalizedLength = -1;
        run.normalizedStart = -1;
    }
#if defined(__SSE2__)
    void Four(__m128i, __m128i& normalisedLengths, __m128i& starts) const
    {
        normalisedLengths = starts = _mm_set1_epi32(-1);
    }
#endif
#if KIT_AVX2_TARGET
    __attribute__((target("avx2"))) void Eight(const __m256i&, __m256i& normalisedLengths, __m256i& starts) const
    {
        normalisedLengths = starts = _mm256_set1_epi32(-1);
    }
#endif
};

// The runs of the plain image row of params, its n pixels from left on
// bounded by the count bounds at, cut as the probe line cuts them
// (positions from the line's start, pixels walked from start to end),
// written straight into runs; normalise writes the normalised fields of
// each run in turn. twoValued: every pixel is 0 or 255.
template <typename Normalise>
void CutRowRunsAt(const VT_BinaryImageProbeLine::ParameterObject& params, const unsigned char* left, int n,
                  const int* at, int count, bool twoValued, std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs,
                  Normalise&& normalise)
{
    const int y = params.start.y, x0 = params.start.x, x1 = params.end.x;
    const int leftX = std::min(x0, x1);
    const int m = count - 2;
    // Runs of a row of two values alternate from the line's first, so that
    // the wide steps need not read a pixel of each.
    const int firstColour = !twoValued ? -1 : left[x1 > x0 ? at[0] : at[m]];
    // Sized at once and filled in place: a record built apart, or each one
    // appended blank, goes through a slow block move or fill. Every field is
    // written below, so records runs held before are overwritten rather than
    // cleared and filled with defaults first.
    SizeRowRunsToWrite(runs, static_cast<size_t>(m) + 1);
    VT_BinaryImageProbeLine::SegmentInfo* out = runs.data();
    // The direction a type, so that each has a loop of its own.
    const auto cut = [&](auto rightwards) {
        int k = 0;
#if KIT_AVX2_TARGET
        if (Avx2Usable())
            k = CutEightRunsAt<decltype(rightwards)::value>(at, m, n, leftX, y, left, firstColour, out,
                                                            normalise);
#endif
#if defined(__SSE2__)
        k = CutFourRunsAt<decltype(rightwards)::value>(k, at, m, n, leftX, y, left, firstColour, out, normalise);
#endif
        for (; k <= m; ++k) {
            // The line's k-th run is the image's k-th from the left, or from the right when it runs leftwards.
            const int i = rightwards ? k : m - k;
            const int from = at[i], to = at[i + 1] - 1;
            VT_BinaryImageProbeLine::SegmentInfo& run = out[k];
            run.index = k;
            run.length = to - from + 1;
            run.startPosition = rightwards ? from : n - 1 - to;
            run.endPosition = run.startPosition + run.length - 1;
            run.startPixel = VTPoint_<int>(leftX + (rightwards ? from : to), y);
            run.endPixel = VTPoint_<int>(leftX + (rightwards ? to : from), y);
            run.color = left[from];
            normalise(run);
        }
    };
    if (x1 > x0)
        cut(std::true_type());
    else
        cut(std::false_type());
}

// The runs of a plain image row of n pixels from left on (CutRowRunsAt),
// memo holding the bounds, normalised over span unless it is 0. False for
// any other line (left null), which the probe line cuts.
bool CutImageRowRuns(const VT_BinaryImageProbeLine::ParameterObject& params, const unsigned char* left, int n,
                     std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs, RowRunBoundsMemo& memo, int span)
{
    if (left == nullptr)
        return false;
    const int count = MemoRowRunBounds(left, n, memo);
    // The row's first run starts the line.
    if (span != 0)
        CutRowRunsAt(params, left, n, memo.bounds.data(), count, memo.twoValued, runs, RunNormaliser(span, 0));
    else
        CutRowRunsAt(params, left, n, memo.bounds.data(), count, memo.twoValued, runs, Unnormalised());
    return true;
}

}  // namespace

void KJQOnedDecoderBase::CreateDecodeRows(bool reverse, int maxRows)
{
    mProbeRows.clear();
    mRowsByRowNo.clear();
    const size_t rows = maxRows > 0 ? std::min(mProbeLineRowNos.size(), static_cast<size_t>(maxRows))
                                    : mProbeLineRowNos.size();
    mProbeRows.reserve(rows);
    mRowsByRowNo.reserve(rows);
    // Nothing writes the rows' runs until the loop ends, and the lists, made
    // room for, drop none of them.
    struct MakingRows {
        RowRunBoundsMemo& memo;
        explicit MakingRows(RowRunBoundsMemo& m) : memo(m) { memo.makingRows = true; }
        ~MakingRows()
        {
            memo.HoldMadeRows();
            memo.makingRows = false;
        }
    } making(mRowRunBounds);
    for (int rowNo : mProbeLineRowNos) {
        if (maxRows > 0 && static_cast<int>(mProbeRows.size()) >= maxRows)
            break;
        VTRef<KJQOnedRowDecoder> row = CreateRowDecoder(rowNo, reverse);
        row->segmentCount = static_cast<int>(row->segments.size());
        mProbeRows.push_back(std::move(row));
    }
    // By number once all are made (nothing reads the list while they are),
    // rows of one number in the order made. VisitByRowNo hands out the
    // list's own entries, so each one's place is where it lies.
    mRowsByRowNoPlaces.count = 0;
    const auto add = [this](const VTRef<KJQOnedRowDecoder>& row) {
        mRowsByRowNo.push_back(row);
        mRowsByRowNoPlaces.Add(static_cast<size_t>(&row - mProbeRows.data()));
    };
    if (VisitByRowNo(mProbeRows, [](const KJQOnedRowDecoder&) { return true; }, add))
        return;
    mRowsByRowNo.assign(mProbeRows.begin(), mProbeRows.end());
    ShortStableSort(mRowsByRowNo, 0, [](const VTRef<KJQOnedRowDecoder>& a, const VTRef<KJQOnedRowDecoder>& b) {
        return a->rowNo < b->rowNo;
    });
}

namespace {

// The ends of the probe row on rowNo: across the bar region, else the image.
void ProbeRowEnds(const VTArrayRef<int>& barRegion, const VTRef<VTMatrix>& image, int rowNo, VTPoint_<int>* pts)
{
    int x0 = 0;
    int x1 = 0;
    if (barRegion.size() >= 2) {
        x0 = barRegion[0];
        x1 = barRegion[1];
    } else if (image) {
        x1 = image->cols() - 1;
    }
    pts[0] = VTPoint_<int>(x0, rowNo);
    pts[1] = VTPoint_<int>(x1, rowNo);
}

}  // namespace

VTRef<KJQOnedRowDecoder> KJQOnedDecoderBase::CreateRowDecoder(int rowNo, bool reverse)
{
    VTPoint_<int> pts[2];
    ProbeRowEnds(mBarRegionRange, mBinImage, rowNo, pts);
    VTRef<KJQOnedRowDecoder> row = MakeRef<KJQOnedRowDecoder>(this, pts, reverse);
    row->SetRowNo(rowNo);
    return row;
}

int KJQOnedDecoderBase::CountRowDecoderRuns(int rowNo, bool reverse)
{
    // The row's image and line as the row decoder takes them; measuring on
    // grey and normalising move runs but keep their number.
    const VTMatrix* image = GetCodeAreaBinImage();
    if (image == nullptr || image->empty())
        return 0;
    VTPoint_<int> pts[2];
    ProbeRowEnds(mBarRegionRange, mBinImage, rowNo, pts);
    return CountRowRuns(VT_BinaryImageProbeLine::ParameterObject(image, reverse ? pts[1] : pts[0],
                                                                 reverse ? pts[0] : pts[1]));
}

namespace {

using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;

#if defined(__SSE2__)
// MathUtils::round of four floats: each widened and moved half away from
// zero, a 0 truncating to 0 either way as it does there.
__m128i RoundFour(__m128 values)
{
    const auto roundTwo = [](__m128d v) {
        const __m128d half = _mm_or_pd(_mm_set1_pd(0.5), _mm_and_pd(v, _mm_set1_pd(-0.0)));
        return _mm_cvttpd_epi32(_mm_add_pd(v, half));
    };
    const __m128i low = roundTwo(_mm_cvtps_pd(values));
    const __m128i high = roundTwo(_mm_cvtps_pd(_mm_movehl_ps(values, values)));
    return _mm_unpacklo_epi64(low, high);
}

// The runs WriteRuns writes, four at a time from the first while a run is
// left after them (a record's last block runs one int into the next):
// returns the first run not written, at the position it starts.
size_t WriteFourRuns(const int* widths, size_t count, float scale, SegmentInfo* out, size_t first, int& at)
{
    using namespace wideruns;
    const __m128 scales = _mm_set1_ps(scale);
    const __m128i ones = _mm_set1_epi32(1);
    const __m128i fours = _mm_set1_epi32(4);
    // Runs alternate from a bar, and every block starts an even number of runs on.
    const __m128i colours = _mm_setr_epi32(255, 0, 255, 0);
    __m128i index = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(first)), _mm_setr_epi32(0, 1, 2, 3));
    size_t i = 0;
    for (; i + 4 < count; i += 4) {
        const __m128i length = _mm_loadu_si128(reinterpret_cast<const __m128i*>(widths + i));
        __m128i through = _mm_add_epi32(length, _mm_slli_si128(length, 4));
        through = _mm_add_epi32(through, _mm_slli_si128(through, 8));
        const __m128i start = _mm_add_epi32(_mm_set1_epi32(at), _mm_sub_epi32(through, length));
        const __m128i end = _mm_add_epi32(start, _mm_sub_epi32(length, ones));
        const __m128i normalisedLength = RoundFour(_mm_mul_ps(_mm_cvtepi32_ps(length), scales));
        const __m128i normalisedStart = RoundFour(_mm_mul_ps(_mm_cvtepi32_ps(start), scales));
        at += _mm_cvtsi128_si32(_mm_shuffle_epi32(through, 0xFF));

        // A run's pixels stand at (position, 1).
        StoreFourRuns(out + i, index, length, normalisedLength, start, normalisedStart, start, ones, colours, end, end,
                      ones);
        index = _mm_add_epi32(index, fours);
    }
    return i;
}
#endif

#if KIT_AVX2_TARGET
// MathUtils::round of four widened floats, as RoundFour rounds them.
__attribute__((target("avx2"))) inline __m128i RoundWidened(__m256d v)
{
    const __m256d half = _mm256_or_pd(_mm256_set1_pd(0.5), _mm256_and_pd(v, _mm256_set1_pd(-0.0)));
    return _mm256_cvttpd_epi32(_mm256_add_pd(v, half));
}

// RoundFour of eight floats.
__attribute__((target("avx2"))) inline __m256i RoundEight(__m256 values)
{
    const __m128i low = RoundWidened(_mm256_cvtps_pd(_mm256_castps256_ps128(values)));
    const __m128i high = RoundWidened(_mm256_cvtps_pd(_mm256_extractf128_ps(values, 1)));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// The sum of count widths, eight a step in 64-bit lanes: summed one at a
// time, a row's total took a third of its runs' writing.
__attribute__((target("avx2"))) long long WidthsTotalAvx2(const int* widths, size_t count)
{
    __m256i sums = _mm256_setzero_si256();
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(widths + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(widths + i + 4));
        sums = _mm256_add_epi64(sums, _mm256_add_epi64(_mm256_cvtepi32_epi64(low), _mm256_cvtepi32_epi64(high)));
    }
    const __m128i pairs = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    long long total = _mm_cvtsi128_si64(_mm_add_epi64(pairs, _mm_unpackhi_epi64(pairs, pairs)));
    for (; i < count; ++i)
        total += widths[i];
    return total;
}

// WriteFourRuns eight at a time, from the first run, with AVX2.
__attribute__((target("avx2"))) size_t WriteEightRuns(const int* widths, size_t count, float scale,
                                                      SegmentInfo* out, size_t first, int& at)
{
    using namespace wideruns;
    const __m256 scales = _mm256_set1_ps(scale);
    const __m256i ones = _mm256_set1_epi32(1);
    const __m256i eights = _mm256_set1_epi32(8);
    const __m256i colours = _mm256_setr_epi32(255, 0, 255, 0, 255, 0, 255, 0);
    __m256i index =
        _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(first)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    size_t i = 0;
    for (; i + 8 < count; i += 8) {
        const __m256i length = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(widths + i));
        // Sums through each half, then the low half's total added to the high half.
        __m256i through = _mm256_add_epi32(length, _mm256_slli_si256(length, 4));
        through = _mm256_add_epi32(through, _mm256_slli_si256(through, 8));
        const __m256i halfTotals = _mm256_shuffle_epi32(through, 0xFF);
        through = _mm256_add_epi32(through, _mm256_permute2x128_si256(halfTotals, halfTotals, 0x08));
        const __m256i start = _mm256_add_epi32(_mm256_set1_epi32(at), _mm256_sub_epi32(through, length));
        const __m256i end = _mm256_add_epi32(start, _mm256_sub_epi32(length, ones));
        const __m256i normalisedLength = RoundEight(_mm256_mul_ps(_mm256_cvtepi32_ps(length), scales));
        const __m256i normalisedStart = RoundEight(_mm256_mul_ps(_mm256_cvtepi32_ps(start), scales));
        at += _mm256_extract_epi32(through, 7);

        StoreEightRuns(out + i, index, length, normalisedLength, start, normalisedStart, start, ones, colours, end,
                       end, ones);
        index = _mm256_add_epi32(index, eights);
    }
    return i;
}
#endif

// Writes every field of the runs of widths to out, numbered from first and
// placed from position on, normalised over the widths' total.
void WriteRuns(const std::vector<int>& widths, SegmentInfo* out, size_t first, int& position)
{
    long long total = 0;
#if KIT_AVX2_TARGET
    if (Avx2Usable())
        total = WidthsTotalAvx2(widths.data(), widths.size());
    else
#endif
        for (int w : widths)
            total += w;
    const float scale = total > 0 ? 10000.0f / static_cast<float>(total) : 0.0f;
    // The running position kept in a local: written through the reference
    // it would be reloaded after every store to the segments.
    int at = position;
    size_t i = 0;
#if KIT_AVX2_TARGET
    if (Avx2Usable())
        i = WriteEightRuns(widths.data(), widths.size(), scale, out, first, at);
#endif
#if defined(__SSE2__)
    // From an even run on: the eight-run steps leave a multiple of eight.
    i += WriteFourRuns(widths.data() + i, widths.size() - i, scale, out + i, first + i, at);
#endif
    int color = i % 2 == 0 ? 255 : 0;
    for (; i < widths.size(); ++i) {
        const int w = widths[i];
        SegmentInfo& s = out[i];
        s.index = static_cast<int>(first + i);
        s.length = w;
        s.normalizedLength = MathUtils::round(static_cast<float>(w) * scale);
        s.startPosition = at;
        s.normalizedStart = MathUtils::round(static_cast<float>(at) * scale);
        s.startPixel = VTPoint_<int>(at, 1);
        s.color = color;
        s.endPosition = at + w - 1;
        s.endPixel = VTPoint_<int>(at + w - 1, 1);
        at += w;
        color ^= 255;
    }
    position = at;
}

}  // namespace

void KJQOnedDecoderBase::RowToSegments(const std::vector<int>& widths, std::vector<SegmentInfo>& segments,
                                       int& position)
{
    const size_t first = segments.size();
    segments.resize(first + widths.size());
    WriteRuns(widths, segments.data() + first, first, position);
}

VTRef<KJQOnedRowDecoder> KJQOnedDecoderBase::CreateRowDecoder(const std::vector<int>& widths, bool reverse)
{
    // The kept runs are written over whole: only runs past them are made.
    std::vector<SegmentInfo> segments = TakeKeptRowRuns();
    SizeRowRunsToWrite(segments, widths.size());
    int length = 0;
    WriteRuns(widths, segments.data(), 0, length);
    return VectorRow(std::move(segments), length, reverse);
}

VTRef<KJQOnedRowDecoder> KJQOnedDecoderBase::VectorRow(std::vector<SegmentInfo> segments, int length, bool reverse)
{
    VTPoint_<int> pts[2] = {{0, 0}, {length - 1, 0}};
    if (reverse)
        std::swap(pts[0], pts[1]);
    mNormalizeLength += length;
    VTRef<KJQOnedRowDecoder> row = MakeRef<KJQOnedRowDecoder>(this, pts, std::move(segments));
    row->SetRowNo(mNextVectorRowNo++);
    return row;
}

VTRef<KJQOnedRowDecoder> KJQOnedDecoderBase::CreateRowDecoderForDeblur(int length, std::vector<SegmentInfo>& segments)
{
    const VTPoint_<int> pts[2] = {{0, 0}, {length, 0}};
    // The row's copy of the runs goes into a kept list: a deblurred line
    // makes a decoder, and its row, for every format tried.
    std::vector<SegmentInfo> runs = TakeKeptRowRuns();
    runs.assign(segments.begin(), segments.end());
    return MakeRef<KJQOnedRowDecoder>(this, pts, std::move(runs));
}

KJQOnedDecoderBase::PlainRow KJQOnedDecoderBase::PlainRowOf(const VT_BinaryImageProbeLine::ParameterObject& params)
{
    PlainRow plain;
    plain.left = PlainImageRow(params, plain.n);
    return plain;
}

bool KJQOnedDecoderBase::ProbeRowRuns(const VT_BinaryImageProbeLine::ParameterObject& params,
                                      std::vector<SegmentInfo>& runs, int span)
{
    return ProbeRowRuns(params, PlainRowOf(params), runs, span);
}

bool KJQOnedDecoderBase::ProbeRowRuns(const VT_BinaryImageProbeLine::ParameterObject& params, const PlainRow& plain,
                                      std::vector<SegmentInfo>& runs, int span)
{
    mRowRunBounds.cut = CutImageRowRuns(params, plain.left, plain.n, runs, mRowRunBounds, span);
    if (mRowRunBounds.cut)
        return span != 0;
    if (mRowProbeLine)
        mRowProbeLine->Relay(params);
    else
        mRowProbeLine.emplace(params, 0);
    runs = mRowProbeLine->GetSegmentInfoVector();
    return false;
}

const RowRunBoundsMemo::NormalisedRuns* KJQOnedDecoderBase::RepeatedImageRow(
    const VT_BinaryImageProbeLine::ParameterObject& params, const PlainRow& plain) const
{
    const RowRunBoundsMemo& memo = mRowRunBounds;
    const auto cutAlike = [&params](const RowRunBoundsMemo::NormalisedRuns& runs) {
        return runs.valid && runs.fromX == params.start.x && runs.toX == params.end.x;
    };
    const bool last = cutAlike(memo.normalised);
    const bool older = cutAlike(memo.older);
    if (!last && !older)
        return nullptr;
    const unsigned char* left = plain.left;
    const int n = plain.n;
    if (left == nullptr)
        return nullptr;
    if (last && memo.Holds(left, n))
        return &memo.normalised;
    return older && memo.OlderHolds(left, n) ? &memo.older : nullptr;
}

void KJQOnedDecoderBase::CutRepeatedImageRow(const VT_BinaryImageProbeLine::ParameterObject& params,
                                             const PlainRow& plain, const RowRunBoundsMemo::NormalisedRuns& repeated,
                                             std::vector<SegmentInfo>& runs) const
{
    const RowRunBoundsMemo& memo = mRowRunBounds;
    CutRowRunsAt(params, plain.left, plain.n, memo.BoundsOf(repeated), memo.CountOf(repeated),
                 memo.TwoValuedOf(repeated), runs, Unnormalised());
}

namespace {

static_assert(sizeof(SegmentInfo) == 11 * sizeof(int) && offsetof(SegmentInfo, startPixel) == 5 * sizeof(int) &&
                  offsetof(SegmentInfo, endPixel) == 9 * sizeof(int) && sizeof(VTPoint_<int>) == 2 * sizeof(int),
              "run records of eleven ints, the rows of their pixels at the seventh and the eleventh");

#if KIT_AVX2_TARGET
// One block of eight ints copied, y written into the lanes of Lanes.
template <int Lanes>
__attribute__((target("avx2"))) inline void CopyBlockOnto(const int* from, int* to, __m256i ys)
{
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_blend_epi32(block, ys, Lanes));
}

// CopyHeldRuns four records at a time from the first with AVX2, while four
// are left: their 44 ints are five blocks of eight and one of four, each
// with the row written over the ints of its lanes that hold one. Returns
// the first record not copied.
__attribute__((target("avx2"))) size_t CopyFourRunsOnto(const SegmentInfo* from, size_t count, int y,
                                                        SegmentInfo* out)
{
    const __m256i ys = _mm256_set1_epi32(y);
    size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const int* f = reinterpret_cast<const int*>(from + k);
        int* o = reinterpret_cast<int*>(out + k);
        // The rows lie at ints 6, 10, 17, 21, 28, 32, 39 and 43.
        CopyBlockOnto<0x40>(f, o, ys);
        CopyBlockOnto<0x04>(f + 8, o + 8, ys);
        CopyBlockOnto<0x22>(f + 16, o + 16, ys);
        CopyBlockOnto<0x10>(f + 24, o + 24, ys);
        CopyBlockOnto<0x81>(f + 32, o + 32, ys);
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 40));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 40), _mm_blend_epi32(last, _mm256_castsi256_si128(ys), 0x08));
    }
    return k;
}
#endif

}  // namespace

void KJQOnedDecoderBase::CopyHeldRuns(const RowRunBoundsMemo::NormalisedRuns& repeated, int y,
                                      std::vector<SegmentInfo>& runs)
{
    const std::vector<SegmentInfo>& held = repeated.Held();
    SizeRowRunsToWrite(runs, held.size());
    size_t k = 0;
#if KIT_AVX2_TARGET
    if (Avx2Usable())
        k = CopyFourRunsOnto(held.data(), held.size(), y, runs.data());
#endif
    for (; k < held.size(); ++k) {
        SegmentInfo& s = runs[k];
        s = held[k];
        s.startPixel.y = s.endPixel.y = y;
    }
}

void KJQOnedDecoderBase::HoldRepeatedRuns(const RowRunBoundsMemo::NormalisedRuns& repeated,
                                          const std::vector<SegmentInfo>& runs)
{
    RowRunBoundsMemo& memo = mRowRunBounds;
    RowRunBoundsMemo::NormalisedRuns& kept = &repeated == &memo.older ? memo.older : memo.normalised;
    kept.runs = runs;
    kept.made = nullptr;
    kept.held = true;
}

void KJQOnedDecoderBase::HoldRepeatedRuns(const RowRunBoundsMemo::NormalisedRuns& repeated)
{
    RowRunBoundsMemo& memo = mRowRunBounds;
    (&repeated == &memo.older ? memo.older : memo.normalised).held = true;
}

unsigned KJQOnedDecoderBase::KeepNormalisedRowRuns(const VT_BinaryImageProbeLine::ParameterObject& params, int span,
                                                   const std::vector<SegmentInfo>& runs, bool measured)
{
    RowRunBoundsMemo& memo = mRowRunBounds;
    // The probe line cut the runs of any row but a plain one.
    if (!memo.cut) {
        memo.normalised.valid = false;
        return 0;
    }
    RowRunBoundsMemo::NormalisedRuns& kept = memo.normalised;
    kept.held = measured;
    // Plain runs stay with their row too: a row that repeats them while the
    // rows are made copies them from there rather than cutting them again.
    kept.made = memo.makingRows ? &runs : nullptr;
    if (kept.held && kept.made == nullptr)
        kept.runs = runs;
    kept.fromX = params.start.x;
    kept.toX = params.end.x;
    kept.span = span;
    kept.valid = true;
    // Never 0, which no keeping has.
    if (++memo.serial == 0)
        ++memo.serial;
    kept.serial = memo.serial;
    return kept.serial;
}

bool KJQOnedDecoderBase::MeasuresRowsOnGrey() const
{
    // The add-on is read from the same rows' image as its EAN/UPC symbol.
    constexpr std::uint64_t kGreyMeasured =
        BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E | BF_ITF | BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON;
    if (mFromVectorData || mDecodeUnitSettings == nullptr || !mDecodeUnitSettings->rowsOnGray ||
        mDecodeUnitSettings->grayImage == nullptr || (mBarcodeFormat & ~kGreyMeasured) != 0 || mBarcodeFormat == 0)
        return false;
    const VTMatrix* binary = GetCodeAreaBinImage();
    const VTMatrix* gray = mDecodeUnitSettings->grayImage;
    return binary != nullptr && binary != gray &&
           (mDecodeUnitSettings->grayTransform != nullptr ||
            (gray->cols() == binary->cols() && gray->rows() == binary->rows()));
}

void KJQOnedDecoderBase::MeasureRowRunsOnGrey(std::vector<SegmentInfo>& runs)
{
    if (MeasuresRowsOnGrey())
        kjq::MeasureRowRunsOnGrey(*mDecodeUnitSettings->grayImage, mDecodeUnitSettings->grayTransform,
                                  GetCodeAreaBinImage()->cols(), runs, &mGreyRows);
}

int KJQOnedDecoderBase::CountRowRuns(const VT_BinaryImageProbeLine::ParameterObject& params)
{
    int n = 0;
    if (const unsigned char* left = PlainImageRow(params, n)) {
        return MemoRowRunBounds(left, n, mRowRunBounds) - 1;
    }
    return static_cast<int>(VT_BinaryImageProbeLine(params, 0).GetSegmentInfoVector().size());
}

int KJQOnedDecoderBase::GetRowByRowNo(int rowNo) const
{
    for (size_t i = 0; i < mDecodeRows.size(); ++i)
        if (mDecodeRows[i]->rowNo == rowNo)
            return static_cast<int>(i);
    return -1;
}

[[gnu::noinline]] void KJQOnedDecoderBase::AddUnitGrowingPool()
{
    // The units of a decode fit the reserve, taken on the first unit so that
    // decoders without units allocate nothing; a larger decode grows the
    // pool, and its units stay addressed by index.
    mUnitPool.reserve(std::max(kOnedUnitPoolReserve, 2 * mUnitPool.capacity()));
    // emplace, not emplace_back: a second user of the vector's own growth
    // keeps that out of the common take's insertion, which would otherwise
    // save and restore six registers on every take.
    mUnitPool.emplace(mUnitPool.end());
}

OnedUnit* KJQOnedDecoderBase::GetFirstFreeOnedUnit(int& index, bool* blank)
{
    // Only a record past the ones handed out before is added, built in
    // place: its clearing stores constants, where a copy of a blank record
    // loads every field first. The pool grows out of line, so that the
    // common take stays a few stores.
    const bool added = mUsedUnitCount >= static_cast<int>(mUnitPool.size());
    if (added) {
        if (mUnitPool.size() == mUnitPool.capacity())
            AddUnitGrowingPool();
        else
            mUnitPool.emplace_back();
    }
    if (blank != nullptr)
        *blank = added;
    OnedUnit& unit = mUnitPool[static_cast<size_t>(mUsedUnitCount)];
    unit.poolIndex = mUsedUnitCount;
    index = mUsedUnitCount++;
    return &unit;
}

int KJQOnedDecoderBase::AddOnedUnit(const OnedUnit& unit)
{
    if (mUnitPool.capacity() < kOnedUnitPoolReserve)
        mUnitPool.reserve(kOnedUnitPoolReserve);
    const int index = mUsedUnitCount++;
    if (index >= static_cast<int>(mUnitPool.size()))
        mUnitPool.push_back(unit);
    else
        mUnitPool[static_cast<size_t>(index)] = unit;
    mUnitPool[static_cast<size_t>(index)].poolIndex = index;
    return index;
}

int KJQOnedDecoderBase::AddOnedUnit(int from)
{
    // Reserved before the record is read: a growing pool would move it.
    if (mUnitPool.capacity() < kOnedUnitPoolReserve)
        mUnitPool.reserve(kOnedUnitPoolReserve);
    const int index = mUsedUnitCount++;
    // A push of one of its own records is safe for the vector, should it grow.
    if (index >= static_cast<int>(mUnitPool.size()))
        mUnitPool.push_back(mUnitPool[static_cast<size_t>(from)]);
    else if (index != from)
        mUnitPool[static_cast<size_t>(index)] = mUnitPool[static_cast<size_t>(from)];
    mUnitPool[static_cast<size_t>(index)].poolIndex = index;
    return index;
}

void KJQOnedDecoderBase::AddOnedUnits(int from, int end)
{
    if (from >= end)
        return;
    if (mUnitPool.capacity() < kOnedUnitPoolReserve)
        mUnitPool.reserve(kOnedUnitPoolReserve);
    const size_t count = static_cast<size_t>(end - from);
    const size_t size = mUnitPool.size();
    // Only records appended to a pool with room for them all are copied
    // in one pass: no growth moves the records read.
    if (static_cast<size_t>(mUsedUnitCount) != size || size + count > mUnitPool.capacity() ||
        static_cast<size_t>(end) > size) {
        for (int k = from; k < end; ++k)
            AddOnedUnit(k);
        return;
    }
    for (int k = from; k < end; ++k) {
        mUnitPool.push_back(mUnitPool[static_cast<size_t>(k)]);
        mUnitPool.back().poolIndex = mUsedUnitCount++;
    }
}

bool KJQOnedDecoderBase::FreeOnedUnit()
{
    // Nothing to free at 0: the record below the first does not exist.
    if (mUsedUnitCount <= 0)
        return false;
    --mUsedUnitCount;
    mUnitPool[static_cast<size_t>(mUsedUnitCount)].ResetUnit();
    return true;
}

int KJQOnedDecoderBase::GetExtendSegPos(SeekUnitStartPt& seekPt, VTRef<KJQOnedRowDecoder>& row)
{
    if (!row || seekPt.number < 0 || seekPt.number > 3)
        return -1;
    const int u = row->anchorUnits[seekPt.number];
    if (u < 0 || u >= static_cast<int>(mUnitPool.size()))
        return -1;
    const OnedUnit& unit = mUnitPool[static_cast<size_t>(u)];
    return seekPt.direction == 1 ? unit.endIdx + 1 : unit.startIdx - 1;
}

bool KJQOnedDecoderBase::IsBeyondBoundary(SeekUnitStartPt seekPt, VTRef<KJQOnedRowDecoder>& row, int& position,
                                          int& reached, int count)
{
    bool inside = false;
    if (seekPt.direction == 1) {
        reached = position + count - 1;
        inside = reached > position && reached <= row->lastSeg;
    } else {
        reached = position - count + 1;
        inside = reached < position && reached >= row->firstSeg;
    }
    return !inside;
}

void KJQOnedDecoderBase::ResetAllUnitInfoAtGivenCrticalPt(SeekUnitStartPt& seekPt)
{
    if (seekPt.number < 0 || seekPt.number > 3)
        return;
    for (auto& row : mDecodeRows)
        row->triedMarkers[seekPt.number] = -2;
}

void KJQOnedDecoderBase::ResetAllLastExtendUnitInfoAtGivenCriticalPt(SeekUnitStartPt& seekPt)
{
    if (seekPt.number < 0 || seekPt.number > 3)
        return;
    for (auto& row : mDecodeRows)
        row->anchorUnits[seekPt.number] = -1;
}

int GetStartEndPatternFirstSegmentCenterPt(KJQOnedDecoderBase* decoder, const KJQOnedRowDecoder& row, bool stopSide,
                                           bool reversed, VTPoint_<int>& point)
{
    int seg = -1;
    const int unitIdx = stopSide ? row.endUnitIdx : row.startUnitIdx;
    if (unitIdx >= 0 && unitIdx < static_cast<int>(decoder->mUnitPool.size())) {
        const OnedUnit& unit = decoder->mUnitPool[static_cast<size_t>(unitIdx)];
        seg = stopSide ? unit.endIdx : unit.startIdx;
    } else {
        const int n = static_cast<int>(row.segments.size());
        for (int k = 0; k < n && seg < 0; ++k) {
            const int i = stopSide ? n - 1 - k : k;
            if (row.segments[static_cast<size_t>(i)].color == 255)
                seg = i;
        }
        if (seg < 0) {
            point = VTPoint_<int>(0, row.rowNo);
            return -1;
        }
    }
    if (seg < 0 || seg >= static_cast<int>(row.segments.size())) {
        point = VTPoint_<int>(0, row.rowNo);
        return -1;
    }
    const auto& s = row.segments[static_cast<size_t>(seg)];
    point = VTPoint_<int>(CalcSegmentCenterPos(s, reversed), row.rowNo);
    return s.length;
}

}  // namespace kjq
}  // namespace veltrosan
