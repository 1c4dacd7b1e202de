#include "ostrune/ActiveTaskUnitManager.h"

#include "ostrune/VTTargetTaskUnit.h"

namespace veltrosan {

void ActiveTaskUnitManager::LoadActiveTaskUnit(VTTargetTaskUnit* unit)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_activeUnits.insert(unit);
}

void ActiveTaskUnitManager::UnloadActiveTaskUnit(VTTargetTaskUnit* unit)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_activeUnits.erase(unit);
}

void ActiveTaskUnitManager::AddTimeCheckCountForActiveTaskUnit()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::set<VTSourceImageObject*> images;
    for (VTTargetTaskUnit* unit : m_activeUnits) {
        VTTaskOutput* output = unit ? unit->GetOutput() : nullptr;
        if (output && output->GetTargetRegion() && output->GetTargetRegion()->GetSourceImageObject())
            images.insert(output->GetTargetRegion()->GetSourceImageObject().get());
    }
    for (VTSourceImageObject* image : images)
        image->AddElapsedTick();
}

}  // namespace veltrosan
