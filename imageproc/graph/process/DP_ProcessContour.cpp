/*
 * Has the contours of the filtered binary image extracted, then lends them out through
 * GetElements. The entity is the parent's own pair, not a copy, so contour work done here is seen
 * by whoever else holds that pair.
 */
#include "falvex/DP_ProcessContour.h"

#include "ostrune/ErrorCode.h"

namespace veltrosan {

DP_ProcessContour::DP_ProcessContour(DP_TextFilteringImage* parent, ContourExtractModeStruct* mode)
    : DP_Template<ContourImgAndTextFilter, DP_TextFilteringImage>(parent), m_mode(mode)
{
    m_processName = "DP_ProcessContour";
}

void DP_ProcessContour::CalcEntityData()
{
    VTRef<DP_TextFilteringImage> parent = GetParentData();
    if (!parent)
        return;
    InheritTransformMatFromSourceImage(parent.get());
    // Skip mode leaves the entity unset, though the transform is already inherited.
    if (m_mode && m_mode->mode == CEM_SKIP)
        return;
    VTRef<ContourImgAndTextFilter> pair = parent->GetEntityData(true);
    if (!pair)
        return;
    m_entity = pair;
    if (pair->contourImg)
        pair->contourImg->GetContourSet(true);
}

int DP_ProcessContour::GetElements(int* count, const basic_structures::CContour** contours,
                                   const basic_structures::CVector4** hierarchy)
{
    // Reads with false, so the contours must have been computed before this call; otherwise the
    // answer is a null pointer error.
    VTRef<ContourImgAndTextFilter> pair = GetEntityData(false);
    if (!pair || !pair->contourImg || !pair->contourImg->GetContourptsAndHierarchySet())
        return EC_NULL_POINTER;
    return pair->contourImg->GetContourptsAndHierarchySet()->OutputContours(count, contours, hierarchy);
}

}  // namespace veltrosan
