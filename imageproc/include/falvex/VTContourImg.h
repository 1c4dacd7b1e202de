#pragma once

#include <vector>

#include "falvex/ImageProcessingModes.h"
#include "falvex/VTContourImgBase.h"
#include "falvex/VTImgLineSet.h"
#include "falvex/VTSpatialIndexOfLines.h"
#include "falvex/VTSpatialIndexOfPolygons.h"
#include "falvex/VT_ContourLine.h"
#include "ostrune/VTArray.h"
#include "ostrune/VTRect.h"

namespace veltrosan {

// A contour image with the line segments extracted from its contours, the
// related gray, scaled and rotated images of its region, the polygon index
// and the one-shot classification and line extraction.
class VT_API VTContourImg : public VTContourImgBase {
public:
    explicit VTContourImg(int unused);
    // A new, untraced contour set over binary and a line set over that.
    explicit VTContourImg(VTRef<VTMatrix> binary);
    // The given set, its image and size, and a fresh line set.
    explicit VTContourImg(VTRef<ContourptsAndHierarchySet> set);
    ~VTContourImg() override;

    void Init() override;
    // Drops every image and result but the original gray image before the ROI.
    virtual void Clear();

    VTRef<VTImgLineSet> GetImgLineSet() const { return m_imgLineSet; }
    // The line set must exist.
    VTRef<VTVector<VT_ContourLine>>& GetLineSet() { return m_imgLineSet->GetLineSet(); }
    std::vector<std::vector<ContourPtInfo>>& GetContourPtInfoSet() { return m_imgLineSet->GetContourPtInfo(); }
    int GetBinBlockSize() const { return m_binBlockSize; }
    void SetBinBlockSize(int size) { m_binBlockSize = size; }

    VTMatrix* GetSrcImg() const { return m_srcImg.get(); }
    void SetSrcImg(VTRef<VTMatrix> image) { m_srcImg = std::move(image); }
    void SetBackUpBinImg(VTRef<VTMatrix> image)
    {
        m_backUpBinImg = std::move(image);
        m_backUpBinImgFlag = static_cast<bool>(m_backUpBinImg);
    }
    int GetScaleLevel() const { return m_scaleLevel; }
    VTMatrix* GetScaledGrayImg() const { return m_scaledGrayImg.get(); }
    void SetScaledGrayImg(VTRef<VTMatrix> image, int level)
    {
        m_scaledGrayImg = std::move(image);
        m_scaleLevel = level;
    }
    VTMatrix* GetGrayImgAfterPrePro() const { return m_grayImgAfterPrePro.get(); }
    void SetGrayImgAfterPrePro(VTRef<VTMatrix> image) { m_grayImgAfterPrePro = std::move(image); }
    VTMatrix* GetOriginalGrayImgBeforeROI() const { return m_originalGrayImgBeforeROI.get(); }
    void SetOriginalGrayImgBeforeROI(VTRef<VTMatrix> image) { m_originalGrayImgBeforeROI = std::move(image); }
    VTRect_<int>& GetROIRect() { return m_roiRect; }
    VTMatrix* GetBinImgRotateMatrix() const { return m_binImgRotateMatrix.get(); }
    VTMatrix* GetBinImgInvertedRotateMatrix() const { return m_binImgInvertedRotateMatrix.get(); }
    int GetRotateAngle() const { return m_rotateAngle; }
    std::vector<int>& GetOneDContourIdx() { return m_oneDContourIdx; }
    // Filled by the one-dimensional re-judgement of a zone crop: the outer
    // contours it examined, and whether it ran.
    std::vector<int>& GetCheckedOuterContourIdx() { return m_checkedOuterContourIdx; }
    unsigned char GetOneDRejudged() const { return m_oneDRejudged; }
    void SetOneDRejudged(unsigned char value) { m_oneDRejudged = value; }

    bool GetAlreadyClassifyContours() const { return m_alreadyClassifyContours.load(); }
    bool GetAlreadyClassifyOneDContours() const { return m_alreadyClassifyOneDContours; }
    void SetAlreadyClassifyOneDContours(bool done) { m_alreadyClassifyOneDContours = done; }
    bool GetAlreadyExtractLine() const { return m_alreadyExtractLine.load(); }
    void SetAlreadyExtractLine(bool done) { m_alreadyExtractLine.store(done); }

    // Classifies the contours once (until ResetContourInfo or a region reset);
    // a classification stopped by a time-out is not repeated.
    void ClassifyContours();
    // Clears the classification results only.
    void ResetContourInfo();
    // Replaces the binary image by its rotation and drops the contour set
    // and both spatial indexes; callers rotate before anything is derived.
    void RotateBinaryImg(int angle);
    // 16-pixel polygon index, created on first use.
    VTRef<VTSpatialIndexOfPolygons>& GetSpatialIndexOfPolygons();
    // The line set's 16-pixel line index whatever blockSize says; creates the
    // line set when there is none (a contour set must exist).
    VTRef<VTSpatialIndexOfLines>& GetSpatialIndexOfLines(Spatial_Index_BlockSize blockSize);

    // Extracts and merges the lines once per line set; with extract false it
    // only marks the lines extracted. grayImg and fullGrayImg may be null.
    void ExtractContourLineSet(bool extract, int mergeLength, LineExtractionMode mode, VTMatrix* grayImg,
                               VTMatrix* fullGrayImg, int scaleLevel);

protected:
    void ResetBinImgInfo() override;
    // Prepares the object for another region.
    virtual void ResetRegionImgInfo();
    void ResetLineRelatedInfo();

private:
    VTRef<VTImgLineSet> m_imgLineSet;
    VTRef<VTMatrix> m_srcImg;
    VTRef<VTMatrix> m_backUpBinImg;
    bool m_backUpBinImgFlag = false;
    int m_binBlockSize = 0;
    int m_scaleLevel = 1;
    VTRef<VTMatrix> m_binImgRotateMatrix;
    VTRef<VTMatrix> m_binImgInvertedRotateMatrix;
    int m_rotateAngle = 0;
    VTRef<VTMatrix> m_scaledGrayImg;
    VTRef<VTMatrix> m_grayImgAfterPrePro;
    VTRef<VTMatrix> m_originalGrayImgBeforeROI;
    VTRect_<int> m_roiRect{0, 0, 0, 0};
    VTRef<VTSpatialIndexOfPolygons> m_polygonSpatialIndex;
    std::vector<int> m_oneDContourIdx;
    std::vector<int> m_checkedOuterContourIdx;
    unsigned char m_oneDRejudged = 0;
    std::atomic<bool> m_alreadyClassifyContours{false};
    bool m_alreadyClassifyOneDContours = false;
    std::atomic<bool> m_alreadyExtractLine{false};
};

}  // namespace veltrosan
