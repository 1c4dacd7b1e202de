/*
 * Publishes the deformation-resisted image of one zone. The parent stage is prepared only when the
 * zone brings no grey image of its own; CreateData then builds the processor from the parent
 * process, mode, zone and setting, and the callback passes the unit to the receiver.
 */
#include "sections/DW_DeformationResistedBarcodeImage.h"

#include "falvex/WrapperLogScope.h"
#include "ostrune/IntermediateResultReceiver.h"

namespace veltrosan {
namespace kjq {

DW_DeformationResistedBarcodeImage::DW_DeformationResistedBarcodeImage(const std::string& dataId,
                                                                       VTImageData* sourceImage,
                                                                       DeformationResistingModeStruct* mode,
                                                                       VTRef<LocalizedBarcodeObject> zone,
                                                                       KJQ_BarcodeReaderTaskSetting* setting)
    : DW_UnitTemplate(dataId, sourceImage), m_mode(mode), m_zone(zone), m_setting(setting)
{
}

void DW_DeformationResistedBarcodeImage::StageReceiverCallback(CIntermediateResultReceiver* receiver,
                                                               const IntermediateResultExtraInfo* info)
{
    if (receiver)
        receiver->OnDeformationResistedBarcodeImageUnitReceived(this, info);
}

void DW_DeformationResistedBarcodeImage::PrepareRequiredData()
{
    // Skipping the base call leaves the parent's data unrequested. That happens for a zone that
    // holds a grey image from before scaling, and also for a null zone.
    if (m_zone && !m_zone->GetGrayImageBeforeScale())
        DW_UnitTemplate::PrepareRequiredData();
}

void DW_DeformationResistedBarcodeImage::CreateData()
{
    WrapperLogScope log("DW_DeformationResistedBarcodeImage_CreateData");
    // There is no early return for a missing parent process: whatever GetParentProcess gives is
    // passed on, and a processor is attached on each call.
    AttachProcess(new DP_DeformationResistedBarcodeImage(GetParentProcess(), m_mode, m_zone, m_setting));
}

}  // namespace kjq
}  // namespace veltrosan
