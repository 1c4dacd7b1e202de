#pragma once

#include <mutex>
#include <vector>

#include "falvex/ContourptsAndHierarchySet.h"
#include "falvex/ImageProcessingModes.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTSpatialIndexOfLines.h"
#include "falvex/VT_ContourLine.h"
#include "ostrune/VTArray.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// Per contour point: the line ending here (first) and the line starting here
// (second), -1 where none.
struct ContourPtInfo {
    int first = -1;
    int second = -1;
};

// The lines extracted from a contour set, with the contour point info and a
// line index built on first request.
class VT_API VTImgLineSet : public VTObjectBase {
public:
    explicit VTImgLineSet(VTRef<ContourptsAndHierarchySet>& contours);
    ~VTImgLineSet() override = default;
    VTImgLineSet(const VTImgLineSet&) = delete;
    VTImgLineSet& operator=(const VTImgLineSet&) = delete;

    // Built on the first call; later calls return it whatever block size they pass.
    VTRef<VTSpatialIndexOfLines>& GetSpatialIndexOfLines(Spatial_Index_BlockSize blockSize);
    VTRef<VTVector<VT_ContourLine>>& GetLineSet() { return m_lines; }
    void SetLineset(const VTRef<VTVector<VT_ContourLine>>& lines) { m_lines = lines; }
    std::vector<std::vector<ContourPtInfo>>& GetContourPtInfo() { return m_contourPtInfo; }
    VTRef<ContourptsAndHierarchySet>& GetContourSet() { return m_contourSet; }

    VTMatrix* GetBinImg() const { return m_binImg.get(); }
    void SetBinImg(VTMatrix* image) { m_binImg = image; }
    VTRef<VTMatrix> GetGrayImg() const { return m_grayImg; }
    void SetGrayImg(VTMatrix* image) { m_grayImg = image; }
    VTRef<VTMatrix> GetOriginalGrayImg() const { return m_originalGrayImg; }
    void SetOriginalGrayImg(VTMatrix* image) { m_originalGrayImg = image; }
    LineExtractionMode GetLineExtractionMode() const { return m_mode; }
    void SetLineExtractionMode(LineExtractionMode mode) { m_mode = mode; }
    int GetScaleLevelForMargin() const { return m_scaleLevel; }
    void SetScaleLevelForMargin(int level) { m_scaleLevel = level; }
    bool IsExtracted() const { return m_extracted; }
    void SetExtracted(bool extracted) { m_extracted = extracted; }
    std::mutex& GetLock() { return m_lock; }
    int GetHeight() const { return m_height; }
    int GetWidth() const { return m_width; }

private:
    int m_height = 0;
    int m_width = 0;
    VTRef<ContourptsAndHierarchySet> m_contourSet;
    std::vector<std::vector<ContourPtInfo>> m_contourPtInfo;
    bool m_extracted = false;
    std::mutex m_lock;
    LineExtractionMode m_mode = LEM_GENERAL;
    VTRef<VTSpatialIndexOfLines> m_lineIndex;
    VTRef<VTVector<VT_ContourLine>> m_lines;
    VTRef<VTMatrix> m_binImg;
    VTRef<VTMatrix> m_grayImg;
    VTRef<VTMatrix> m_originalGrayImg;
    int m_scaleLevel = 1;
};

}  // namespace veltrosan
