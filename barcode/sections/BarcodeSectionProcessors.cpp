#include "sections/BarcodeSectionProcessors.h"

#include "sections/BarcodeDecodeResultUnit.h"
#include "sections/BarcodeDecodeSectionProcesser.h"

namespace veltrosan {
namespace kjq {

// The section processors join here as their sections are built; until then
// a task's chain ends before them.
VTRef<VTSectionProcessorBase> CreateBarcodeLocalizationSectionProcessor(VT_TaskSettingBase*, VTParameterTree*,
                                                                        VTSectionProcessorBase*,
                                                                        VTSectionProcessorBase::StopCallback)
{
    return VTRef<VTSectionProcessorBase>();
}

VTRef<VTSectionProcessorBase> CreateBarcodeDecodeSectionProcessor(VT_TaskSettingBase* setting, VTParameterTree* tree,
                                                                  VTSectionProcessorBase* next,
                                                                  VTSectionProcessorBase::StopCallback stop)
{
    return VTRef<VTSectionProcessorBase>(new BarcodeDecodeSectionProcesser(setting, tree, next, stop));
}

VTRef<SectionResultUnitBase> CreateBarcodeSectionResultUnit(SectionType section, const std::string& hashId,
                                                            VTRef<VTMatrix> sourceImage)
{
    if (section == ST_BARCODE_DECODING)
        return VTRef<SectionResultUnitBase>(new BarcodeDecodeResultUnit(hashId, sourceImage));
    return VTRef<SectionResultUnitBase>();
}

}  // namespace kjq
}  // namespace veltrosan
