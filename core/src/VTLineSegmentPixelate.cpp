// Rasterisation of working line segments.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ostrune/Avx2Target.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTLineSteps.h"

namespace veltrosan {

namespace {

VTPoint_<int> OnAxes(bool majorIsX, int major, int minor)
{
    return majorIsX ? VTPoint_<int>(major, minor) : VTPoint_<int>(minor, major);
}

// 4-connected chain: where the minor coordinate steps, one extra pixel joins
// the two rows on the side the line passes.
void PixelateConnected(const VTPoint_<int>& start, const VTPoint_<int>& end, std::vector<VTPoint_<int>>& out)
{
    const int dx = end.x - start.x;
    const int dy = end.y - start.y;
    if (dx == 0 && dy == 0) {
        out.push_back(start);
        return;
    }
    const bool majorIsX = std::abs(dx) > std::abs(dy);
    const int majorStart = majorIsX ? start.x : start.y;
    const int minorStart = majorIsX ? start.y : start.x;
    const int majorDiff = majorIsX ? dx : dy;
    const int minorDiff = majorIsX ? dy : dx;
    const int steps = std::abs(majorDiff);
    const int h = majorDiff > 0 ? 1 : -1;
    const float slope = static_cast<float>(minorDiff) / steps;
    out.push_back(start);
    for (int i = 1; i <= steps; ++i) {
        const int prev = static_cast<int>((i - 1) * slope + minorStart + 0.5);
        const int cur = static_cast<int>(i * slope + minorStart + 0.5);
        const int previousMajor = majorStart + (i - 1) * h;
        const int currentMajor = majorStart + i * h;
        if (cur != prev) {
            const double v = (i - 0.5) * slope + minorStart;
            const double mid = (prev + cur) * 0.5;
            const bool passed = v == mid || (minorDiff > 0 ? v > mid : v < mid);
            out.push_back(passed ? OnAxes(majorIsX, previousMajor, cur) : OnAxes(majorIsX, currentMajor, prev));
        }
        out.push_back(OnAxes(majorIsX, currentMajor, cur));
    }
}

#if KIT_AVX2_TARGET
// The first count of every step-th pixel of the walk from start to end,
// eight at a time: lane j takes every eighth of them from the j-th on. Of a
// walk of M steps along the longer axis and m along the other, pixel i has
// taken the smallest k steps along the other with 2Mk >= 2mi - M; its rest
// 2Mk - 2mi + M lies in [0, 2M). Eight of them on (8 * step pixels), k grows
// by q = 8 * step * m / M, and by one more where the rest, less
// 16 * step * m - 2Mq, would fall below 0.
template <bool MajorIsX>
__attribute__((target("avx2"))) void WriteWalkWide(int majorStart, int minorStart, int majorStep, int minorStep,
                                                    int M, int m, int step, int count, VTPoint_<int>* points)
{
    alignas(32) int along0[8];
    alignas(32) int across0[8];
    alignas(32) int rest0[8];
    for (int j = 0; j < 8; ++j) {
        const long long i = static_cast<long long>(j) * step;
        const long long k = (2 * m * i + M - 1) / (2LL * M);
        along0[j] = majorStart + static_cast<int>(i) * majorStep;
        across0[j] = minorStart + static_cast<int>(k) * minorStep;
        rest0[j] = static_cast<int>(2 * M * k - 2 * m * i + M);
    }
    __m256i along = _mm256_load_si256(reinterpret_cast<const __m256i*>(along0));
    __m256i across = _mm256_load_si256(reinterpret_cast<const __m256i*>(across0));
    __m256i left = _mm256_load_si256(reinterpret_cast<const __m256i*>(rest0));
    const int stride = 8 * step;
    const int q = static_cast<int>(static_cast<long long>(stride) * m / M);
    const __m256i strideAlong = _mm256_set1_epi32(stride * majorStep);
    const __m256i qAcross = _mm256_set1_epi32(q * minorStep);
    const __m256i oneAcross = _mm256_set1_epi32(minorStep);
    const __m256i restStep = _mm256_set1_epi32(2 * M * q - 2 * stride * m);
    const __m256i wrap = _mm256_set1_epi32(2 * M);
    const __m256i zero = _mm256_setzero_si256();
    for (int i = 0;; i += 8) {
        const __m256i x = MajorIsX ? along : across;
        const __m256i y = MajorIsX ? across : along;
        const __m256i low = _mm256_unpacklo_epi32(x, y);
        const __m256i high = _mm256_unpackhi_epi32(x, y);
        const __m256i firstFour = _mm256_permute2x128_si256(low, high, 0x20);
        const __m256i lastFour = _mm256_permute2x128_si256(low, high, 0x31);
        if (i + 8 > count) {
            alignas(32) VTPoint_<int> tail[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(tail), firstFour);
            _mm256_store_si256(reinterpret_cast<__m256i*>(tail + 4), lastFour);
            std::copy(tail, tail + (count - i), points + i);
            return;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(points + i), firstFour);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(points + i + 4), lastFour);
        if (i + 8 == count)
            return;
        along = _mm256_add_epi32(along, strideAlong);
        across = _mm256_add_epi32(across, qAcross);
        left = _mm256_add_epi32(left, restStep);
        const __m256i carry = _mm256_cmpgt_epi32(zero, left);
        left = _mm256_add_epi32(left, _mm256_and_si256(carry, wrap));
        across = _mm256_add_epi32(across, _mm256_and_si256(carry, oneAcross));
    }
}
#endif

// Writes every step-th pixel of the Bresenham line, then the end point when
// the last of them falls short of it: as many points as SampledPixelCount.
void WriteSampled(const VTPoint_<int>& start, const VTPoint_<int>& end, int step, VTPoint_<int>* points)
{
#if KIT_AVX2_TARGET
    static const bool wide = ProcessorRunsAvx2();
    const int steps = std::max(std::abs(end.x - start.x), std::abs(end.y - start.y));
    const int samples = step > 0 ? steps / step + 1 : 0;
    // Rests, steps and their products stay far inside an int.
    if (wide && samples >= 16 && static_cast<long long>(steps) * step < (1 << 26)) {
        // As VTLineSteps walks: x is the longer axis where the two are as long.
        static_assert(sizeof(VTPoint_<int>) == 8, "points are written as x, y pairs");
        const int adx = std::abs(end.x - start.x), ady = std::abs(end.y - start.y);
        const int sx = start.x < end.x ? 1 : -1, sy = start.y < end.y ? 1 : -1;
        if (adx >= ady)
            WriteWalkWide<true>(start.x, start.y, sx, sy, adx, ady, step, samples, points);
        else
            WriteWalkWide<false>(start.y, start.x, sy, sx, ady, adx, step, samples, points);
        if (steps % step != 0)
            points[samples] = end;
        return;
    }
#endif
    VisitSampledPixels(start, end, step, [points](int i, const VTPoint_<int>& p) { points[i] = p; });
}

// Every step-th pixel of the Bresenham line, then the end point.
void PixelateSampled(const VT_LineSegmentEnhanced& segment, int step, int maxCount, std::vector<VTPoint_<int>>& out)
{
    if (step <= 0)
        return;
    const VTPoint_<int>& start = segment.startPoint;
    const VTPoint_<int>& end = segment.endPoint;
    if (maxCount == -1) {
        // Without a limit the count is known: the points are written in place.
        const std::size_t first = out.size();
        out.resize(first + static_cast<std::size_t>(segment.SampledPixelCount(step)));
        WriteSampled(start, end, step, out.data() + first);
        return;
    }
    VTLineSteps line(start, end);
    const int blocks = line.Steps() / step + 1;
    for (int block = 0; block < blocks; ++block) {
        out.push_back(line.Point());
        if (static_cast<int>(out.size()) >= maxCount)
            return;
        for (int s = 0; s < step; ++s)
            line.Advance();
    }
    if (out.empty() || !(out.back() == end))
        out.push_back(end);
}

}  // namespace

