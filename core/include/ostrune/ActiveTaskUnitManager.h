#pragma once

#include <mutex>
#include <set>
#include <utility>

#include "ostrune/VTExport.h"

namespace veltrosan {

class VTTargetTaskUnit;

// The task units running at this moment, so the time checker ages exactly
// the images that are being worked on. Units are registered under their
// capture's owner (the same key as its data cache entries): each capture's
// time checker ages only its own images, however many captures run at once.
class VT_API ActiveTaskUnitManager {
public:
    using Owner = const void*;

    ActiveTaskUnitManager() = default;
    ActiveTaskUnitManager(const ActiveTaskUnitManager&) = delete;
    ActiveTaskUnitManager& operator=(const ActiveTaskUnitManager&) = delete;

    void LoadActiveTaskUnit(Owner owner, VTTargetTaskUnit* unit);
    void UnloadActiveTaskUnit(Owner owner, VTTargetTaskUnit* unit);
    // One tick for each distinct source image with a running unit of owner.
    void AddTimeCheckCountForActiveTaskUnit(Owner owner);

private:
    std::set<std::pair<Owner, VTTargetTaskUnit*>> m_activeUnits;
    std::mutex m_lock;
};

}  // namespace veltrosan
