#pragma once

#include "falvex/DP_ColourConvertImage.h"
#include "falvex/DW_ColourImageAfterScalingDown.h"
#include "ostrune/GrayscaleImageUnit.h"

namespace veltrosan {

// The grayscale image unit of a region under one colour conversion mode.
class VT_API DW_GrayscaleImage : public DW_UnitTemplate<DW_GrayscaleImage, intermediate_results::CGrayscaleImageUnit, DP_ColourConvertImage, DW_ColourImageAfterScalingDown> {
public:
    // mode: the node's copy, not owned.
    DW_GrayscaleImage(const std::string& dataId, VTImageData* sourceImage, VTLX_ColourConversionModeStruct* mode);
    DW_GrayscaleImage(const DW_GrayscaleImage& other) = default;

    IntermediateResultUnitType GetType() const override { return IRUT_GRAYSCALE_IMAGE; }
    const basic_structures::CImageData* GetImageData() const override { return ProcessImage(); }
    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;

protected:
    void CreateData() override;

private:
    VTLX_ColourConversionModeStruct* m_mode;
};

}  // namespace veltrosan
