#include "sections/BarcodeSectionProcessors.h"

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

VTRef<VTSectionProcessorBase> CreateBarcodeDecodeSectionProcessor(VT_TaskSettingBase*, VTParameterTree*,
                                                                  VTSectionProcessorBase*,
                                                                  VTSectionProcessorBase::StopCallback)
{
    return VTRef<VTSectionProcessorBase>();
}

VTRef<SectionResultUnitBase> CreateBarcodeSectionResultUnit(SectionType, const std::string&, VTRef<VTMatrix>)
{
    return VTRef<SectionResultUnitBase>();
}

}  // namespace kjq
}  // namespace veltrosan
