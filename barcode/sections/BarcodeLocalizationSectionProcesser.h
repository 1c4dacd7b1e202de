#pragma once

#include <string>

#include "falvex/SectionOutputStruct.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTSectionProcessorBase.h"

namespace veltrosan {
namespace kjq {

// Runs the localization section of a barcode task on one region: one branch
// per typed-zone node (a localization mode under a binarization), each zone
// handed to the decode section or, when the task stops here, to the task
// output. Between branches it asks whether the task has read enough; at the
// end it tidies the decoded results, publishes the section's unit and drops
// the section's data.
class VT_API BarcodeLocalizationSectionProcesser : public VTSectionProcessorBase {
public:
    using VTSectionProcessorBase::VTSectionProcessorBase;
    ~BarcodeLocalizationSectionProcesser() override = default;

    // 0; -10038 without a tree; -10000 when the source image has no phase
    // cache; -10026 on time-out (nothing is published then). result holds the
    // section's unit on every return.
    int ExecuteSection(VTRef<VTRegionObject> region, VTRef<SectionResultUnitBase>& result,
                       SectionOutputStruct* output, bool flag) override;

    // Merges linear results found twice and attaches add-ons to their hosts,
    // in the decoded list of output. binaryImage and transform (source image
    // to binaryImage) are needed only for the merging; the grey image the
    // binary one was made from tells a band over a code from paper there.
    void DealResult(VTRef<VTMatrix> binaryImage, VTRef<VTMatrix> transform, SectionOutputStruct* output,
                    VTRef<VTMatrix> greyImage = VTRef<VTMatrix>(), VTRef<VTMatrix> greyTransform = VTRef<VTMatrix>());
};

// The log name of a localization mode; "unkown" for the modes without one.
VT_API std::string GetLocationModeName(int mode);

}  // namespace kjq
}  // namespace veltrosan
