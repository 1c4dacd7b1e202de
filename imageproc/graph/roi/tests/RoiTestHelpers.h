/*
 * Builds the inputs and the recorder that the region tests use: definitions with tasks and an
 * optional reference filter, grey pictures with repeatable content, and a SectionGraphLink that
 * writes down the calls it gets instead of doing section work.
 */
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "falvex/SectionGraphLink.h"
#include "falvex/VTMatrix.h"
#include "falvex/VT_ReferenceObjectFilter.h"
#include "falvex/VT_TargetROIDef.h"
#include "ostrune/TaskType.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTRegionObject.h"

namespace veltrosan {
namespace roitest {

using Tasks = std::vector<std::pair<std::string, TaskType>>;

// A definition with its tasks; with withFilter, a reference filter over
// references and atomic result types.
inline VTRef<VT_TargetROIDef> MakeDefinition(const std::string& name, const Tasks& tasks = {},
                                             bool withFilter = false, const std::vector<std::string>& references = {},
                                             const std::vector<AtomicResultType>& atomicTypes = {})
{
    VTRef<VT_TargetROIDef> definition = MakeRef<VT_TargetROIDef>();
    definition->SetName(name);
    for (const auto& task : tasks) {
        // The name goes into both the setting names and the type map, so the two hold the same
        // tasks.
        definition->AddTaskSettingName(task.first);
        definition->GetTaskTypeMap()[task.first] = task.second;
    }
    // Without withFilter the references and atomicTypes are dropped silently, so a definition
    // meant to depend on another must pass true.
    if (withFilter) {
        VTRef<VT_ReferenceObjectFilter> filter = MakeRef<VT_ReferenceObjectFilter>();
        filter->GetReferenceTargetROIDefNameArray() = references;
        filter->GetAtomicResultTypeArray() = atomicTypes;
        definition->GetLocation().SetReferenceObjectFilter(filter);
    }
    return definition;
}

// An 8-bit grey picture with a little structure, so ids depend on content.
inline VTRef<VTMatrix> MakeImage(int width, int height, int seed = 0)
{
    // The matrix takes the height before the width.
    VTRef<VTMatrix> image(new VTMatrix(height, width, CV_8UC1, 0, true));
    // The same size and seed give the same pixels. Values wrap at 256: x = 0, y = 29, seed 0 gives
    // 377 & 0xff = 121.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->GetMat().at<unsigned char>(y, x) = static_cast<unsigned char>((x * 7 + y * 13 + seed) & 0xff);
    return image;
}

// Records what the definition graph asks of an image's section graph.
class FakeSectionGraph : public SectionGraphLink {
public:
    void SetCompletedInput(const std::string& sectionId, bool complete) override
    {
        completedInputs.emplace_back(sectionId, complete);
    }
    void AddProcessingRegion(const std::string& sectionId, VTRegionObject* region) override
    {
        // Holds a reference of its own, so a recorded region stays alive as long as the record.
        processingRegions.emplace_back(sectionId, VTRef<VTRegionObject>(region));
    }
    void RemoveParameterTreeDataBySourceID(const std::string& sourceHashId) override
    {
        if (removedSources)
            removedSources->push_back(sourceHashId);
    }

    std::vector<std::pair<std::string, bool>> completedInputs;
    std::vector<std::pair<std::string, VTRef<VTRegionObject>>> processingRegions;
    std::vector<std::string>* removedSources = nullptr;  // outlives the graph
};

}  // namespace roitest
}  // namespace veltrosan
