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

private:
    std::map<RegionObjectElementType, std::vector<VTRef<VTRegionObject>>> m_regionsByType;
    std::mutex m_lock;
};

}  // namespace veltrosan
