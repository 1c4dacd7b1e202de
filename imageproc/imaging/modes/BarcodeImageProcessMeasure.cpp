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
