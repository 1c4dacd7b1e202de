#include "falvex/VTContourImg.h"

#include <mutex>

#include "falvex/VTLineImgRegion.h"

namespace veltrosan {

VTContourImg::VTContourImg(int) : VTContourImgBase(0)
{
    VTContourImg::Init();
}

VTContourImg::VTContourImg(VTRef<VTMatrix> binary) : VTContourImg(0)
{
    SetContourptsAndHierarchySet(VTRef<ContourptsAndHierarchySet>(new ContourptsAndHierarchySet(binary.get())));
    m_imgLineSet = VTRef<VTImgLineSet>(new VTImgLineSet(m_contourSet));
}

VTContourImg::VTContourImg(VTRef<ContourptsAndHierarchySet> set) : VTContourImg(0)
{
    SetContourptsAndHierarchySet(std::move(set));
    m_imgLineSet = VTRef<VTImgLineSet>(new VTImgLineSet(m_contourSet));
}

VTContourImg::~VTContourImg() = default;

void VTContourImg::Init()
{
    VTContourImgBase::Init();
    m_imgLineSet.reset();
    m_binBlockSize = 0;
}

void VTContourImg::ResetBinImgInfo()
{
    VTContourImgBase::ResetBinImgInfo();
    m_binBlockSize = 0;
}

void VTContourImg::ExtractContourLineSet(bool extract, int mergeLength, LineExtractionMode mode, VTMatrix* grayImg,
                                         VTMatrix* fullGrayImg, int scaleLevel)
{
    if (!m_imgLineSet)
        return;
    std::lock_guard<std::mutex> guard(m_imgLineSet->GetLock());
    if (m_imgLineSet->IsExtracted())
        return;
    if (extract && m_contourSet) {
        m_imgLineSet->SetLineExtractionMode(mode);
        m_imgLineSet->SetGrayImg(grayImg);
        m_imgLineSet->SetOriginalGrayImg(fullGrayImg);
        m_imgLineSet->SetScaleLevelForMargin(scaleLevel);
        // The extraction works under this image's remaining time; a time-out
        // keeps the lines found so far, unmerged, and is reported here.
        VTLineImgRegion region(m_contourSet, m_imgLineSet, m_maxThreadCount, static_cast<int>(GetRemainTime()));
        region.ResetSourceImageObject(GetSourceImageObject());
        region.FindAllContourLines(false);
        if (region.IsNeedExiting())
            SetErrorCode(region.GetErrorCode());
        else
            region.MergeLines(mergeLength);
    }
    m_imgLineSet->SetExtracted(true);
}

}  // namespace veltrosan
