#pragma once

#include <vector>

#include "falvex/SourceImagePhaseCache.h"
#include "falvex/VTSectionProcessorBase.h"

namespace veltrosan {
namespace kjq {

// The processor of a barcode task's decode section: decodes each localized
// barcode handed to it and lists every decoded element in the section
// output under ST_BARCODE_DECODING.
class VT_API BarcodeDecodeSectionProcesser : public VTSectionProcessorBase {
public:
    using VTSectionProcessorBase::VTSectionProcessorBase;

    // Runs the decode section on one localized barcode; a decode sets the
    // element's decode result.
    int ExecuteSection(VTRef<VTRegionObject> region, VTRef<SectionResultUnitBase>& result,
                       SectionOutputStruct* output, bool flag) override = 0;
    // Drops the per-region cache data of one run.
    virtual void CleanExeCacheData(VTRef<VTRegionObject> region, std::vector<VTRef<VTRegionObject>>& elements) = 0;
    // True when the task has read what it expects and may stop.
    virtual bool CheckSuccessCodeSuitableBarocdeMatch(SectionOutputStruct* output) = 0;
    // False when quad duplicates a decoded barcode region of the image.
    virtual bool IsCodeAreaPostionValidAccordingToSucessDecodeResult(VTRef<SourceImagePhaseCache> cache,
                                                                     VT_Quad* quad) = 0;
};

}  // namespace kjq
}  // namespace veltrosan
