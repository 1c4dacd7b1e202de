#include "falvex/VT_ImageProcess.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/Avx2Usable.h"
#include "falvex/ContourptsAndHierarchySet.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {

namespace {

// The sum of a column's pixels less its cut smallest and cut largest, read
// off the column's histogram from both ends of its range (columns across
// bars are nearly flat, their ranges short). The column is read down the
// image, its rows counted into kLanes histograms in turn: a flat column
// counts into one bin again and again, and a single histogram would wait on
// every count. The histograms are left empty again.
constexpr int kLanes = 4;
using LaneHistograms = int[kLanes][256];

int MiddleSumByHistogram(const unsigned char* p, size_t step, int count, int cut, LaneHistograms& histogram)
{
    int sum = 0;
    int low = 255;
    int high = 0;
    auto add = [&](int lane, const unsigned char* at) {
        const int v = *at;
        ++histogram[lane][v];
        sum += v;
        low = std::min(low, v);
        high = std::max(high, v);
    };
    int k = 0;
    for (; k + kLanes <= count; k += kLanes, p += kLanes * step)
        for (int lane = 0; lane < kLanes; ++lane)
            add(lane, p + lane * step);
    for (int lane = 0; k < count; ++k, ++lane, p += step)
        add(lane, p);
    auto inBin = [&](int b) {
        int n = 0;
        for (const auto& lane : histogram)
            n += lane[b];
        return n;
    };
    for (int left = cut, b = low; left > 0; ++b) {
        const int taken = std::min(inBin(b), left);
        sum -= taken * b;
        left -= taken;
    }
    for (int left = cut, b = high; left > 0; --b) {
        const int taken = std::min(inBin(b), left);
        sum -= taken * b;
        left -= taken;
    }
    for (auto& lane : histogram)
        std::fill(lane + low, lane + high + 1, 0);
    return sum;
}

#if defined(__SSE2__)
// Longer chains cost more a row than the histogram counts.
constexpr int kChainedCuts = 16;
constexpr int kChainedRows = 65535 / 255;  // rows of 255 that sum in 16 bits

// MiddleSumByHistogram of the 16 columns from top on, for a cut known when
// compiled. Each column's Cut smallest and Cut largest pixels so far are
// kept sorted in two chains of registers: a row passes down each chain,
// leaving the smaller (or larger) of itself and every link there, which
// costs a few instructions a row for 16 columns, not a histogram count a
// pixel. A column of at most kChainedRows rows sums in a 16-bit lane.
template <int Cut>
void MiddleSums16(const unsigned char* top, size_t step, int count, int* sums)
{
    __m128i low[Cut];
    __m128i high[Cut];
    for (int j = 0; j < Cut; ++j) {
        low[j] = _mm_set1_epi8(static_cast<char>(255));
        high[j] = _mm_setzero_si128();
    }
    const __m128i zero = _mm_setzero_si128();
    __m128i left = zero;
    __m128i right = zero;
    for (int y = 0; y < count; ++y, top += step) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top));
        left = _mm_add_epi16(left, _mm_unpacklo_epi8(v, zero));
        right = _mm_add_epi16(right, _mm_unpackhi_epi8(v, zero));
        __m128i down = v;
        __m128i up = v;
        for (int j = 0; j < Cut; ++j) {
            const __m128i l = low[j];
            low[j] = _mm_min_epu8(l, down);
            down = _mm_max_epu8(l, down);
            const __m128i h = high[j];
            high[j] = _mm_max_epu8(h, up);
            up = _mm_min_epu8(h, up);
        }
    }
    __m128i cutLeft = zero;
    __m128i cutRight = zero;
    for (int j = 0; j < Cut; ++j) {
        cutLeft = _mm_add_epi16(cutLeft, _mm_add_epi16(_mm_unpacklo_epi8(low[j], zero), _mm_unpacklo_epi8(high[j], zero)));
        cutRight =
            _mm_add_epi16(cutRight, _mm_add_epi16(_mm_unpackhi_epi8(low[j], zero), _mm_unpackhi_epi8(high[j], zero)));
    }
    alignas(16) uint16_t lanes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_sub_epi16(left, cutLeft));
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 8), _mm_sub_epi16(right, cutRight));
    for (int i = 0; i < 16; ++i)
        sums[i] = lanes[i];
}

