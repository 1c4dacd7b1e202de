#pragma once

#include "falvex/ContourptsAndHierarchySet.h"
#include "falvex/DP_GrayTransformImage.h"
#include "falvex/DP_ProcessContour.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTLX_LineExtractionModeStruct.h"

namespace veltrosan {

// The line segments of the region's contours, as the contour image holding
// them. The general modes extract into the contour stage's own contour
// image; the margin-based mode extracts from a coarse image of the empty
// space between the contours, in a contour image of its own.
class VT_API DP_ProcessLineSet : public DP_Template<VTContourImg, DP_ProcessContour> {
public:
    DP_ProcessLineSet(DP_ProcessContour* parent, VTLX_LineExtractionModeStruct* mode);

    void CalcPreData() override;
    void CalcEntityData() override;
    void DeletePreData() override;

    VTRef<DP_GrayTransformImage> GetGrayTransformImageData();
    void SetGrayTransformImageData(DP_GrayTransformImage* process);

    // Smallest n with 2^n >= max(rows, columns) / unit; 0 when that is 1 or less.
    static int GetInitialScaleLevel(const VTMatrix* image, int unit);
    // The gray image reduced by 2^level, each pixel the mean of its block.
    static VTRef<VTMatrix> GetScaledImg(const VTMatrix* gray, int level);
    static void FillScaledGrayImgValue(const VTMatrix* from, VTMatrix* to, int block);
    // Share of 255 pixels among the image's pixels in block (bx, by) of side 2^level.
    static float GetBlackPixelRatioInSpatialBlock(const VTMatrix* binary, int bx, int by, int level);
    // One pixel per block of side 2^level: 255 where the block is mostly
    // empty space. Empty without contours.
    static VTRef<VTMatrix> GetSpaceBasedBinImg(VTRef<ContourptsAndHierarchySet> set, int level);

private:
    // Whether the extraction ran out of the image's time; sets -10026 then.
    bool TimedOut(const VTContourImg& extracted);

    VTLX_LineExtractionModeStruct* m_mode;
    VTRef<DP_GrayTransformImage> m_gray;
};

}  // namespace veltrosan
