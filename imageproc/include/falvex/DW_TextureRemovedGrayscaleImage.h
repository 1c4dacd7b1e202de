#pragma once

#include "falvex/DP_EnhanceTextureImage.h"
#include "falvex/DW_TextureDetectionResult.h"
#include "ostrune/TextureRemovedGrayscaleImageUnit.h"

namespace veltrosan {

// The enhanced grayscale image unit with stripe texture removed.
class VT_API DW_TextureRemovedGrayscaleImage
    : public DW_UnitTemplate<DW_TextureRemovedGrayscaleImage, intermediate_results::CTextureRemovedGrayscaleImageUnit,
                             DP_EnhanceTextureImage, DW_TextureDetectionResult> {
public:
    DW_TextureRemovedGrayscaleImage(const std::string& dataId, VTImageData* sourceImage,
                                    VTLX_GrayscaleEnhancementModeStruct* mode);
    DW_TextureRemovedGrayscaleImage(const DW_TextureRemovedGrayscaleImage& other);

    IntermediateResultUnitType GetType() const override { return IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE; }
    const basic_structures::CImageData* GetImageData() const override { return ProcessImage(); }
    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;

    // Set by the stage node; used once, when the process is created.
    void SetEnhancedGrayscaleImage(DW_EnhancedGrayscaleImage* unit) { m_enhanced = unit; }
    void SetTransformedGrayscaleImage(DW_TransformedGrayscaleImage* unit) { m_transformed = unit; }

protected:
    void PrepareRequiredData() override;
    void CreateData() override;

private:
    VTLX_GrayscaleEnhancementModeStruct* m_mode;
    DW_EnhancedGrayscaleImage* m_enhanced = nullptr;
    DW_TransformedGrayscaleImage* m_transformed = nullptr;
};

}  // namespace veltrosan
