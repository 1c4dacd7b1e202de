/*
 * Wraps the binary image after text filtering as a unit. CreateData builds a DP_TextFilteringImage
 * on the parent's text zone process and, where one is linked, gives it the process of a brother
 * unit.
 */
#include "falvex/DW_TextRemovedBinaryImage.h"

namespace veltrosan {

DW_TextRemovedBinaryImage::DW_TextRemovedBinaryImage(const std::string& dataId, VTImageData* sourceImage,
                                                     bool eraseTextZone, bool hasBrother)
    : DW_UnitTemplate(dataId, sourceImage), m_eraseTextZone(eraseTextZone), m_hasBrother(hasBrother)
{
}

DW_TextRemovedBinaryImage::DW_TextRemovedBinaryImage(const DW_TextRemovedBinaryImage& other)
    : DW_UnitTemplate(other), m_eraseTextZone(other.m_eraseTextZone), m_hasBrother(other.m_hasBrother),
      m_brother(other.m_brother)
{
}

void DW_TextRemovedBinaryImage::StageReceiverCallback(CIntermediateResultReceiver* receiver,
                                                      const IntermediateResultExtraInfo* info)
{
    if (receiver)
        receiver->OnTextRemovedBinaryImageUnitReceived(this, info);
}

void DW_TextRemovedBinaryImage::CreateData()
{
    DP_DetectTextZone* parent = GetParentProcess();
    if (!parent)
        return;
    DP_TextFilteringImage* process = new DP_TextFilteringImage(parent, m_eraseTextZone, m_hasBrother);
    // Both the flag and the link are needed. The main constructor takes no brother, so the link
    // has to be set later; if it is missing, the process is attached without brother data.
    if (m_hasBrother && m_brother) {
        process->SetBrotherData(LinkedProcess(m_brother));
        m_brother = nullptr;
    }
    AttachProcess(process);
}

}  // namespace veltrosan
