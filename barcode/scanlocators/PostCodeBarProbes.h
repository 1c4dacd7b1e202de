#pragma once

#include <vector>

#include "falvex/VT_BinaryImageProbeLine.h"
#include "localization/KJQBarcodeZoneLocatorBase.h"

namespace veltrosan {
namespace kjq {
namespace postalscan {

// What the postal verifier's files share of its bar probes: the runs, their
// judgement and the probe's parameters, inline for the search's loops.

using Segments = std::vector<VT_BinaryImageProbeLine::SegmentInfo>;

constexpr unsigned char kInk = 255;

// What the bar/space similarity tells of one probe.
struct Measure {
    int bars = 0, spaces = 0;
    float meanBar = 0.0f, meanSpace = 0.0f, score = 0.0f;
    bool similar = false;
};

inline Measure Judge(const Segments& s, bool force = false, bool withScore = false)
{
    Measure m;
    m.similar = KJQBarcodeZoneLocatorBase::ClacSegmentSimilarityWithBothColor(
        s, m.bars, m.spaces, m.meanBar, m.meanSpace, force, withScore ? &m.score : nullptr, 0);
    return m;
}

// The pixel step from a towards b along a row or a column, (0, 0) off
// them. A segment along one is stretched by whole pixels: its length is
// whole and the stretch's rounding far from a half.
inline VTPoint_<int> AxisStep(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    if (a.y == b.y && a.x != b.x)
        return VTPoint_<int>(a.x < b.x ? 1 : -1, 0);
    if (a.x == b.x && a.y != b.y)
        return VTPoint_<int>(0, a.y < b.y ? 1 : -1);
    return VTPoint_<int>(0, 0);
}

// Bars start every probe; the run cut by the line's end is left out.
inline VT_BinaryImageProbeLine::ParameterObject BarParameters(const VTMatrix* image,
                                                              const VT_LineSegmentEnhanced& line)
{
    VT_BinaryImageProbeLine::ParameterObject p(image, line);
    p.firstSegmentColor = VBC_WHITE;
    p.completeFirstSegment = true;
    p.skipLastRun = true;
    return p;
}

}  // namespace postalscan
}  // namespace kjq
}  // namespace veltrosan
