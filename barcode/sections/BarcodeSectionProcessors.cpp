#include "sections/BarcodeSectionProcessors.h"

#include "sections/BarcodeLocalizationResultUnit.h"
#include "sections/BarcodeLocalizationSectionProcesser.h"

namespace veltrosan {
namespace kjq {

VTRef<VTSectionProcessorBase> CreateBarcodeLocalizationSectionProcessor(VT_TaskSettingBase* setting,
                                                                        VTParameterTree* tree,
                                                                        VTSectionProcessorBase* next,
                                                                        VTSectionProcessorBase::StopCallback stop)
{
    return MakeRef<BarcodeLocalizationSectionProcesser>(setting, tree, next, stop);
}

// The decode section's processor joins here once the section is built;
// until then a task's chain ends after localization.
VTRef<VTSectionProcessorBase> CreateBarcodeDecodeSectionProcessor(VT_TaskSettingBase*, VTParameterTree*,
                                                                  VTSectionProcessorBase*,
                                                                  VTSectionProcessorBase::StopCallback)
{
    return VTRef<VTSectionProcessorBase>();
}

VTRef<SectionResultUnitBase> CreateBarcodeSectionResultUnit(SectionType section, const std::string& hashId,
                                                            VTRef<VTMatrix> sourceImage)
{
    if (section == ST_BARCODE_LOCALIZATION)
        return MakeRef<BarcodeLocalizationResultUnit>(hashId, sourceImage);
    return VTRef<SectionResultUnitBase>();
}

}  // namespace kjq
}  // namespace veltrosan
