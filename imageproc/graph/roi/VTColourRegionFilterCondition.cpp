/*
 * Decides whether a predetected region meets a configured condition on mode, area, aspect ratio,
 * width and height; all of them must hold. CreateColourRegionFilterConditionObject takes the
 * condition from a filter and files it under the region type.
 */
#include "falvex/VTColourRegionFilterCondition.h"

#include <cstdint>

#include "falvex/PredetectedRegionObject.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {

namespace {

// An empty range tests nothing.
bool InRange(const std::vector<int>& range, int64_t value)
{
    // Both bounds are inclusive. A range with a single element tests nothing either.
    return range.size() < 2 || (value >= range[0] && value <= range[1]);
}

}  // namespace

VTColourRegionFilterCondition::VTColourRegionFilterCondition(const VTLX_ColourRegionFilteringConditionStruct* condition)
    : m_condition(condition)
{
}

bool VTColourRegionFilterCondition::IsMatchFilterCondition(VTRegionObject* region)
{
    if (!region)
        return false;
    // The condition concerns predetected regions only, so other types pass, as does everything
    // when no condition is set.
    if (region->GetRegionType() != ROET_PREDETECTED_REGION || !m_condition)
        return true;
    const auto* predetected = dynamic_cast<const PredetectedRegionObject*>(region);
    if (!predetected || predetected->GetRegionPredetectionMode() != m_condition->regionPredetectionMode)
        return false;
    // Measured on a copy: the region may be in a later section's hands, and
    // measuring fills the quadrilateral's caches.
    const VT_Quad quad(region->GetRegionQuad());
    if (!InRange(m_condition->imageDimensionRange, quad.GetArea()))
        return false;
    const int width = MathUtils::round(quad.GetOrientationLength());
    const int height = MathUtils::round(quad.GetVerticalLength());
    // The ratio is height in percent of width, truncated: 50 high and 150 wide gives 33.
    if (m_condition->aspectRatioRange.size() >= 2) {
        // A region without width has no aspect ratio to meet the range.
        if (width <= 0 || !InRange(m_condition->aspectRatioRange, static_cast<int64_t>(height) * 100 / width))
            return false;
    }
    return InRange(m_condition->widthRange, width) && InRange(m_condition->heightRange, height);
}

void CreateColourRegionFilterConditionObject(const VT_ReferenceObjectFilter* filter, FilterConditionTable& conditions)
{
    // A condition already in the table is kept, so the first filter to supply one wins.
    if (!filter || conditions.count(ROET_PREDETECTED_REGION))
        return;
    VTRef<VTLX_ColourRegionFilteringConditionStruct> condition = filter->GetColourRegionFilteringCondition();
    if (!condition)
        return;
    conditions[ROET_PREDETECTED_REGION] =
        VTRef<VTFilterConditionBase>(new VTColourRegionFilterCondition(condition.get()));
}

}  // namespace veltrosan
