#pragma once

namespace veltrosan {

// What a target ROI definition event reports.
enum TargetROIDefEventType : int {
    TRDE_SINGLE_REGION_COMPLETE = 0,     // a task has produced one region
    TRDE_TASK_UNIT_OUTPUT_COMPLETE = 1,  // a task output is complete
};

}  // namespace veltrosan
