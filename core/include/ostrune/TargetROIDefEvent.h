#pragma once

#include "ostrune/EventOutputStruct.h"
#include "ostrune/TargetROIDefEventType.h"
#include "ostrune/VTObjectBase.h"

namespace veltrosan {

class VTTargetROIDef;

// Raised by the capture loop when a task result arrives or an output completes.
class VT_API TargetROIDefEvent : public VTObjectBase {
public:
    // data: for TRDE_SINGLE_REGION_COMPLETE the atom result's VTRef<VTRegionObject>;
    // for TRDE_TASK_UNIT_OUTPUT_COMPLETE the loop's VTRef<VTTaskOutput>.
    TargetROIDefEvent(TargetROIDefEventType type, VTTargetROIDef* def, void* data, EventOutputStruct* output)
        : type(type), def(def), data(data), output(output)
    {
    }
    ~TargetROIDefEvent() override = default;

    TargetROIDefEventType type;
    VTTargetROIDef* def;
    void* data;
    EventOutputStruct* output;
};

}  // namespace veltrosan
