/*
 * Wraps contour extraction as a unit: CreateData builds a DP_ProcessContour on the parent's
 * text-filtered image, and GetContours passes queries on to that process.
 */
#include "falvex/DW_Contours.h"

#include "ostrune/ErrorCode.h"

namespace veltrosan {

DW_Contours::DW_Contours(const std::string& dataId, VTImageData* sourceImage, ContourExtractModeStruct* mode)
    : DW_UnitTemplate(dataId, sourceImage), m_mode(mode)
{
}

int DW_Contours::GetContours(int* count, const basic_structures::CContour** contours,
                             const basic_structures::CVector4** hierarchy) const
{
    DP_ProcessContour* process = GetData(false);
    // A missing process is reported with the same code as a null argument, and in both cases the
    // outputs are left untouched.
    if (!count || !contours || !hierarchy || !process)
        return EC_NULL_POINTER;
    return process->GetElements(count, contours, hierarchy);
}

void DW_Contours::StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info)
{
    if (receiver)
        receiver->OnContoursUnitReceived(this, info);
}

void DW_Contours::CreateData()
{
    DP_TextFilteringImage* parent = GetParentProcess();
    if (parent)
        AttachProcess(new DP_ProcessContour(parent, m_mode));
}

}  // namespace veltrosan
