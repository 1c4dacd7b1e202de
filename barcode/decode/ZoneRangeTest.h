#pragma once

#include <climits>
#include <vector>

#include "api/KJQ_CodeArea.h"

// The angle, width and height range test of a zone against one format
// entry, shared by the template's specifications and the direct reader's
// format parameters (both ranges carry minValue and maxValue).
namespace veltrosan {
namespace kjq {

// The zone's mean side lengths with every vertex times scale, and the
// slack the size ranges allow: five modules, or a tenth of the side.
struct ZoneRangeMeasure {
    int width = 0;
    int height = 0;
    int widthTolerance = 0;
    int heightTolerance = 0;
    int angle = 0;
};

VT_API ZoneRangeMeasure MeasureZoneForRanges(const KJQ_CodeArea& zone, int scale);

// An angle range [lo, hi] reads as [lo - 3, hi + 3], from 0 when lo is at
// most 3 and up to 360 when hi is negative or above 356.
VT_API bool IsInAngleRange(int angle, int lo, int hi);
// A size range [lo, hi] reads as [lo - tolerance, hi + tolerance], from 0
// at the least and without upper end when hi is 0 or less; an upper end
// past the int range stays hi.
VT_API bool IsInSizeRange(int value, int lo, int hi, int tolerance);

// Each non-empty list must hold the zone in one of its ranges.
template <typename AngleRange, typename WidthRange, typename HeightRange>
bool ZoneFitsRanges(const ZoneRangeMeasure& zone, const std::vector<AngleRange>& angles,
                    const std::vector<WidthRange>& widths, const std::vector<HeightRange>& heights)
{
    auto holds = [](const auto& ranges, auto&& test) {
        if (ranges.empty())
            return true;
        for (const auto& range : ranges) {
            if (test(range.minValue, range.maxValue))
                return true;
        }
        return false;
    };
    return holds(angles, [&](int lo, int hi) { return IsInAngleRange(zone.angle, lo, hi); }) &&
           holds(widths, [&](int lo, int hi) { return IsInSizeRange(zone.width, lo, hi, zone.widthTolerance); }) &&
           holds(heights, [&](int lo, int hi) { return IsInSizeRange(zone.height, lo, hi, zone.heightTolerance); });
}

}  // namespace kjq
}  // namespace veltrosan
