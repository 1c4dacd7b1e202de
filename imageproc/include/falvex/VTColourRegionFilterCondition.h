#pragma once

#include "falvex/VTLX_FilteringConditionStructs.h"
#include "falvex/VTReferenceFilter.h"

namespace veltrosan {

// Keeps the predetected regions of one predetection mode whose area, aspect
// ratio, width and height lie in the condition's ranges (inclusive); regions
// of other kinds pass.
class VT_API VTColourRegionFilterCondition : public VTFilterConditionBase {
public:
    // condition: owned by the template, outlives this object; may be null.
    explicit VTColourRegionFilterCondition(const VTLX_ColourRegionFilteringConditionStruct* condition);
    ~VTColourRegionFilterCondition() override = default;

    bool IsMatchFilterCondition(VTRegionObject* region) override;

private:
    const VTLX_ColourRegionFilteringConditionStruct* m_condition;
};

// Adds the predetected-region condition of filter to conditions, unless one
// is there already or filter has none.
VT_API void CreateColourRegionFilterConditionObject(const VT_ReferenceObjectFilter* filter,
                                                    FilterConditionTable& conditions);

}  // namespace veltrosan
