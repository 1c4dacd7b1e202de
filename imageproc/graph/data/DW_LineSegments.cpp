/*
 * Extracts line segments from the parent's contours, with a linked transformed grayscale unit as
 * second input. PrepareRequiredData asks both for their data, CreateData then builds the process
 * and clears the link, and the accessors read the finished lines through Lines.
 */
#include "falvex/DW_LineSegments.h"

namespace veltrosan {

DW_LineSegments::DW_LineSegments(const std::string& dataId, VTImageData* sourceImage,
                                 VTLX_LineExtractionModeStruct* mode, int maxThreads)
    : DW_UnitTemplate(dataId, sourceImage), m_mode(mode), m_maxThreads(maxThreads)
{
}

DW_LineSegments::DW_LineSegments(const DW_LineSegments& other)
    : DW_UnitTemplate(other), m_mode(other.m_mode), m_maxThreads(other.m_maxThreads),
      m_transformed(other.m_transformed)
{
}

// Follows process, contour image and line set in turn; a gap at any step gives null, which
// GetCount turns into 0 and GetLineSegment into nullptr.
VTVector<VT_ContourLine>* DW_LineSegments::Lines() const
{
    DP_ProcessLineSet* process = GetData(false);
    VTRef<VTContourImg> contourImg = process ? process->GetEntityData(false) : nullptr;
    VTRef<VTImgLineSet> lineSet = contourImg ? contourImg->GetImgLineSet() : nullptr;
    // The contour image outlives this call: the process holds it.
    return lineSet ? lineSet->GetLineSet().get() : nullptr;
}

int DW_LineSegments::GetCount() const
{
    VTVector<VT_ContourLine>* lines = Lines();
    return lines ? static_cast<int>(lines->values().size()) : 0;
}

const basic_structures::CLineSegment* DW_LineSegments::GetLineSegment(int index) const
{
    VTVector<VT_ContourLine>* lines = Lines();
    // The range is checked before the cast to size_t, which would turn -1 into a huge index. With
    // 5 lines, 0 to 4 are accepted and 5 gives nullptr.
    if (!lines || index < 0 || index >= static_cast<int>(lines->values().size()))
        return nullptr;
    return &lines->values()[static_cast<size_t>(index)];
}

void DW_LineSegments::StageReceiverCallback(CIntermediateResultReceiver* receiver,
                                            const IntermediateResultExtraInfo* info)
{
    if (receiver)
        receiver->OnLineSegmentsUnitReceived(this, info);
}

void DW_LineSegments::PrepareRequiredData()
{
    if (m_parentData)
        m_parentData->GenerateDataIfEmpty();
    if (auto* transformed = ReadLink(m_transformed))
        transformed->GetData(true);
}

void DW_LineSegments::CreateData()
{
    DP_ProcessContour* parent = GetParentProcess();
    if (!parent)
        return;
    DP_ProcessLineSet* process = new DP_ProcessLineSet(parent, m_mode);
    process->SetGrayTransformImageData(LinkedProcess(m_transformed));
    process->SetMaxThreads(m_maxThreads);
    // Cleared after LinkedProcess has read it. The early return above leaves the link in place for
    // a later attempt.
    m_transformed = nullptr;
    AttachProcess(process);
}

}  // namespace veltrosan
