/*
 * Wraps grayscale enhancement as a unit, with a DP_EnhanceImage built on the parent's process and
 * the given mode.
 */
#include "falvex/DW_EnhancedGrayscaleImage.h"


namespace veltrosan {

DW_EnhancedGrayscaleImage::DW_EnhancedGrayscaleImage(const std::string& dataId, VTImageData* sourceImage, VTLX_GrayscaleEnhancementModeStruct* mode)
    : DW_UnitTemplate(dataId, sourceImage), m_mode(mode)
{
}

void DW_EnhancedGrayscaleImage::StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info)
{
    if (receiver)
        receiver->OnEnhancedGrayscaleImageUnitReceived(this, info);
}

void DW_EnhancedGrayscaleImage::CreateData()
{
    auto* parent = GetParentProcess();
    // Without a parent process nothing is attached, so the unit gains no data from this call.
    if (!parent)
        return;
    AttachProcess(new DP_EnhanceImage(parent, m_mode));
}

}  // namespace veltrosan
