#pragma once

namespace veltrosan {

class TargetROIDefEvent;

// Receives a definition's events; never deleted through this interface.
class TargetROIDefEventListener {
public:
    virtual void HandleSingleRegionCompeleteEvent(TargetROIDefEvent* /*event*/) {}
    virtual void HandleTaskUnitOutputCompeleteEvent(TargetROIDefEvent* /*event*/) {}

protected:
    ~TargetROIDefEventListener() = default;
};

}  // namespace veltrosan
