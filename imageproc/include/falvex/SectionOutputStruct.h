#pragma once

#include <map>
#include <string>
#include <vector>

#include "falvex/SectionType.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTRegionObject.h"
#include "ostrune/VTSemaphore.h"
#include "ostrune/VTTaskOutput.h"

namespace veltrosan {

// The state of one task run, shared by its sections.
struct SectionOutputStruct {
    SectionOutputStruct(const std::string& targetDefName, VTTaskOutput* output, VTSemaphore* semaphore)
        : targetROIDefName(targetDefName), taskOutput(output), semaphore(semaphore)
    {
    }

    std::string targetROIDefName;
    VTTaskOutput* taskOutput;  // its target region is the task unit's region
    VTSemaphore* semaphore;
    std::map<SectionType, std::vector<VTRef<VTRegionObject>>> sectionRegions;  // produced so far in this run
    bool flag = false;                                                          // for the products' own use
};

}  // namespace veltrosan
