#pragma once

#include <vector>

#include "falvex/SourceImagePhaseCache.h"
#include "falvex/VTSectionProcessorBase.h"
#include "sections/KJQDecodeResultAndTransformMat.h"
#include "strigon/DecodedBarcodesUnit.h"
#include "sections/LocalizedBarcodeObject.h"

namespace veltrosan {
namespace kjq {

// The processor of a barcode task's decode section: decodes each localized
// barcode handed to it through the deblur-mode nodes of the decode tree,
// keeps the best result and lists it in the section output under
// ST_BARCODE_DECODING, the image's region registry and the zone.
class VT_API BarcodeDecodeSectionProcesser : public VTSectionProcessorBase {
public:
    using VTSectionProcessorBase::VTSectionProcessorBase;

    // Runs the decode section on one localized barcode; result receives the
    // zone's unit even when nothing decodes. flag releases the zone's
    // cached data at the end.
    int ExecuteSection(VTRef<VTRegionObject> region, VTRef<SectionResultUnitBase>& result,
                       SectionOutputStruct* output, bool flag) override;
    // Drops the per-region cache data of one run.
    virtual void CleanExeCacheData(VTRef<VTRegionObject> region, std::vector<VTRef<VTRegionObject>>& elements);
    // True when the task has read what it expects and may stop.
    virtual bool CheckSuccessCodeSuitableBarocdeMatch(SectionOutputStruct* output);
    // False when quad duplicates a decoded barcode region of the image.
    virtual bool IsCodeAreaPostionValidAccordingToSucessDecodeResult(VTRef<SourceImagePhaseCache> cache,
                                                                     VT_Quad* quad);

    // Whether the centre of quad lies strictly inside the decoded region.
    static bool IsDuplicatedBarcodeRegion(VTRegionObject* decoded, const VT_Quad* quad);
    // The deblur-mode nodes on zone; best receives the chosen candidate.
    // 0, or EC_TIMEOUT when the image timed out.
    int DecodeCodeArea(VTRef<LocalizedBarcodeObject> zone, VTRef<KJQDecodeResultAndTransformMat>& best, bool flag);
    // The best of the candidates (null for none); the list is reordered,
    // pruned and its first entry may be joined with its add-on.
    static VTRef<KJQDecodeResultAndTransformMat> ChooseBestResult(
        std::vector<VTRef<KJQDecodeResultAndTransformMat>>& candidates, BarcodeFormatContainer& container);

private:
    void publish(intermediate_results::CDecodedBarcodesUnit* unit);
};

// The sort order of ChooseBestResult: confidence plus duplicate count,
// higher first.
VT_API bool DecodeResultConfidenceCompare(const VTRef<KJQDecodeResultAndTransformMat>& a,
                                          const VTRef<KJQDecodeResultAndTransformMat>& b);

}  // namespace kjq
}  // namespace veltrosan
