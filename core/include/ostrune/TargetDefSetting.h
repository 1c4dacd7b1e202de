#pragma once

#include <map>
#include <string>

#include "ostrune/VTRef.h"
#include "ostrune/VTTargetTaskSetting.h"

namespace veltrosan {

// A target ROI definition's name with its tasks, in task-name order.
struct TargetDefSetting {
    std::string name;
    std::map<std::string, VTRef<VTTargetTaskSetting>> taskSettings;
};

}  // namespace veltrosan
