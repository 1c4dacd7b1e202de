#pragma once

#include "falvex/DP_GrayTransformImage.h"
#include "falvex/DW_GrayscaleImage.h"
#include "ostrune/TransformedGrayscaleImageUnit.h"

namespace veltrosan {

// The transformed grayscale image unit of a region.
class VT_API DW_TransformedGrayscaleImage : public DW_UnitTemplate<DW_TransformedGrayscaleImage, intermediate_results::CTransformedGrayscaleImageUnit, DP_GrayTransformImage, DW_GrayscaleImage> {
public:
    // mode: the node's copy, not owned.
    DW_TransformedGrayscaleImage(const std::string& dataId, VTImageData* sourceImage, VTLX_GrayscaleTransformationModeStruct* mode);
    DW_TransformedGrayscaleImage(const DW_TransformedGrayscaleImage& other) = default;

    IntermediateResultUnitType GetType() const override { return IRUT_TRANSFORMED_GRAYSCALE_IMAGE; }
    const basic_structures::CImageData* GetImageData() const override { return ProcessImage(); }
    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;

protected:
    void CreateData() override;

private:
    VTLX_GrayscaleTransformationModeStruct* m_mode;
};

}  // namespace veltrosan
