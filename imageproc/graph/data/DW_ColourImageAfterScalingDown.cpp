/*
 * Wraps the scaled-down colour image as a unit. CreateData hands the parent's colour process and
 * the threshold to a DP_ScalingDownImage, and GetScaleLv later reads the factor from that process.
 */
#include "falvex/DW_ColourImageAfterScalingDown.h"

#include <chrono>

#include "ostrune/VTLog.h"

namespace veltrosan {

DW_ColourImageAfterScalingDown::DW_ColourImageAfterScalingDown(const std::string& dataId, VTImageData* sourceImage,
                                                               int scaleDownThreshold)
    : DW_UnitTemplate(dataId, sourceImage), m_scaleDownThreshold(scaleDownThreshold)
{
}

int DW_ColourImageAfterScalingDown::GetScaleLv() const
{
    const DP_ScalingDownImage* process = GetData(false);
    // -1 stands for "no process", so callers must test for it before they calculate with the
    // factor.
    return process ? process->GetScaleFactor() : -1;
}

void DW_ColourImageAfterScalingDown::StageReceiverCallback(CIntermediateResultReceiver* receiver,
                                                           const IntermediateResultExtraInfo* info)
{
    if (receiver)
        receiver->OnScaledDownColourImageUnitReceived(this, info);
}

void DW_ColourImageAfterScalingDown::CreateData()
{
    DP_ColourImage* parent = GetParentProcess();
    // Leaving before the start entry is written keeps the log paired: a call without a parent
    // process writes neither a start nor an end.
    if (!parent)
        return;
    VTLog::m_instance.WriteFuncStartLog(1, "DW_ColourImageAfterScalingDown_CreateData");
    const auto start = std::chrono::steady_clock::now();
    AttachProcess(new DP_ScalingDownImage(parent, m_scaleDownThreshold));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    VTLog::m_instance.WriteFuncEndLog(1, "DW_ColourImageAfterScalingDown_CreateData", static_cast<int>(ms.count()));
}

}  // namespace veltrosan
