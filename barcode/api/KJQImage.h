#pragma once

#include <string>
#include <vector>

#include "falvex/SectionOutputStruct.h"
#include "falvex/VTIntermediateResult.h"
#include "falvex/VT_CommonTaskObject.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// The barcode task's algorithm entity: builds the localisation and decoding
// trees from the task setting once, then runs the section processors over
// them per task unit (one target region of one image), filters and
// deduplicates the decoded barcodes and hands them to the task output.
// Runs of one entity may overlap on several threads: each keeps its state in
// its own section output.
class VT_API KJQImage : public VT_CommonTaskObject {
public:
    KJQImage();
    ~KJQImage() override;

    int ExecuteTask(VTTaskOutput* taskOutput, VTSemaphore* semaphore) override;
    // Region predetection, barcode localization, barcode decoding.
    std::vector<SectionType> GetTaskAllSections() override;
    VTRef<VTParameterTree> CreateLocalizedBarcodeSectionTree(VT_TaskSettingBase* setting,
                                                             const std::string& targetDefName,
                                                             const std::string& taskName) override;
    VTRef<VTParameterTree> CreateDecodeBarcodeSectionTree(VT_TaskSettingBase* setting, const std::string& targetDefName,
                                                          const std::string& taskName) override;

    // Removes decoded barcodes found twice at one place, keeping the better
    // (judged by the task setting's confidence thresholds).
    void DealResult(SectionOutputStruct* output) const;
    // Whether two locations cover one code (the smaller inside the bigger).
    static bool IsResultsDuplicatedLoction(const VTPoint_<int>* first, const VTPoint_<int>* second);
    // Every decoded barcode of the run to the task output, one signal each.
    static void GenerateResul(SectionOutputStruct* output);

private:
    static void Init();
    // Hands the run's section results to the receivers that want task
    // results; one result object serves them all.
    void publishTaskResults(VTRegionObject* input, SectionOutputStruct& output);
    VTRef<VTIntermediateResult> buildTaskResult(VTRegionObject* input, SectionOutputStruct& output);
};

// Drops the decoded barcodes the task setting does not accept and tells
// whether the run found what it expects; the section processors call it
// between their stages and stop when it answers true.
VT_API bool CheckSuccessCodeSuitableBarocdeMatch(SectionOutputStruct* output, VT_TaskSettingBase* setting);

}  // namespace kjq
}  // namespace veltrosan
