#pragma once

#include <string>

#include "falvex/SectionResultUnitBase.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTSectionProcessorBase.h"

namespace veltrosan {
namespace kjq {

// The barcode task's two section processors and their result units, by
// section, so the task entity need not know their classes. None of the
// pointers is owned. A null processor means the task has no such section
// yet and its chain ends before it.
VTRef<VTSectionProcessorBase> CreateBarcodeLocalizationSectionProcessor(VT_TaskSettingBase* setting,
                                                                        VTParameterTree* tree,
                                                                        VTSectionProcessorBase* next,
                                                                        VTSectionProcessorBase::StopCallback stop);
VTRef<VTSectionProcessorBase> CreateBarcodeDecodeSectionProcessor(VT_TaskSettingBase* setting, VTParameterTree* tree,
                                                                  VTSectionProcessorBase* next,
                                                                  VTSectionProcessorBase::StopCallback stop);
// The unit a task run reports for the section, keyed by hashId.
VTRef<SectionResultUnitBase> CreateBarcodeSectionResultUnit(SectionType section, const std::string& hashId,
                                                            VTRef<VTMatrix> sourceImage);

}  // namespace kjq
}  // namespace veltrosan
