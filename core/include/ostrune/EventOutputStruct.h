#pragma once

#include <deque>

#include "ostrune/VTRef.h"

namespace veltrosan {

class VTTaskOutput;
class VTTargetTaskUnit;
class VTSemaphore;

// The capture loop's queues that event handlers append to; owned by the loop.
struct EventOutputStruct {
    std::deque<VTRef<VTTaskOutput>>* taskOutputs = nullptr;
    std::deque<VTRef<VTTargetTaskUnit>>* taskUnits = nullptr;  // the loop hands these to the workers
    VTSemaphore* semaphore = nullptr;                           // given to every new task unit
};

}  // namespace veltrosan
