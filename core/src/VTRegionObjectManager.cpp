/*
 * Files regions under the type they report when added, and returns a copy of a type's list, so
 * callers can walk it without the lock.
 */
#include "ostrune/VTRegionObjectManager.h"

namespace veltrosan {

void VTRegionObjectManager::AddRegionObject(VTRegionObject* region)
{
    if (region == nullptr)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_regionsByType[region->GetRegionType()].emplace_back(region);
}

std::vector<VTRef<VTRegionObject>> VTRegionObjectManager::GetCertainTypeRegions(RegionObjectElementType type)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_regionsByType[type];
}

}  // namespace veltrosan
