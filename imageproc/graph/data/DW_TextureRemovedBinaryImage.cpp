/*
 * Binarizes the texture-enhanced grayscale image, with a linked texture detection result and a
 * linked plain binary image as further inputs. PrepareRequiredData generates the parent and both
 * linked units where they are empty; CreateData then passes the linked processes on and drops the
 * links.
 */
#include "falvex/DW_TextureRemovedBinaryImage.h"

namespace veltrosan {

DW_TextureRemovedBinaryImage::DW_TextureRemovedBinaryImage(const std::string& dataId, VTImageData* sourceImage,
                                                           VTLX_BinarizationModeStruct* mode, int maxThreads)
    : DW_UnitTemplate(dataId, sourceImage), m_mode(mode), m_maxThreads(maxThreads)
{
}

// The links are copied too: a copy made before CreateData has its own way to both inputs, one made
// after it gets cleared links.
DW_TextureRemovedBinaryImage::DW_TextureRemovedBinaryImage(const DW_TextureRemovedBinaryImage& other)
    : DW_UnitTemplate(other), m_mode(other.m_mode), m_maxThreads(other.m_maxThreads), m_texture(other.m_texture),
      m_binary(other.m_binary)
{
}

void DW_TextureRemovedBinaryImage::StageReceiverCallback(CIntermediateResultReceiver* receiver,
                                                         const IntermediateResultExtraInfo* info)
{
    if (receiver)
        receiver->OnTextureRemovedBinaryImageUnitReceived(this, info);
}

void DW_TextureRemovedBinaryImage::PrepareRequiredData()
{
    if (m_parentData)
        m_parentData->GenerateDataIfEmpty();
    if (DW_TextureDetectionResult* texture = ReadLink(m_texture))
        texture->GenerateDataIfEmpty();
    if (DW_BinaryImage* binary = ReadLink(m_binary))
        binary->GenerateDataIfEmpty();
}

void DW_TextureRemovedBinaryImage::CreateData()
{
    DP_EnhanceTextureImage* parent = GetParentProcess();
    if (!parent)
        return;
    DP_BinarizeTextureImage* process = new DP_BinarizeTextureImage(parent, m_mode);
    process->SetTextureDetectImageData(LinkedProcess(m_texture));
    process->SetBinarizeImageData(LinkedProcess(m_binary));
    process->SetMaxThreads(m_maxThreads);
    // Both links are cleared only after their processes have been handed over; doing it earlier
    // would leave the new process without them.
    m_texture = nullptr;
    m_binary = nullptr;
    AttachProcess(process);
}

}  // namespace veltrosan
