#include "falvex/DW_TextZone.h"

#include "ostrune/ErrorCode.h"

namespace veltrosan {

DW_TextZone::DW_TextZone(const std::string& dataId, VTImageData* sourceImage, VTLX_TextDetectionModeStruct* mode,
                         unsigned long long formatMask, int maxThreads)
    : DW_UnitTemplate(dataId, sourceImage), m_mode(mode), m_formatMask(formatMask), m_maxThreads(maxThreads)
{
}

// Text rows come from the text-zone extraction; the stage has none without it.
int DW_TextZone::GetCount() const
{
    return 0;
}

int DW_TextZone::GetTextZone(int, basic_structures::CQuadrilateral* quad) const
{
    return quad ? EC_INDEX_INVALID : EC_NULL_POINTER;
}

void DW_TextZone::StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info)
{
    if (receiver)
        receiver->OnTextZonesUnitReceived(this, info);
}

void DW_TextZone::CreateData()
{
    DP_BinarizeTextureImage* parent = GetParentProcess();
    if (!parent)
        return;
    DP_DetectTextZone* process = new DP_DetectTextZone(parent, m_mode, m_formatMask);
    process->SetMaxThreads(m_maxThreads);
    AttachProcess(process);
}

}  // namespace veltrosan
