/*
 * Makes one matrix from the parent stage's grayscale matrix on first demand, then keeps it under
 * the base's compute-once protocol.
 */
#pragma once

#include "falvex/DP_GrayTransformImage.h"
#include "falvex/VTLX_GrayscaleEnhancementModeStruct.h"

namespace veltrosan {

// The transformed grayscale image after one enhancement mode.
class VT_API DP_EnhanceImage : public DP_Template<VTMatrix, DP_GrayTransformImage> {
public:
    DP_EnhanceImage(DP_GrayTransformImage* parent, VTLX_GrayscaleEnhancementModeStruct* mode);

    void CalcEntityData() override;
    // Borrowed pointer, read without the entity lock; null until the entity has been made.
    VTMatrix* OutputImageData() const { return m_entity.get(); }
    VTLX_GrayscaleEnhancementModeStruct* GetGrayscaleEnhancementMode() const { return m_mode; }

private:
    VTLX_GrayscaleEnhancementModeStruct* m_mode;
};

}  // namespace veltrosan
