/*
 * Wraps the grayscale image after texture removal as a unit. Three inputs meet here: the parent's
 * texture detection, an enhanced grayscale unit and a transformed grayscale unit.
 * PrepareRequiredData generates whichever are empty, and CreateData wires their processes into a
 * DP_EnhanceTextureImage.
 */
#include "falvex/DW_TextureRemovedGrayscaleImage.h"

namespace veltrosan {

DW_TextureRemovedGrayscaleImage::DW_TextureRemovedGrayscaleImage(const std::string& dataId, VTImageData* sourceImage,
                                                                 VTLX_GrayscaleEnhancementModeStruct* mode)
    : DW_UnitTemplate(dataId, sourceImage), m_mode(mode)
{
}

DW_TextureRemovedGrayscaleImage::DW_TextureRemovedGrayscaleImage(const DW_TextureRemovedGrayscaleImage& other)
    : DW_UnitTemplate(other), m_mode(other.m_mode), m_enhanced(other.m_enhanced), m_transformed(other.m_transformed)
{
}

void DW_TextureRemovedGrayscaleImage::StageReceiverCallback(CIntermediateResultReceiver* receiver,
                                                            const IntermediateResultExtraInfo* info)
{
    if (receiver)
        receiver->OnTextureRemovedGrayscaleImageUnitReceived(this, info);
}

void DW_TextureRemovedGrayscaleImage::PrepareRequiredData()
{
    // Parent and links are tested one by one, so a missing input does not keep the others from
    // being generated.
    if (m_parentData)
        m_parentData->GenerateDataIfEmpty();
    if (auto* enhanced = ReadLink(m_enhanced))
        enhanced->GenerateDataIfEmpty();
    if (auto* transformed = ReadLink(m_transformed))
        transformed->GenerateDataIfEmpty();
}

void DW_TextureRemovedGrayscaleImage::CreateData()
{
    DP_TextureDetectImage* parent = GetParentProcess();
    if (!parent)
        return;
    DP_EnhanceTextureImage* process = new DP_EnhanceTextureImage(parent, m_mode);
    process->SetEnhanceImageData(LinkedProcess(m_enhanced));
    process->SetGrayTransformImageData(LinkedProcess(m_transformed));
    // The links have served their purpose once both setters have run. A return for lack of a
    // parent process happens earlier and keeps them.
    m_enhanced = nullptr;
    m_transformed = nullptr;
    AttachProcess(process);
}

}  // namespace veltrosan
