#pragma once

#include <atomic>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTRegionObject.h"

namespace veltrosan {

// One result of a task: a region found, or null as the end marker.
class VT_API VTTaskOutputAtomResult : public VTObjectBase {
public:
    explicit VTTaskOutputAtomResult(VTRef<VTRegionObject> region) : m_region(std::move(region)) {}

    const VTRef<VTRegionObject>& GetRegion() const { return m_region; }
    bool IsEndMarker() const { return !m_region; }
    // Set by the router once it raised the event for this result.
    bool IsHandled() const { return m_handled.load(); }
    void SetHandled(bool handled = true) { m_handled.store(handled); }

private:
    VTRef<VTRegionObject> m_region;
    std::atomic<bool> m_handled{false};
};

}  // namespace veltrosan
