#pragma once

#include <algorithm>
#include <cstdlib>

#include "oned/PatternFormatInfo.h"

namespace veltrosan {
namespace kjq {

// The tests an edge score rejects a row by, shared by the score and the
// filter that skips rows it would reject.

// Limits by table: the elements of a row differ, and a choice between them
// mispredicts where a load does not.
constexpr float kEdgeElementLimit[5] = {1.0f, 0.7f, 0.7f, 0.9f, 0.7f};
constexpr float kEdgePairLimit[9] = {1.4f, 0.6f, 0.8f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f};

// True when a width strays from r modules of a by the element's limit.
inline bool EdgeElementMisfits(float a, int width, int r)
{
    const float d = std::abs(width - a * r);
    const float limit = (r >= 0 && r <= 4 ? kEdgeElementLimit[r] : 1.0f) * a;
    return d >= limit;
}

// A pair of h modules measured at `measured` against module a: its expected
// width and deviation go out; false when it lies beyond the pair's limit.
inline bool PairWithinLimit(const PatternFormatInfo& f, float a, int measured, int h, int& expected, int& deviation)
{
    expected = static_cast<int>(a * h);
    deviation = std::abs(expected - measured);
    float limit = (h >= 1 && h <= 8 ? kEdgePairLimit[h] : kEdgePairLimit[0]) * a;
    if (f.deblurred && !f.estimateModule)
        limit = static_cast<float>(expected);
    return !(deviation > limit);
}

// The one pair beyond its limit a score may let through: when the format
// allows an outlier at its own module, none was let through yet (`used`)
// and the pair strays less than this.
inline bool EdgePairMayBeOutlier(const PatternFormatInfo& f, float a, int deviation, bool used)
{
    return f.allowOneOutlier && !f.estimateModule && !used && deviation < 1.4f * a;
}

}  // namespace kjq
}  // namespace veltrosan
