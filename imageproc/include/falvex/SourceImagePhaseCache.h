#pragma once

#include <map>
#include <string>

#include "falvex/SectionGraphLink.h"
#include "falvex/TargetROIDefPhaseCache.h"
#include "ostrune/DataCacheManager.h"
#include "ostrune/SourceImageCacheBase.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTRegionObjectManager.h"

namespace veltrosan {

// The data cache entry of one image in flight: its section graph and one
// phase cache per definition of the capture (begin and end nodes included).
class VT_API SourceImagePhaseCache : public SourceImageCacheBase {
public:
    explicit SourceImagePhaseCache(VTRef<VTSourceImageObject> sourceImage);
    ~SourceImagePhaseCache() override;

    bool IsSourceImageCache() const override { return true; }

    // Null until the image's section graph is built.
    SectionGraphLink* GetSectionGraph() const { return m_sectionGraph.get(); }
    void SetSectionGraph(VTRef<SectionGraphLink> graph) { m_sectionGraph = std::move(graph); }
    std::map<std::string, VTRef<TargetROIDefPhaseCache>>& GetDefinitionPhases() { return m_definitionPhases; }
    // Null for a name without a phase cache.
    TargetROIDefPhaseCache* GetDefinitionPhase(const std::string& definitionName) const;
    VTRegionObjectManager& GetRegionManager() { return m_regionManager; }

    // The owner's entry under loadIndex in the process-wide data cache.
    static VTRef<SourceImagePhaseCache> GetFromCachePool(DataCacheManager::Owner owner, unsigned int loadIndex);
    // The entry under loadIndex of the capture whose task this thread is
    // running (the product libraries know their image only by its index);
    // null outside a task, or when that capture has no such entry.
    static VTRef<SourceImagePhaseCache> GetFromCachePool(unsigned int loadIndex);
    // The entry holding that image object, whichever capture owns it.
    static VTRef<SourceImagePhaseCache> GetFromCachePool(const VTSourceImageObject* sourceImage);

private:
    VTRef<SectionGraphLink> m_sectionGraph;
    std::map<std::string, VTRef<TargetROIDefPhaseCache>> m_definitionPhases;
    VTRegionObjectManager m_regionManager;
};

}  // namespace veltrosan
