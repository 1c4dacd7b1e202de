#pragma once

#include "falvex/ContourExtractModeStruct.h"
#include "falvex/DP_TextFilteringImage.h"
#include "ostrune/Contour.h"
#include "ostrune/Vector4.h"

namespace veltrosan {

// The contours of the text-filtered binary image. Shares the text-filtering
// stage's pair and traces its contour set; the skip mode produces nothing.
class VT_API DP_ProcessContour : public DP_Template<ContourImgAndTextFilter, DP_TextFilteringImage> {
public:
    DP_ProcessContour(DP_TextFilteringImage* parent, ContourExtractModeStruct* mode);

    void CalcEntityData() override;
    // The contour set's public contours; -10002 without a contour image.
    int GetElements(int* count, const basic_structures::CContour** contours,
                    const basic_structures::CVector4** hierarchy);

private:
    ContourExtractModeStruct* m_mode;
};

}  // namespace veltrosan
