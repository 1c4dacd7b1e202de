/*
 * Publishes the scaled-up image of one zone, computed by a processor that CreateData builds on the
 * parent stage's process and the node's scale-up mode.
 */
#include "sections/DW_ScaleUpBarcodeImage.h"

#include "falvex/WrapperLogScope.h"
#include "ostrune/IntermediateResultReceiver.h"

namespace veltrosan {
namespace kjq {

DW_ScaleUpBarcodeImage::DW_ScaleUpBarcodeImage(const std::string& dataId, VTImageData* sourceImage,
                                               VTLX_ScaleUpModeStruct* mode)
    : DW_UnitTemplate(dataId, sourceImage), m_mode(mode)
{
}

void DW_ScaleUpBarcodeImage::StageReceiverCallback(CIntermediateResultReceiver* receiver,
                                                   const IntermediateResultExtraInfo* info)
{
    if (receiver)
        receiver->OnScaledUpBarcodeImageUnitReceived(this, info);
}

void DW_ScaleUpBarcodeImage::CreateData()
{
    auto* parent = GetParentProcess();
    // Without a parent process nothing is attached, so callers of GetData must allow for null, as
    // the deblur loop does before asking for the record.
    if (!parent)
        return;
    WrapperLogScope log("DW_ScaleUpBarcodeImage_CreateData");
    AttachProcess(new DP_ScaleUpBarcodeImage(parent, m_mode));
}

}  // namespace kjq
}  // namespace veltrosan
