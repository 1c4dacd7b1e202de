#pragma once

#include <functional>
#include <map>
#include <vector>

#include "falvex/VTFilterConditionBase.h"
#include "falvex/VT_ReferenceObjectFilter.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTReferenceFilterBase.h"
#include "ostrune/VTRegionObject.h"

namespace veltrosan {

using FilterConditionTable = std::map<RegionObjectElementType, VTRef<VTFilterConditionBase>>;
// Adds a library's conditions for a definition's filter settings.
using FilterConditionFiller = std::function<void(const VT_ReferenceObjectFilter*, FilterConditionTable&)>;

// Whether an atomic result type names regions of that element type.
VT_API bool IsMatchElementType(AtomicResultType atomicType, RegionObjectElementType elementType);

// A definition's "ReferenceObjectFilter" at capture time: which parents'
// regions, of which kinds, meeting which conditions, it derives regions from.
// The condition table is filled before the capture starts, then only read.
class VT_API VTReferenceFilter : public VTReferenceFilterBase {
public:
    // settings are not owned and must outlive the filter.
    explicit VTReferenceFilter(const VT_ReferenceObjectFilter* settings);
    ~VTReferenceFilter() override;

    void CreateFilterConditionObject(const FilterConditionFiller& filler);
    std::vector<AtomicResultType> GetAtomicResultTypeArray() const;
    bool FilterReference(VTRegionObject* region) override;

    // True for an empty list or when any entry names the element type.
    static bool MatchAtomicTypes(RegionObjectElementType elementType, const std::vector<AtomicResultType>& types);

    const VT_ReferenceObjectFilter* GetSettings() const { return m_settings; }
    FilterConditionTable& GetConditions() { return m_conditions; }

private:
    const VT_ReferenceObjectFilter* m_settings;
    FilterConditionTable m_conditions;
};

}  // namespace veltrosan
