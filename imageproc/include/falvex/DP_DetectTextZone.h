#pragma once

#include "falvex/DP_BinarizeTextureImage.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTLX_TextDetectionModeStruct.h"

namespace veltrosan {

// The contour image of the texture-removed binary image, which the text
// zones are found on and the later contour stages share. Its output hash id
// stays empty: the stage makes no image of its own.
class VT_API DP_DetectTextZone : public DP_Template<VTContourImg, DP_BinarizeTextureImage> {
public:
    // extractorValue is handed unchanged to the text-zone extraction.
    DP_DetectTextZone(DP_BinarizeTextureImage* parent, VTLX_TextDetectionModeStruct* mode,
                      unsigned long long extractorValue);

    void CalcEntityData() override;
    // TTDM_SKIP without a mode.
    int GetTextDetectionMode() const { return m_mode ? static_cast<int>(m_mode->mode) : TTDM_SKIP; }
    unsigned long long GetExtractorValue() const { return m_extractorValue; }

private:
    VTLX_TextDetectionModeStruct* m_mode;
    unsigned long long m_extractorValue;
};

}  // namespace veltrosan
