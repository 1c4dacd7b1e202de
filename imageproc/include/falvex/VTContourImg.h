#pragma once

#include <vector>

#include "falvex/ImageProcessingModes.h"
#include "falvex/VTContourImgBase.h"
#include "falvex/VTImgLineSet.h"
#include "falvex/VT_ContourLine.h"
#include "ostrune/VTArray.h"

namespace veltrosan {

// A contour image with the line segments extracted from its contours and
// the binarisation block size its binary image was made with.
class VT_API VTContourImg : public VTContourImgBase {
public:
    explicit VTContourImg(int unused);
    // A new, untraced contour set over binary and a line set over that.
    explicit VTContourImg(VTRef<VTMatrix> binary);
    // The given set, its image and size, and a fresh line set.
    explicit VTContourImg(VTRef<ContourptsAndHierarchySet> set);
    ~VTContourImg() override;

    void Init() override;

    VTRef<VTImgLineSet> GetImgLineSet() const { return m_imgLineSet; }
    // The line set must exist.
    VTRef<VTVector<VT_ContourLine>>& GetLineSet() { return m_imgLineSet->GetLineSet(); }
    int GetBinBlockSize() const { return m_binBlockSize; }
    void SetBinBlockSize(int size) { m_binBlockSize = size; }

    // Extracts and merges the lines once per line set; with extract false it
    // only marks the lines extracted. grayImg and fullGrayImg may be null.
    void ExtractContourLineSet(bool extract, int mergeLength, LineExtractionMode mode, VTMatrix* grayImg,
                               VTMatrix* fullGrayImg, int scaleLevel);

protected:
    void ResetBinImgInfo() override;

private:
    VTRef<VTImgLineSet> m_imgLineSet;
    int m_binBlockSize = 0;
};

}  // namespace veltrosan
