/*
 * Finds text zones in a binarized image and hands them on as an extractor built over that image's
 * contours. CalcEntityData pulls the parent's image, wraps it in a contour image and picks the
 * work by detection mode, while ExtractParamOf turns the mode's settings into limits for the line
 * search. Where neither kind of work applies, the extractor is still stored, so later stages can
 * reach the contour image through it.
 */
#include "falvex/DP_DetectTextZone.h"

#include <algorithm>

#include "ostrune/SaturatedInt.h"

namespace veltrosan {

DP_DetectTextZone::DP_DetectTextZone(DP_BinarizeTextureImage* parent, VTLX_TextDetectionModeStruct* mode,
                                     unsigned long long extractorValue)
    : DP_Template<VTTextZoneExtractor, DP_BinarizeTextureImage>(parent), m_mode(mode), m_extractorValue(extractorValue)
{
    m_processName = "DP_DetectTextZone";
}

VTTextZoneExtractParam DP_DetectTextZone::ExtractParamOf(const VTLX_TextDetectionModeStruct& mode, int imageRows)
{
    VTTextZoneExtractParam param;
    const std::vector<int>& range = mode.charHeightRange;
    if (range.size() == 3) {
        // A third entry of 1 makes the first two per mille of the image rows: {125, 500, 1} on 800
        // rows gives heights 100 and 400.
        if (range[2] == 1) {
            // A template's largest height, per mille of a tall image, passes an int.
            param.minCharHeight = SaturatedInt(static_cast<float>(range[0]) / 1000.0f * imageRows);
            param.maxCharHeight = SaturatedInt(static_cast<float>(range[1]) / 1000.0f * imageRows);
        } else {
            param.minCharHeight = range[0];
            param.maxCharHeight = range[1];
        }
    }
    if (mode.maxSpacingInALine > 0) {
        // A setting of 300 gives a ratio of 3.0 here but 2.0 in the capped copy, while 150 gives
        // 1.5 in both.
        param.maxSpacingRatio = static_cast<float>(mode.maxSpacingInALine) / 100.0f;
        param.cappedSpacingRatio = std::min(param.maxSpacingRatio, 2.0f);
    }
    return param;
}

void DP_DetectTextZone::CalcEntityData()
{
    VTRef<DP_BinarizeTextureImage> parent = GetParentData();
    VTRef<VTMatrix> binary = parent ? parent->GetEntityData(true) : nullptr;
    if (!binary || IsNeedExiting())
        return;
    VTRef<VTContourImg> contourImg(new VTContourImg(binary));
    contourImg->SetBinBlockSize(parent->GetBinBlockSize());
    contourImg->ResetSourceImageObject(GetSourceImageObject());
    VTRef<VTTextZoneExtractor> extractor(new VTTextZoneExtractor(contourImg, m_maxThreads, m_extractorValue));
    const int mode = GetTextDetectionMode();
    if (mode == TTDM_WORD) {
        extractor->JustMarkSuspectTextContours();
    } else if (mode == TTDM_LINE && m_mode->GetSensitivity() > 6) {
        VTTextZoneExtractParam param = ExtractParamOf(*m_mode, binary->rows());
        extractor->ExtractAllRowRects(true, &param);
    }
    m_entity = extractor;
    InheritTransformMatFromSourceImage(parent.get());
}

}  // namespace veltrosan
