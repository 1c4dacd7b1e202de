#pragma once

#include <shared_mutex>
#include <vector>

#include "ostrune/IntermediateResultReceiver.h"

namespace veltrosan {

// The intermediate-result receivers of a capture. Publishers read the list
// under the shared side; its owner changes it under the exclusive side.
struct IntermediateResultReceiverVector {
    std::vector<intermediate_results::CIntermediateResultReceiver*> receivers;  // not owned
    mutable std::shared_mutex lock;
};

}  // namespace veltrosan