void VT_LineSegmentEnhanced::Pixelate(std::vector<VTPoint_<int>>& out, VT_Pixelate_Mode mode, int step,
                                      int maxCount) const
{
    const std::size_t needed =
        static_cast<std::size_t>(std::max(std::abs(endPoint.x - startPoint.x), std::abs(endPoint.y - startPoint.y))) + 1;
    if (out.capacity() < needed)
        out.reserve(needed);
    if (mode == VPM_CONNECTED_LINE)
        PixelateConnected(startPoint, endPoint, out);
    else if (mode == VPM_SAMPLED_LINE)
        PixelateSampled(*this, step, maxCount, out);
}

void VT_LineSegmentEnhanced::PixelateOver(std::vector<VTPoint_<int>>& out, int step) const
{
    const int count = SampledPixelCount(step);
    if (out.size() != static_cast<std::size_t>(count))
        out.resize(static_cast<std::size_t>(count));
    if (count > 0)
        WriteSampled(startPoint, endPoint, step, out.data());
}

int VT_LineSegmentEnhanced::SampledPixelCount(int step) const
{
    if (step <= 0)
        return 0;
    // The walk takes one step per pixel of the longer axis; the end follows
    // the last step-th pixel when that falls short of it.
    const int steps = std::max(std::abs(endPoint.x - startPoint.x), std::abs(endPoint.y - startPoint.y));
    return steps / step + 1 + (steps % step != 0 ? 1 : 0);
}

}  // namespace veltrosan
