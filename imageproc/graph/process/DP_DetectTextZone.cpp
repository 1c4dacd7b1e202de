#include "falvex/DP_DetectTextZone.h"

namespace veltrosan {

DP_DetectTextZone::DP_DetectTextZone(DP_BinarizeTextureImage* parent, VTLX_TextDetectionModeStruct* mode,
                                     unsigned long long extractorValue)
    : DP_Template<VTContourImg, DP_BinarizeTextureImage>(parent), m_mode(mode), m_extractorValue(extractorValue)
{
    m_processName = "DP_DetectTextZone";
}

void DP_DetectTextZone::CalcEntityData()
{
    VTRef<DP_BinarizeTextureImage> parent = GetParentData();
    VTRef<VTMatrix> binary = parent ? parent->GetEntityData(true) : nullptr;
    if (!binary || IsNeedExiting())
        return;
    m_entity = VTRef<VTContourImg>(new VTContourImg(binary));
    m_entity->SetBinBlockSize(parent->GetBinBlockSize());
    m_entity->SetMaxThreadCount(m_maxThreads);
    // Marking text contours and grouping them into rows by the mode is the
    // text-zone extraction's work; without it the contour image goes on
    // untouched and the stage reports no rows.
    InheritTransformMatFromSourceImage(parent.get());
}

}  // namespace veltrosan