using MiddleSumsBlock = void (*)(const unsigned char*, size_t, int, int*);

template <size_t... C>
constexpr std::array<MiddleSumsBlock, sizeof...(C)> ChainedBlocks(std::index_sequence<C...>)
{
    return {{&MiddleSums16<static_cast<int>(C) + 1>...}};
}

constexpr std::array<MiddleSumsBlock, kChainedCuts> kChainedBlocks =
    ChainedBlocks(std::make_index_sequence<kChainedCuts>());
#endif

#if KIT_AVX2_TARGET
constexpr int kByteCountRows = 255;  // rows counted in a byte lane before it is widened
constexpr int kSelectedRows = 32767;  // rows counted in a 16-bit signed lane

// MiddleSumByHistogram of the 32 columns from top on, for any cut below half
// of at most kSelectedRows rows. Each column's cut-th smallest value t is
// found a bit at a time, most significant first, as the largest trial with
// fewer than cut pixels below it; its cut-th largest u likewise as 255 less
// that of 255 - p. The middle then sums to the pixels clamped to t..u less
// cut * (t + u): the cut smallest count t each, the cut largest u each.
__attribute__((target("avx2"))) void MiddleSums32(const unsigned char* top, size_t step, int count, int cut,
                                                  int* sums)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi8(-1);
    const __m256i atLeast = _mm256_set1_epi16(static_cast<short>(count - cut));
    __m256i low = zero;   // t's bits found so far
    __m256i high = zero;  // and those of 255 - u
    for (int bit = 128; bit > 0; bit >>= 1) {
        const __m256i lowTrial = _mm256_or_si256(low, _mm256_set1_epi8(static_cast<char>(bit)));
        const __m256i highTrial = _mm256_or_si256(high, _mm256_set1_epi8(static_cast<char>(bit)));
        // Pixels at or above each trial, in 16-bit lanes of bytes 0-7 and 8-15 of each half.
        __m256i lowCounts[2] = {zero, zero}, highCounts[2] = {zero, zero};
        const unsigned char* p = top;
        for (int y = 0; y < count;) {
            const int end = std::min(count, y + kByteCountRows);
            __m256i lowBytes = zero, highBytes = zero;
            for (; y < end; ++y, p += step) {
                const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
                const __m256i w = _mm256_xor_si256(v, ones);
                lowBytes = _mm256_sub_epi8(lowBytes, _mm256_cmpeq_epi8(_mm256_max_epu8(v, lowTrial), v));
                highBytes = _mm256_sub_epi8(highBytes, _mm256_cmpeq_epi8(_mm256_max_epu8(w, highTrial), w));
            }
            lowCounts[0] = _mm256_add_epi16(lowCounts[0], _mm256_unpacklo_epi8(lowBytes, zero));
            lowCounts[1] = _mm256_add_epi16(lowCounts[1], _mm256_unpackhi_epi8(lowBytes, zero));
            highCounts[0] = _mm256_add_epi16(highCounts[0], _mm256_unpacklo_epi8(highBytes, zero));
            highCounts[1] = _mm256_add_epi16(highCounts[1], _mm256_unpackhi_epi8(highBytes, zero));
        }
        // Fewer than cut below is more than count - cut at or above.
        low = _mm256_blendv_epi8(low, lowTrial,
                                 _mm256_packs_epi16(_mm256_cmpgt_epi16(lowCounts[0], atLeast),
                                                    _mm256_cmpgt_epi16(lowCounts[1], atLeast)));
        high = _mm256_blendv_epi8(high, highTrial,
                                  _mm256_packs_epi16(_mm256_cmpgt_epi16(highCounts[0], atLeast),
                                                     _mm256_cmpgt_epi16(highCounts[1], atLeast)));
    }
    const __m256i u = _mm256_xor_si256(high, ones);
    // The clamped sums in 32-bit lanes of bytes 0-3, 4-7, 8-11 and 12-15 of each half.
    __m256i totals[4] = {zero, zero, zero, zero};
    const unsigned char* p = top;
    for (int y = 0; y < count;) {
        const int end = std::min(count, y + kChainedRows);
        __m256i first = zero, second = zero;
        for (; y < end; ++y, p += step) {
            const __m256i v = _mm256_min_epu8(
                _mm256_max_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), low), u);
            first = _mm256_add_epi16(first, _mm256_unpacklo_epi8(v, zero));
            second = _mm256_add_epi16(second, _mm256_unpackhi_epi8(v, zero));
        }
        totals[0] = _mm256_add_epi32(totals[0], _mm256_unpacklo_epi16(first, zero));
        totals[1] = _mm256_add_epi32(totals[1], _mm256_unpackhi_epi16(first, zero));
        totals[2] = _mm256_add_epi32(totals[2], _mm256_unpacklo_epi16(second, zero));
        totals[3] = _mm256_add_epi32(totals[3], _mm256_unpackhi_epi16(second, zero));
    }
    const __m256i ends16[2] = {_mm256_add_epi16(_mm256_unpacklo_epi8(low, zero), _mm256_unpacklo_epi8(u, zero)),
                               _mm256_add_epi16(_mm256_unpackhi_epi8(low, zero), _mm256_unpackhi_epi8(u, zero))};
    const __m256i cuts = _mm256_set1_epi32(cut);
    alignas(32) int lanes[4][8];
    for (int k = 0; k < 4; ++k) {
        const __m256i ends = (k & 1) ? _mm256_unpackhi_epi16(ends16[k >> 1], zero)
                                     : _mm256_unpacklo_epi16(ends16[k >> 1], zero);
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[k]),
                           _mm256_sub_epi32(totals[k], _mm256_mullo_epi32(ends, cuts)));
    }
    for (int half = 0; half < 2; ++half)
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 4; ++i)
                sums[16 * half + 4 * k + i] = lanes[k][4 * half + i];
}
#endif

}  // namespace

