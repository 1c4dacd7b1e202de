#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTRegionObject.h"

namespace veltrosan {

// Regions grouped by the kind of element they hold.
class VT_API VTRegionObjectManager : public VTObjectBase {
public:
    void AddRegionObject(VTRegionObject* region);
    std::vector<VTRef<VTRegionObject>> GetCertainTypeRegions(RegionObjectElementType type);
    // Whether found(region) holds for a region of the type, asked in the
    // order they were added and no further than the first. Nothing is
    // copied out, so no region is counted up and down again: found runs
    // under the manager's lock and must not add regions.
    template <typename Found>
    bool AnyRegionOfType(RegionObjectElementType type, Found&& found)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto regions = m_regionsByType.find(type);
        if (regions == m_regionsByType.end())
            return false;
        for (const VTRef<VTRegionObject>& region : regions->second) {
            if (found(region.get()))
                return true;
        }
        return false;
    }

private:
    std::map<RegionObjectElementType, std::vector<VTRef<VTRegionObject>>> m_regionsByType;
    std::mutex m_lock;
};

}  // namespace veltrosan
