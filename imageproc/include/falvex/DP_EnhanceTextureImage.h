#pragma once

#include "falvex/DP_TextureDetectImage.h"

namespace veltrosan {

// The enhanced grayscale image with stripes blurred away, or the plain
// enhanced image when there are none.
class VT_API DP_EnhanceTextureImage : public DP_Template<VTMatrix, DP_TextureDetectImage> {
public:
    DP_EnhanceTextureImage(DP_TextureDetectImage* parent, VTLX_GrayscaleEnhancementModeStruct* mode);

    void CalcEntityData() override;
    void DeletePreData() override;
    VTMatrix* OutputImageData() const { return m_entity.get(); }

    void SetEnhanceImageData(DP_EnhanceImage* process);
    void SetGrayTransformImageData(DP_GrayTransformImage* process);
    VTRef<DP_EnhanceImage> GetEnhanceImageData();
    VTRef<DP_GrayTransformImage> GetGrayTransformImageData();

private:
    VTLX_GrayscaleEnhancementModeStruct* m_mode;
    VTRef<DP_EnhanceImage> m_enhance;
    VTRef<DP_GrayTransformImage> m_gray;
};

}  // namespace veltrosan
