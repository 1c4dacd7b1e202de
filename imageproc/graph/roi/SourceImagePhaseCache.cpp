/*
 * Holds the phase caches of one source image by definition name, and finds the cache of an image
 * in the shared pool by load index or image object. Pool lookups pass through AsPhaseCache, which
 * turns an entry of another kind into an empty reference, so callers must test the result.
 */
#include "falvex/SourceImagePhaseCache.h"

#include <utility>

#include "ostrune/ExactTypeFirstCast.h"
#include "ostrune/VTDataManagerPool.h"

namespace veltrosan {

namespace {

// The entry's reference itself is handed on: images are looked up several
// times in every zone.
VTRef<SourceImagePhaseCache> AsPhaseCache(VTRef<SourceImageCacheBase> entry)
{
    // These checks have to come before the static cast, which would not notice a wrong type
    // itself.
    if (!entry || !entry->IsSourceImageCache() || !ExactTypeFirstCast<SourceImagePhaseCache>(entry.get()))
        return VTRef<SourceImagePhaseCache>();
    return StaticRefCast<SourceImagePhaseCache>(std::move(entry));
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
    // Released after the removal above, which still needs the graph and the image's hash id.
    m_definitionPhases.clear();
    m_sectionGraph.reset();
}

TargetROIDefPhaseCache* SourceImagePhaseCache::GetDefinitionPhase(const std::string& definitionName) const
{
    // The pointer stays owned by the map and is valid only while the entry exists; an unknown name
    // gives null.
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
    // Without a current owner there is no key to search by, and the pool is not asked.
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
