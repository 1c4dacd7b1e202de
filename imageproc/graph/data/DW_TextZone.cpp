/*
 * Wraps text zone detection as a unit: CreateData builds a DP_DetectTextZone on the parent's
 * binary image process, and the getters read the rows of its extractor.
 */
#include "falvex/DW_TextZone.h"

#include "ostrune/ErrorCode.h"

namespace veltrosan {

DW_TextZone::DW_TextZone(const std::string& dataId, VTImageData* sourceImage, VTLX_TextDetectionModeStruct* mode,
                         unsigned long long formatMask, int maxThreads)
    : DW_UnitTemplate(dataId, sourceImage), m_mode(mode), m_formatMask(formatMask), m_maxThreads(maxThreads)
{
}

namespace {

VTTextZoneExtractor* ExtractorOf(DP_DetectTextZone* process)
{
    // The VTRef is gone when this returns, so the bare pointer is valid only while something else,
    // such as the process, holds the extractor.
    return process ? process->GetEntityData(false).get() : nullptr;
}

}  // namespace

int DW_TextZone::GetCount() const
{
    VTTextZoneExtractor* extractor = ExtractorOf(GetData(false));
    return extractor ? static_cast<int>(extractor->Rows().size()) : 0;
}

int DW_TextZone::GetTextZone(int index, basic_structures::CQuadrilateral* quad) const
{
    if (!quad)
        return EC_NULL_POINTER;
    VTTextZoneExtractor* extractor = ExtractorOf(GetData(false));
    // No extractor counts as a bad index. With 2 rows, index 2 gives EC_INDEX_INVALID and leaves
    // the quad unchanged.
    if (!extractor || index < 0 || index >= static_cast<int>(extractor->Rows().size()))
        return EC_INDEX_INVALID;
    const VT_Quad& q = extractor->Rows()[static_cast<size_t>(index)].quad;
    // Corners keep the order of GetVertex, so points[0] is vertex 0.
    for (int k = 0; k < 4; ++k)
        quad->points[k] = q.GetVertex(k);
    return EC_OK;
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
