#pragma once

#include "falvex/DP_EnhanceImage.h"
#include "falvex/DW_TransformedGrayscaleImage.h"
#include "ostrune/EnhancedGrayscaleImageUnit.h"

namespace veltrosan {

// The enhanced grayscale image unit of a region.
class VT_API DW_EnhancedGrayscaleImage : public DW_UnitTemplate<DW_EnhancedGrayscaleImage, intermediate_results::CEnhancedGrayscaleImageUnit, DP_EnhanceImage, DW_TransformedGrayscaleImage> {
public:
    // mode: the node's copy, not owned.
    DW_EnhancedGrayscaleImage(const std::string& dataId, VTImageData* sourceImage, VTLX_GrayscaleEnhancementModeStruct* mode);
    DW_EnhancedGrayscaleImage(const DW_EnhancedGrayscaleImage& other) = default;

    IntermediateResultUnitType GetType() const override { return IRUT_ENHANCED_GRAYSCALE_IMAGE; }
    const basic_structures::CImageData* GetImageData() const override { return ProcessImage(); }
    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;

protected:
    void CreateData() override;

private:
    VTLX_GrayscaleEnhancementModeStruct* m_mode;
};

}  // namespace veltrosan
