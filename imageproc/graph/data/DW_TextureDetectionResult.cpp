/*
 * Wraps texture detection as a unit: CreateData runs a DP_TextureDetectImage on the parent's
 * binarization process with a list of modes, and GetXSpacing reads the stripe spacing found.
 */
#include "falvex/DW_TextureDetectionResult.h"

namespace veltrosan {

DW_TextureDetectionResult::DW_TextureDetectionResult(const std::string& dataId, VTImageData* sourceImage,
                                                     std::vector<VTLX_TextureDetectionModeStruct>* modes)
    : DW_UnitTemplate(dataId, sourceImage), m_modes(modes)
{
}

int DW_TextureDetectionResult::GetXSpacing() const
{
    DP_TextureDetectImage* process = GetData(false);
    VTRef<DPTextureDetectResult> result = process ? process->GetEntityData(false) : nullptr;
    // 0 is the answer while there is no process or result, so it cannot be read as proof that
    // detection has run.
    return result ? result->stripeSpacing : 0;
}

void DW_TextureDetectionResult::StageReceiverCallback(CIntermediateResultReceiver* receiver,
                                                      const IntermediateResultExtraInfo* info)
{
    if (receiver)
        receiver->OnTextureDetectionResultUnitReceived(this, info);
}

void DW_TextureDetectionResult::CreateData()
{
    DP_BinarizeImage* parent = GetParentProcess();
    if (parent)
        AttachProcess(new DP_TextureDetectImage(parent, m_modes));
}

}  // namespace veltrosan
