#pragma once

#include "falvex/DP_BinarizeTextureImage.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTTextZoneExtractor.h"
#include "falvex/VTLX_TextDetectionModeStruct.h"

namespace veltrosan {

// The text-zone extractor over the contour image of the texture-removed
// binary image: text rows under the line mode, text marks under the word
// mode. The later contour stages share its contour image. Its output hash
// id stays empty: the stage makes no image of its own.
class VT_API DP_DetectTextZone : public DP_Template<VTTextZoneExtractor, DP_BinarizeTextureImage> {
public:
    // extractorValue is handed unchanged to the text-zone extraction.
    DP_DetectTextZone(DP_BinarizeTextureImage* parent, VTLX_TextDetectionModeStruct* mode,
                      unsigned long long extractorValue);

    void CalcEntityData() override;
    // TTDM_SKIP without a mode.
    int GetTextDetectionMode() const { return m_mode ? static_cast<int>(m_mode->mode) : TTDM_SKIP; }
    unsigned long long GetExtractorValue() const { return m_extractorValue; }

    // The record the line mode hands to the extractor, from the mode's
    // height range (unit 1: per mille of imageRows) and spacing.
    static VTTextZoneExtractParam ExtractParamOf(const VTLX_TextDetectionModeStruct& mode, int imageRows);

private:
    VTLX_TextDetectionModeStruct* m_mode;
    unsigned long long m_extractorValue;
};

}  // namespace veltrosan
