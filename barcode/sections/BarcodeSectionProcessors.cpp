/*
 * Makes the concrete localization and decode objects and returns them as references to their base
 * classes. A processor receives its successor on construction, so a chain is built from the end:
 * the decode processor first, then the localization processor with it as next.
 */
#include "sections/BarcodeSectionProcessors.h"

#include "sections/BarcodeDecodeResultUnit.h"
#include "sections/BarcodeDecodeSectionProcesser.h"
#include "sections/BarcodeLocalizationResultUnit.h"
#include "sections/BarcodeLocalizationSectionProcesser.h"

namespace veltrosan {
namespace kjq {

VTRef<VTSectionProcessorBase> CreateBarcodeLocalizationSectionProcessor(VT_TaskSettingBase* setting,
                                                                        VTParameterTree* tree,
                                                                        VTSectionProcessorBase* next,
                                                                        VTSectionProcessorBase::StopCallback stop)
{
    // setting, tree and next remain the caller's, so they have to outlive the processor.
    return MakeRef<BarcodeLocalizationSectionProcesser>(setting, tree, next, stop);
}

VTRef<VTSectionProcessorBase> CreateBarcodeDecodeSectionProcessor(VT_TaskSettingBase* setting, VTParameterTree* tree,
                                                                  VTSectionProcessorBase* next,
                                                                  VTSectionProcessorBase::StopCallback stop)
{
    return MakeRef<BarcodeDecodeSectionProcesser>(setting, tree, next, stop);
}

VTRef<SectionResultUnitBase> CreateBarcodeSectionResultUnit(SectionType section, const std::string& hashId,
                                                            VTRef<VTMatrix> sourceImage)
{
    // The section alone picks the class; hashId and sourceImage are passed on alike to either
    // unit.
    if (section == ST_BARCODE_LOCALIZATION)
        return MakeRef<BarcodeLocalizationResultUnit>(hashId, sourceImage);
    if (section == ST_BARCODE_DECODING)
        return MakeRef<BarcodeDecodeResultUnit>(hashId, sourceImage);
    // Any other section gives a null reference, which the caller has to test for before use.
    return VTRef<SectionResultUnitBase>();
}

}  // namespace kjq
}  // namespace veltrosan