VTArrayRef<double> VT_ImageProcess::GetImgGrayProjection(VTMatrix* image, int firstColumn, int lastColumn,
                                                         int firstRow, int lastRow, bool trimmed)
{
    if (!image || image->type() != CV_8UC1 || firstColumn < 0 || firstRow < 0 || lastColumn >= image->cols() ||
        lastRow >= image->rows() || firstColumn > lastColumn || firstRow > lastRow)
        return VTArrayRef<double>();
    const cv::Mat& m = image->GetMat();
    const int count = lastRow - firstRow + 1;
    const int width = lastColumn - firstColumn + 1;
    VTArrayRef<double> out(width);
    // The sums are of small whole numbers, so adding them as integers gives
    // the very doubles a running double sum gives.
    if (!trimmed) {
        std::vector<int> sums(static_cast<size_t>(width), 0);
        for (int y = firstRow; y <= lastRow; ++y) {
            const unsigned char* row = m.ptr<unsigned char>(y) + firstColumn;
            for (int i = 0; i < width; ++i)
                sums[static_cast<size_t>(i)] += 255 - row[i];
        }
        for (int i = 0; i < width; ++i)
            out[i] = static_cast<double>(sums[static_cast<size_t>(i)]) / count;
        return out;
    }
    int keep = count > 9 ? static_cast<int>(count * 0.8) : count - 2;
    const int cut = (count - keep) / 2;
    const int divisor = count - 2 * cut;
    if (divisor <= 0) {
        for (int i = 0; i < width; ++i)
            out[i] = 0.0;
        return out;
    }
    // The middle values of 255 - p sum to 255 * divisor less the middle pixels.
    const size_t step = m.step[0];
    const unsigned char* const top = m.ptr<unsigned char>(firstRow) + firstColumn;
    std::vector<int> sums(static_cast<size_t>(width));
    int done = 0;
#if defined(__SSE2__)
    if (width >= 16 && cut <= kChainedCuts && count <= kChainedRows) {
        // The last block overlaps the one before: it sums those columns again as they were.
        for (int x = 0; x < width; x += 16) {
            const int at = std::min(x, width - 16);
            kChainedBlocks[static_cast<size_t>(cut - 1)](top + at, step, count, sums.data() + at);
        }
        done = width;
    }
#endif
#if KIT_AVX2_TARGET
    if (done == 0 && width >= 32 && count <= kSelectedRows && Avx2Usable()) {
        for (int x = 0; x < width; x += 32) {
            const int at = std::min(x, width - 32);
            MiddleSums32(top + at, step, count, cut, sums.data() + at);
        }
        done = width;
    }
#endif
    LaneHistograms histogram = {};
    for (int i = done; i < width; ++i)
        sums[static_cast<size_t>(i)] = MiddleSumByHistogram(top + i, step, count, cut, histogram);
    for (int i = 0; i < width; ++i)
        out[i] = static_cast<double>(255 * divisor - sums[static_cast<size_t>(i)]) / divisor;
    return out;
}

