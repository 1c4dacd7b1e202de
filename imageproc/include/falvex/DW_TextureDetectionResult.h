#pragma once

#include <vector>

#include "falvex/DP_TextureDetectImage.h"
#include "falvex/DW_BinaryImage.h"
#include "ostrune/TextureDetectionResultUnit.h"

namespace veltrosan {

// The stripe texture found on a region's binary image.
class VT_API DW_TextureDetectionResult
    : public DW_UnitTemplate<DW_TextureDetectionResult, intermediate_results::CTextureDetectionResultUnit,
                             DP_TextureDetectImage, DW_BinaryImage> {
public:
    DW_TextureDetectionResult(const std::string& dataId, VTImageData* sourceImage,
                              std::vector<VTLX_TextureDetectionModeStruct>* modes);
    DW_TextureDetectionResult(const DW_TextureDetectionResult& other) = default;

    IntermediateResultUnitType GetType() const override { return IRUT_TEXTURE_DETECTION_RESULT; }
    // Both the stripe spacing; 0 without a result.
    int GetXSpacing() const override;
    int GetYSpacing() const override { return GetXSpacing(); }
    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;

protected:
    void CreateData() override;

private:
    std::vector<VTLX_TextureDetectionModeStruct>* m_modes;
};

}  // namespace veltrosan
