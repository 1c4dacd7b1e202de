/*
 * Wraps grayscale transformation as a unit, with a DP_GrayTransformImage built on the parent's
 * process and the given mode.
 */
#include "falvex/DW_TransformedGrayscaleImage.h"

#include "falvex/WrapperLogScope.h"

namespace veltrosan {

DW_TransformedGrayscaleImage::DW_TransformedGrayscaleImage(const std::string& dataId, VTImageData* sourceImage, VTLX_GrayscaleTransformationModeStruct* mode)
    : DW_UnitTemplate(dataId, sourceImage), m_mode(mode)
{
}

void DW_TransformedGrayscaleImage::StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info)
{
    if (receiver)
        receiver->OnTransformedGrayscaleImageUnitReceived(this, info);
}

void DW_TransformedGrayscaleImage::CreateData()
{
    auto* parent = GetParentProcess();
    // Returning here also skips the log scope, so an entry for this method means that a parent
    // process was found.
    if (!parent)
        return;
    WrapperLogScope log("DW_TransformedGrayscaleImage_CreateData");
    AttachProcess(new DP_GrayTransformImage(parent, m_mode));
}

}  // namespace veltrosan
