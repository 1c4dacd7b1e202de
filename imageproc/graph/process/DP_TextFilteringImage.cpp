#include "falvex/DP_TextFilteringImage.h"

namespace veltrosan {

DP_TextFilteringImage::DP_TextFilteringImage(DP_DetectTextZone* parent, bool eraseText, bool useBrother)
    : DP_Template<ContourImgAndTextFilter, DP_DetectTextZone>(parent), m_eraseText(eraseText),
      m_useBrother(useBrother)
{
    m_processName = "DP_TextFilteringImage";
}

void DP_TextFilteringImage::SetBrotherData(DP_TextFilteringImage* brother)
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    m_brother = brother;
}

VTRef<DP_TextFilteringImage> DP_TextFilteringImage::GetBrotherData()
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    return m_brother;
}

void DP_TextFilteringImage::DeletePreData()
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    m_parent.reset();
    m_brother.reset();
}

VTMatrix* DP_TextFilteringImage::OutputImageData() const
{
    if (!m_entity || !m_entity->contourImg)
        return nullptr;
    return m_entity->contourImg->GetBinImg();
}

void DP_TextFilteringImage::CalcEntityData()
{
    VTRef<DP_DetectTextZone> parent = GetParentData();
    VTRef<VTContourImg> contourImg = parent ? parent->GetEntityData(true) : nullptr;
    if (!contourImg || IsNeedExiting())
        return;
    InheritTransformMatFromSourceImage(parent.get());
    if (m_useBrother) {
        // Only read: the brother is never computed from here.
        VTRef<DP_TextFilteringImage> brother = GetBrotherData();
        VTRef<ContourImgAndTextFilter> shared = brother ? brother->GetEntityData(false) : nullptr;
        if (shared) {
            m_entity = shared;
            return;
        }
    }
    // Erasing text needs the rows of the text-zone extraction and the text
    // filter; until they exist the text stays and the contour image goes on.
    m_entity = VTRef<ContourImgAndTextFilter>(new ContourImgAndTextFilter());
    m_entity->contourImg = contourImg;
}

}  // namespace veltrosan
