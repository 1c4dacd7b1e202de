/*
 * Wraps colour-to-gray conversion as a unit, with a DP_ColourConvertImage built on the parent's
 * process.
 */
#include "falvex/DW_GrayscaleImage.h"

#include "falvex/WrapperLogScope.h"

namespace veltrosan {

DW_GrayscaleImage::DW_GrayscaleImage(const std::string& dataId, VTImageData* sourceImage, VTLX_ColourConversionModeStruct* mode)
    : DW_UnitTemplate(dataId, sourceImage), m_mode(mode)
{
}

void DW_GrayscaleImage::StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info)
{
    if (receiver)
        receiver->OnGrayscaleImageUnitReceived(this, info);
}

void DW_GrayscaleImage::CreateData()
{
    auto* parent = GetParentProcess();
    if (!parent)
        return;
    // Opened after the parent check and alive to the end of the method, so it spans both building
    // and attaching.
    WrapperLogScope log("DW_GrayscaleImage_CreateData");
    AttachProcess(new DP_ColourConvertImage(parent, m_mode));
}

}  // namespace veltrosan
