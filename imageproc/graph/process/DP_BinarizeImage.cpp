/*
 * Binarizes the parent's enhanced image by the given mode and keeps the picture with its hash and
 * block size. If an input is missing the entity stays empty, which tells later processes that
 * there is no result.
 */
#include "falvex/DP_BinarizeImage.h"

#include "ModeBinarization.h"

namespace veltrosan {

DP_BinarizeImage::DP_BinarizeImage(DP_EnhanceImage* parent, VTLX_BinarizationModeStruct* mode)
    : DP_Template<VTMatrix, DP_EnhanceImage>(parent), m_mode(mode)
{
    m_processName = "DP_BinarizeImage";
}

void DP_BinarizeImage::CalcEntityData()
{
    if (m_hashId.empty() || !m_mode || m_mode->GetHashValueText().empty())
        return;
    VTRef<DP_EnhanceImage> parent = GetParentData();
    VTRef<VTMatrix> enhanced = parent ? parent->GetEntityData(true) : nullptr;
    const std::string parentHash = parent ? parent->GetOutputHashId() : std::string();
    if (!enhanced || parentHash.empty())
        return;
    const ModeBinarization binarized = BinarizeByMode(*m_mode, enhanced, parentHash, m_maxThreads, *this);
    if (!binarized.binary)
        return;
    // Stored only after success, so a failed binarization leaves the earlier value.
    m_blockSize.store(binarized.blockSize);
    m_entity = binarized.binary;
    m_outputHashId = binarized.hashId;
    InheritTransformMatFromSourceImage(parent.get());
}

}  // namespace veltrosan
