#pragma once

#include <mutex>
#include <set>

#include "ostrune/VTExport.h"

namespace veltrosan {

class VTTargetTaskUnit;

// The task units running at this moment, so the time checker ages exactly
// the images that are being worked on.
class VT_API ActiveTaskUnitManager {
public:
    ActiveTaskUnitManager() = default;
    ActiveTaskUnitManager(const ActiveTaskUnitManager&) = delete;
    ActiveTaskUnitManager& operator=(const ActiveTaskUnitManager&) = delete;

    void LoadActiveTaskUnit(VTTargetTaskUnit* unit);
    void UnloadActiveTaskUnit(VTTargetTaskUnit* unit);
    // One tick for each distinct source image with a running unit.
    void AddTimeCheckCountForActiveTaskUnit();

private:
    std::set<VTTargetTaskUnit*> m_activeUnits;
    std::mutex m_lock;
};

}  // namespace veltrosan
