#include "falvex/VTContourImgBase.h"

namespace veltrosan {

VTContourImgBase::VTContourImgBase(int) : VTTimeoutChecker(nullptr)
{
    VTContourImgBase::Init();
}

VTContourImgBase::VTContourImgBase(VTRef<ContourptsAndHierarchySet> set) : VTContourImgBase(0)
{
    SetContourptsAndHierarchySet(std::move(set));
}

VTContourImgBase::~VTContourImgBase() = default;

void VTContourImgBase::Init()
{
    ResetBinImgInfo();
    SetErrorCode(0);
    m_maxThreadCount = 1;
}

void VTContourImgBase::ResetBinImgInfo()
{
    m_binImg.reset();
    m_contourSet.reset();
    m_binImgWidth = 0;
    m_binImgHeight = 0;
}

void VTContourImgBase::SetContourptsAndHierarchySet(VTRef<ContourptsAndHierarchySet> set)
{
    m_contourSet = std::move(set);
    m_binImg = m_contourSet ? m_contourSet->GetBinImg() : nullptr;
    m_binImgWidth = m_binImg ? m_binImg->cols() : 0;
    m_binImgHeight = m_binImg ? m_binImg->rows() : 0;
}

}  // namespace veltrosan
