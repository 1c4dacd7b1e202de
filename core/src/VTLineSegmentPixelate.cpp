// Rasterisation of working line segments.
#include <algorithm>
#include <cstdlib>
#include <vector>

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

// Writes every step-th pixel of the Bresenham line, then the end point when
// the last of them falls short of it: as many points as SampledPixelCount.
void WriteSampled(const VTPoint_<int>& start, const VTPoint_<int>& end, int step, VTPoint_<int>* points)
{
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
