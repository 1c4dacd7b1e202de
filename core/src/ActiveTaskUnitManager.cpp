#include "ostrune/ActiveTaskUnitManager.h"

#include "ostrune/VTTargetTaskUnit.h"

namespace veltrosan {

void ActiveTaskUnitManager::LoadActiveTaskUnit(Owner owner, VTTargetTaskUnit* unit)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_activeUnits.emplace(owner, unit);
}

void ActiveTaskUnitManager::UnloadActiveTaskUnit(Owner owner, VTTargetTaskUnit* unit)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_activeUnits.erase({owner, unit});
}

void ActiveTaskUnitManager::AddTimeCheckCountForActiveTaskUnit(Owner owner)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::set<VTSourceImageObject*> images;
    for (auto it = m_activeUnits.lower_bound({owner, nullptr}); it != m_activeUnits.end() && it->first == owner;
         ++it) {
        VTTaskOutput* output = it->second ? it->second->GetOutput() : nullptr;
        if (output && output->GetTargetRegion() && output->GetTargetRegion()->GetSourceImageObject())
            images.insert(output->GetTargetRegion()->GetSourceImageObject().get());
    }
    for (VTSourceImageObject* image : images)
        image->AddElapsedTick();
}

}  // namespace veltrosan
