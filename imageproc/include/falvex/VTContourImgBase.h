#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "falvex/ContourInfo.h"
#include "falvex/ContourptsAndHierarchySet.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTTimeoutChecker.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// A binary image with its contour set: the working object of the contour
// based searches. Tracing happens in the set, once, on first request.
class VT_API VTContourImgBase : public VTObjectBase, public VTTimeoutChecker {
public:
    explicit VTContourImgBase(int unused);
    explicit VTContourImgBase(VTRef<ContourptsAndHierarchySet> set);
    ~VTContourImgBase() override;
    VTContourImgBase(const VTContourImgBase&) = delete;
    VTContourImgBase& operator=(const VTContourImgBase&) = delete;

    virtual void Init();

    VTMatrix* GetBinImg() const { return m_binImg.get(); }
    void SetBinImg(VTRef<VTMatrix> image) { m_binImg = std::move(image); }
    int GetBinImgWidth() const { return m_binImgWidth; }
    int GetBinImgHeight() const { return m_binImgHeight; }
    void SetBinImgWidthHeight(int width, int height)
    {
        m_binImgWidth = width;
        m_binImgHeight = height;
    }

    VTRef<ContourptsAndHierarchySet>& GetContourptsAndHierarchySet() { return m_contourSet; }
    // Takes the set's binary image and its size as this image's.
    void SetContourptsAndHierarchySet(VTRef<ContourptsAndHierarchySet> set);

    // Forward to the attached set, which must exist.
    std::vector<std::vector<VTPoint_<int>>>& GetContourSet(bool trace) { return m_contourSet->GetContourSet(trace); }
    std::vector<cv::Vec4i>& GetContourHierarchySet() { return m_contourSet->GetContourHierarchySet(); }
    std::vector<ContourInfo>& GetContourInfoSet() { return m_contourSet->GetContourInfoSet(); }

    int GetMaxThreadCount() const { return m_maxThreadCount; }
    void SetMaxThreadCount(int count) { m_maxThreadCount = count; }

protected:
    // Detaches the binary image and the contour set.
    virtual void ResetBinImgInfo();

    VTRef<VTMatrix> m_binImg;
    int m_binImgWidth = 0;
    int m_binImgHeight = 0;
    VTRef<ContourptsAndHierarchySet> m_contourSet;
    int m_maxThreadCount = 1;
};

}  // namespace veltrosan
