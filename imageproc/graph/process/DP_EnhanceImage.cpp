/*
 * Applies one grayscale enhancement mode to the transformed gray image and gives the result a hash
 * derived from the parent's hash and the mode. A missing input ends the run early, with neither
 * image nor hash stored.
 */
#include "falvex/DP_EnhanceImage.h"

#include "falvex/DataProcessHashIds.h"
#include "falvex/VT_ImageProcess.h"

namespace veltrosan {

DP_EnhanceImage::DP_EnhanceImage(DP_GrayTransformImage* parent, VTLX_GrayscaleEnhancementModeStruct* mode)
    : DP_Template<VTMatrix, DP_GrayTransformImage>(parent), m_mode(mode)
{
    m_processName = "DP_EnhanceImage";
}

void DP_EnhanceImage::CalcEntityData()
{
    if (m_hashId.empty() || !m_mode || m_mode->GetHashValueText().empty())
        return;
    VTRef<DP_GrayTransformImage> parent = GetParentData();
    VTRef<VTMatrix> gray = parent ? parent->GetEntityData(true) : nullptr;
    const std::string parentHash = parent ? parent->GetOutputHashId() : std::string();
    if (!gray || parentHash.empty())
        return;
    const std::string hash = UpdateImageHashByGrayscaleEnhancementMode(parentHash, *m_mode);
    if (hash.empty())
        return;
    VTRef<VTMatrix> enhanced;
    if (!VT_ImageProcess::PreprocessGrayImgByMode(m_mode, gray, enhanced) || !enhanced)
        return;
    // Image and hash are set together, after the enhancement has succeeded, so a failed run leaves
    // no hash without an image.
    m_entity = enhanced;
    m_outputHashId = hash;
    InheritTransformMatFromSourceImage(parent.get());
}

}  // namespace veltrosan
