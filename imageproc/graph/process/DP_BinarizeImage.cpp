#include "falvex/DP_BinarizeImage.h"

#include "falvex/DataProcessHashIds.h"
#include "falvex/VT_ImageProcess.h"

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
    const std::string hash = UpdateImageHashByBinarizationMode(parentHash, *m_mode);
    if (hash.empty())
        return;
    VTRef<VTMatrix> binary;
    int blockSize = 0;
    if (!VT_ImageProcess::BinarizeImgByMode(m_mode, enhanced, binary, m_maxThreads, 0, &blockSize, nullptr) || !binary)
        return;
    m_blockSize.store(blockSize);
    m_entity = binary;
    m_outputHashId = hash;
    InheritTransformMatFromSourceImage(parent.get());
}

}  // namespace veltrosan
