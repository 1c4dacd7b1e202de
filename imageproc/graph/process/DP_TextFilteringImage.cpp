/*
 * Pairs a contour image with an optional text filter for the later contour and line stages.
 * CalcEntityData shares the finished pair of a brother process, runs the text filter on the
 * parent's contour image, or passes that contour image through unchanged. OutputImageData then
 * gives the text-removed image where there is one and the binary image otherwise.
 * EraseTextZoneOnBinImage uses none of this state and clears marked text quadrilaterals on a copy
 * of the image it is given.
 */
#include "falvex/DP_TextFilteringImage.h"

#include <algorithm>

#include "falvex/VTTransform.h"
#include "falvex/VT_ImageProcess.h"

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

// The pointer is borrowed from the entity, so it must not outlive the objects the entity holds.
VTMatrix* DP_TextFilteringImage::OutputImageData() const
{
    if (!m_entity)
        return nullptr;
    if (m_entity->textFilter && m_entity->textFilter->GetTextRemovedImage())
        return m_entity->textFilter->GetTextRemovedImage().get();
    return m_entity->contourImg ? m_entity->contourImg->GetBinImg() : nullptr;
}

void DP_TextFilteringImage::CalcEntityData()
{
    VTRef<DP_DetectTextZone> parent = GetParentData();
    VTRef<VTTextZoneExtractor> extractor = parent ? parent->GetEntityData(true) : nullptr;
    if (!extractor)
        return;
    VTRef<VTContourImg> contourImg = extractor->ContourImage();
    if (!contourImg || IsNeedExiting())
        return;
    // The transform has to be inherited first, since a rotation found by the text filter is added
    // on top of it further down.
    InheritTransformMatFromSourceImage(parent.get());
    if (m_useBrother) {
        // Only read: the brother is never computed from here.
        VTRef<DP_TextFilteringImage> brother = GetBrotherData();
        VTRef<ContourImgAndTextFilter> shared = brother ? brother->GetEntityData(false) : nullptr;
        if (shared) {
            m_entity = shared;
            return;
        }
        // Without a finished brother result, the contour image goes on with no text filter, so
        // nothing is erased from it here.
        m_entity = VTRef<ContourImgAndTextFilter>(new ContourImgAndTextFilter());
        m_entity->contourImg = contourImg;
        return;
    }
    VTRef<ContourImgAndTextFilter> pair(new ContourImgAndTextFilter());
    if (m_eraseText && parent->GetTextDetectionMode() != TTDM_SKIP) {
        pair->textFilter = VTRef<kjq::KJQTextFilter>(new kjq::KJQTextFilter(contourImg));
        VTRef<VTMatrix> rotation;
        pair->contourImg = pair->textFilter->ExecuteTextFilter(1, rotation);
        if (rotation && !rotation->empty())
            VTTransform::AddRotateMatToOperateMat(GetTransformMatFromSourceImage().get(), rotation.get());
    } else {
        pair->contourImg = contourImg;
    }
    m_entity = pair;
}

// Returns true only if at least one quadrilateral was handled; the caller's reference then points
// to a new image and the old pixels are unchanged. On false the reference is as it was, and no
// copy has been made.
bool DP_TextFilteringImage::EraseTextZoneOnBinImage(VTRef<VTMatrix>& binary, VTRef<ContourptsAndHierarchySet>& set)
{
    if (!binary || binary->empty() || !set)
        return false;
    const int width = binary->cols(), height = binary->rows();
    VTRef<VTMatrix> copy;
    for (const ContourInfo& info : set->GetContourInfoSet()) {
        // The text mark selects; the quadrilateral must have been computed.
        if (!info.suspectTextMark || !info.quadReady)
            continue;
        const ContourVertex* q = info.quadVertices;
        // Each corner moves out by one pixel but is held inside the image: with a width of 100, a
        // right corner at x 99 stays at 99 and one at 50 goes to 51. This relies on the order top
        // left, top right, bottom right, bottom left.
        const VTPoint_<int> corners[4] = {
            VTPoint_<int>(std::max(q[0].x - 1, 0), std::max(q[0].y - 1, 0)),
            VTPoint_<int>(std::min(q[1].x + 1, width - 1), std::max(q[1].y - 1, 0)),
            VTPoint_<int>(std::min(q[2].x + 1, width - 1), std::min(q[2].y + 1, height - 1)),
            VTPoint_<int>(std::max(q[3].x - 1, 0), std::min(q[3].y + 1, height - 1))};
        if (!copy) {
            copy = binary->CloneRef();
            copy->SetBinaryImage(binary->IsBinaryImage());
        }
        VT_ImageProcess::ClearPolygonRange(copy.get(), corners, nullptr, nullptr, 0);
    }
    if (!copy)
        return false;
    binary = copy;
    return true;
}

}  // namespace veltrosan
