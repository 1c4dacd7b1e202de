#pragma once

#include "falvex/DP_BinarizeImage.h"
#include "falvex/DW_EnhancedGrayscaleImage.h"
#include "ostrune/BinaryImageUnit.h"

namespace veltrosan {

// The binary image unit of a region under one binarisation mode.
class VT_API DW_BinaryImage
    : public DW_UnitTemplate<DW_BinaryImage, intermediate_results::CBinaryImageUnit, DP_BinarizeImage,
                             DW_EnhancedGrayscaleImage> {
public:
    DW_BinaryImage(const std::string& dataId, VTImageData* sourceImage, VTLX_BinarizationModeStruct* mode,
                   int maxThreads);
    DW_BinaryImage(const DW_BinaryImage& other) = default;

    IntermediateResultUnitType GetType() const override { return IRUT_BINARY_IMAGE; }
    const basic_structures::CImageData* GetImageData() const override { return ProcessImage(); }
    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;
    // Also saves the binary image to the image log ("path") and the mode ("mode").
    void OutputLogInfoToJSON(Json::Value& record) override;

protected:
    void CreateData() override;

private:
    VTLX_BinarizationModeStruct* m_mode;
    int m_maxThreads;
};

}  // namespace veltrosan