void VT_ImageProcess::CalcSearchSpatialIndexs(std::vector<VTPoint_<int>>& blocks, const VT_LineSegmentEnhanced& segment,
                                              int halfAngle, int length, int blockExponent, int width, int height)
{
    const int angle = segment.CalcAngle();
    const VTPoint_<int> s = segment.startPoint;
    auto rayEnd = [&](int degrees) {
        const float radians = static_cast<float>(degrees * MathUtils::kPi / 180.0);
        return VTPoint_<int>(static_cast<int>(s.x + length * std::cos(radians)),
                             static_cast<int>(s.y + length * std::sin(radians)));
    };
    const VTPoint_<int> corners[4] = {s, rayEnd(angle - halfAngle), rayEnd(angle + halfAngle), s};
    VT_Quad sector(corners);
    sector.GetAllPixels(blocks, VPM_CONNECTED_LINE, blockExponent, width, height);
}

int VT_ImageProcess::CalcScoreOfContourPtsAssembledCircle(const VTRect_<int>& box,
                                                          const std::vector<VTPoint_<int>>& contour,
                                                          VTPoint_<int>& centre, float* radius)
{
    const float a = std::min(box.width, box.height) / 2.0f;
    const float b = std::max(box.width, box.height) / 2.0f;
    if (b <= 0.0f)
        return 0;
    const float roundness = a / b * 100.0f;
    if (roundness < 45.0f)
        return 0;
    const int n = static_cast<int>(contour.size());
    const float perimeter = (4.0f * (b - a) + 6.283185306f * a) * 0.87f;
    const float agreement = 100.0f * (n > perimeter ? perimeter / n : n / perimeter);
    const float required = roundness < 60 ? 92.0f : roundness < 70 ? 89.0f : roundness < 80 ? 86.0f
                         : roundness < 90 ? 83.0f : 80.0f;
    if (n <= 7 || required > agreement)
        return 0;
    centre = VTPoint_<int>(box.x + (box.width >> 1), box.y + (box.height >> 1));
    double distances[8];
    for (int i = 0; i < 8; ++i) {
        const VTPoint_<int>& p = contour[static_cast<int>(i * 0.125 * n)];
        const double dx = p.x - centre.x;
        const double dy = p.y - centre.y;
        distances[i] = std::sqrt(dx * dx + dy * dy);
    }
    std::sort(distances, distances + 8);
    if (distances[7] <= 0.0)
        return 0;
    const float tightness = static_cast<float>(distances[0] / distances[7] * 100.0);
    if (tightness < 45.0f)
        return 0;
    if (radius)
        *radius = static_cast<float>(distances[4]);
    return static_cast<int>(0.1f * roundness + 0.2f * agreement + 0.7f * tightness + 0.5f);
}

void VT_ImageProcess::GetFigureRegionInfoByMaskImg(std::vector<FigureRegionInfo>& regions, VTRef<VTMatrix>& mask)
{
    if (!mask)
        return;
    VTRef<ContourptsAndHierarchySet> set = MakeRef<ContourptsAndHierarchySet>(mask.get());
    const std::vector<std::vector<VTPoint_<int>>>& contours = set->GetContourSet(true);
    std::vector<ContourInfo>& infos = set->GetContourInfoSet();
    for (size_t i = 0; i < contours.size() && i < infos.size(); ++i) {
        set->GetContourLevelIdx(static_cast<int>(i));
        if (infos[i].levelIdx % 2 != 0)
            continue;
        FigureRegionInfo info;
        info.points = contours[i];
        info.boundingRect = VTRect_<int>(info.points);
        regions.push_back(std::move(info));
    }
}

}  // namespace veltrosan
