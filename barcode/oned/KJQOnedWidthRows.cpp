#include <cstddef>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/Avx2Usable.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/KeptRowRuns.h"
#include "oned/RoundedLanes.h"
#include "oned/WideRunsCut.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;

#if defined(__SSE2__)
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
// RoundFour of eight floats.
__attribute__((target("avx2"))) inline __m256i RoundEight(__m256 values)
{
    const __m128i low = RoundWidenedFour(_mm256_cvtps_pd(_mm256_castps256_ps128(values)));
    const __m128i high = RoundWidenedFour(_mm256_cvtps_pd(_mm256_extractf128_ps(values, 1)));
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

}  // namespace kjq
}  // namespace veltrosan
