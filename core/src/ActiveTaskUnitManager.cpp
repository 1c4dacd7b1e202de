#include "ostrune/ActiveTaskUnitManager.h"

#include "ostrune/VTTargetTaskUnit.h"

namespace veltrosan {

namespace {

// The image a running unit works on, or null.
VTSourceImageObject* ImageOf(const VTTargetTaskUnit* unit)
{
    VTTaskOutput* output = unit ? unit->GetOutput() : nullptr;
    if (!output || !output->GetTargetRegion())
        return nullptr;
    return output->GetTargetRegion()->GetSourceImageObject().get();
}

}  // namespace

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

// Allocates nothing: the time checker's thread would make a heap of its own
// for its first allocation. A capture runs few units at once, so an image is
// looked for among the units before it.
void ActiveTaskUnitManager::AddTimeCheckCountForActiveTaskUnit(Owner owner)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto first = m_activeUnits.lower_bound({owner, nullptr});
    for (auto it = first; it != m_activeUnits.end() && it->first == owner; ++it) {
        VTSourceImageObject* image = ImageOf(it->second);
        if (!image)
            continue;
        bool seen = false;
        for (auto earlier = first; earlier != it && !seen; ++earlier)
            seen = ImageOf(earlier->second) == image;
        if (!seen)
            image->AddElapsedTick();
    }
}

}  // namespace veltrosan
