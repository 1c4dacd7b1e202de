#pragma once

#include "falvex/PredetectedRegionObject.h"
#include "falvex/RoiPredetectionResultUnit.h"
#include "falvex/VTSectionProcessorBase.h"

namespace veltrosan {

// Runs the region predetection section on a task's region: every
// predetection node's regions, mapped onto the source image, go depth-first
// to the next section (or, last, to the task output), each region once per
// task run; then the section's result unit is published.
class VT_API RoiPredetectionSectionProcessor : public VTSectionProcessorBase {
public:
    using VTSectionProcessorBase::VTSectionProcessorBase;
    ~RoiPredetectionSectionProcessor() override = default;

    // 0; -10038 without a tree or output; -10000 when the image has no
    // section cache; -10026 when the image timed out.
    int ExecuteSection(VTRef<VTRegionObject> region, VTRef<SectionResultUnitBase>& result,
                       SectionOutputStruct* output, bool flag) override;

private:
    // Whether this section already produced a region with the same vertices
    // in this task run.
    bool HasSameRegion(SectionOutputStruct* output, const VTRef<PredetectedRegionObject>& region) const;
    // Hands a new region on; true when the stop callback ends the section.
    bool PassOn(SectionDependencyGraph* graph, VTRef<PredetectedRegionObject> region, SectionOutputStruct* output);
    void Publish(RoiPredetectionResultUnit* unit);
};

}  // namespace veltrosan
