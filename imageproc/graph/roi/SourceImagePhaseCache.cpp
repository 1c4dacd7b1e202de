#include "falvex/SourceImagePhaseCache.h"

#include "ostrune/VTDataManagerPool.h"
#include "ostrune/ExactTypeFirstCast.h"

namespace veltrosan {

namespace {

VTRef<SourceImagePhaseCache> AsPhaseCache(const VTRef<SourceImageCacheBase>& entry)
{
    if (!entry || !entry->IsSourceImageCache())
        return VTRef<SourceImagePhaseCache>();
    return VTRef<SourceImagePhaseCache>(ExactTypeFirstCast<SourceImagePhaseCache>(entry.get()));
}

}  // namespace

SourceImagePhaseCache::SourceImagePhaseCache(VTRef<VTSourceImageObject> sourceImage)
    : SourceImageCacheBase(std::move(sourceImage))
{
}

SourceImagePhaseCache::~SourceImagePhaseCache()
{
    // The sections' cached data outlive a single image otherwise.
    if (m_sectionGraph && m_sourceImage)
        m_sectionGraph->RemoveParameterTreeDataBySourceID(m_sourceImage->GetHashID());
    m_definitionPhases.clear();
    m_sectionGraph.reset();
}

TargetROIDefPhaseCache* SourceImagePhaseCache::GetDefinitionPhase(const std::string& definitionName) const
{
    auto it = m_definitionPhases.find(definitionName);
    return it == m_definitionPhases.end() ? nullptr : it->second.get();
}

VTRef<SourceImagePhaseCache> SourceImagePhaseCache::GetFromCachePool(DataCacheManager::Owner owner,
                                                                     unsigned int loadIndex)
{
    return AsPhaseCache(VTDataManagerPool::GetInstance()->GetCacheManager()->GetFromCacheMap(owner, loadIndex));
}

VTRef<SourceImagePhaseCache> SourceImagePhaseCache::GetFromCachePool(unsigned int loadIndex)
{
    const DataCacheManager::Owner owner = DataCacheManager::GetCurrentOwner();
    if (!owner)
        return VTRef<SourceImagePhaseCache>();
    return GetFromCachePool(owner, loadIndex);
}

VTRef<SourceImagePhaseCache> SourceImagePhaseCache::GetFromCachePool(const VTSourceImageObject* sourceImage)
{
    if (!sourceImage)
        return VTRef<SourceImagePhaseCache>();
    return AsPhaseCache(VTDataManagerPool::GetInstance()->GetCacheManager()->GetFromCacheMap(sourceImage));
}

}  // namespace veltrosan
