// Line groups across two symbols side by side: the assembly's probes reach
// over a quiet zone narrower than about a line length, so the edges of a
// label's neighbour join the group. No row of a code holds a space wider
// than six modules, so a band blank over the lines' whole length and wider
// than that is a gap between two symbols.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "localization/LineSegsCommon.h"
#include "scanlocators/KJQ1DLineLocator.h"

namespace veltrosan {
namespace kjq {

namespace {

// Modules of the widest element a row of a PDF417 or MicroPDF417 (and of
// the linear codes) holds, plus one.
constexpr float kWiderThanAnyElement = 7.0f;
// Pixels below which two facing edges are a ragged edge, not a bar.
constexpr float kNarrowestBar = 2.0f;

VTPoint_<int> Between(const VTPoint_<int>& a, const VTPoint_<int>& b, float t)
{
    return VTPoint_<int>(static_cast<int>(std::lround(static_cast<float>(a.x) + t * static_cast<float>(b.x - a.x))),
                         static_cast<int>(std::lround(static_cast<float>(a.y) + t * static_cast<float>(b.y - a.y))));
}

}  // namespace

float KJQ1DLineLocator::BlankBandWidth(int first, int second, float gap)
{
    const std::vector<VT_ContourLine>& all = linesegs::Lines(m_contourImg);
    VT_LineSegmentEnhanced a = all[static_cast<std::size_t>(first)];
    VT_LineSegmentEnhanced b = all[static_cast<std::size_t>(second)];
    if (linesegs::PointApart(a.CalcAngle(), b.CalcAngle()))
        b.SwapVertices();
    // Lines swept from one edge to the other a pixel apart.
    const int steps = std::max(2, static_cast<int>(std::ceil(gap)));
    int run = 0, widest = 0;
    for (int k = 1; k < steps; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(steps);
        VT_LineSegmentEnhanced probe(Between(a.startPoint, b.startPoint, t), Between(a.endPoint, b.endPoint, t));
        float ink = 1.0f;
        const bool inside = LineWRatio(m_contourImg->GetBinImg(), probe, ink, 0) >= 0;
        run = inside && ink <= 0.0f ? run + 1 : 0;
        widest = std::max(widest, run);
    }
    return static_cast<float>(widest) * gap / static_cast<float>(steps);
}

bool KJQ1DLineLocator::KeepSeedSideOfBlankBands(std::vector<IdAndDistanceAndDirection>& lines, int seedLineId,
                                                int& referenceLineId)
{
    const int n = static_cast<int>(lines.size());
    if (n < 2)
        return false;
    std::vector<IdAndDistanceAndDirection> sorted = lines;
    std::sort(sorted.begin(), sorted.end(), CmpByIdAndDistanceAndDirection);
    auto at = [&](int i) -> const IdAndDistanceAndDirection& { return sorted[static_cast<std::size_t>(i)]; };
    // The narrowest bar between two of the group's edges: a module or more.
    float module = FLT_MAX;
    for (int i = 0; i + 1 < n; ++i) {
        const float width = at(i + 1).distance - at(i).distance + 1;
        if (!at(i).direction && at(i + 1).direction && width >= kNarrowestBar)
            module = std::min(module, width);
    }
    if (module == FLT_MAX)
        return false;
    const float band = kWiderThanAnyElement * module;
    int seed = -1;
    for (int i = 0; i < n && seed < 0; ++i)
        if (at(i).id == seedLineId)
            seed = i;
    if (seed < 0)
        return false;
    // The nearest blank bands on either side of the seed.
    int lo = 0, hi = n - 1;
    for (int i = seed - 1; i >= 0; --i) {
        const float gap = at(i + 1).distance - at(i).distance;
        if (gap >= band && BlankBandWidth(at(i).id, at(i + 1).id, gap) >= band) {
            lo = i + 1;
            break;
        }
    }
    for (int i = seed; i + 1 < n; ++i) {
        const float gap = at(i + 1).distance - at(i).distance;
        if (gap >= band && BlankBandWidth(at(i).id, at(i + 1).id, gap) >= band) {
            hi = i;
            break;
        }
    }
    if (lo == 0 && hi == n - 1)
        return false;
    lines.assign(sorted.begin() + lo, sorted.begin() + hi + 1);
    if (std::none_of(lines.begin(), lines.end(),
                     [&](const IdAndDistanceAndDirection& r) { return r.id == referenceLineId; }))
        referenceLineId = -1;
    return true;
}

bool KJQ1DLineLocator::IsPdf417Group(std::vector<IdAndDistanceAndDirection> lines, const VT_ContourLine& seed)
{
    const int n = static_cast<int>(lines.size());
    if (n < 2)
        return false;
    std::sort(lines.begin(), lines.end(), CmpByIdAndDistanceAndDirection);
    const float span = lines.back().distance - lines.front().distance;
    for (int i = 0; i + 1 < n; ++i)
        lines[static_cast<std::size_t>(i)].distance =
            lines[static_cast<std::size_t>(i + 1)].distance - lines[static_cast<std::size_t>(i)].distance;
    lines.back().distance = FLT_MAX;
    float wide = 0.0f, narrow = 0.0f;
    int first = -1, last = -1;
    const bool seen = m_pdf417ColumnsSeen;
    const int column =
        JudgeIsPdf417ByGroupDistance(lines, span, wide, narrow, first, last, seed.GetPixelLength(), seed.GetRealLength());
    m_pdf417ColumnsSeen = seen;
    return column == 2 || column == -2;
}

}  // namespace kjq
}  // namespace veltrosan
