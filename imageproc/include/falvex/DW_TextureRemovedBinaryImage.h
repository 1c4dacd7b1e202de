#pragma once

#include "falvex/DP_BinarizeTextureImage.h"
#include "falvex/DW_TextureRemovedGrayscaleImage.h"
#include "ostrune/TextureRemovedBinaryImageUnit.h"

namespace veltrosan {

// The binary image unit with stripe texture removed.
class VT_API DW_TextureRemovedBinaryImage
    : public DW_UnitTemplate<DW_TextureRemovedBinaryImage, intermediate_results::CTextureRemovedBinaryImageUnit,
                             DP_BinarizeTextureImage, DW_TextureRemovedGrayscaleImage> {
public:
    DW_TextureRemovedBinaryImage(const std::string& dataId, VTImageData* sourceImage,
                                 VTLX_BinarizationModeStruct* mode, int maxThreads);
    DW_TextureRemovedBinaryImage(const DW_TextureRemovedBinaryImage& other);

    IntermediateResultUnitType GetType() const override { return IRUT_TEXTURE_REMOVED_BINARY_IMAGE; }
    const basic_structures::CImageData* GetImageData() const override { return ProcessImage(); }
    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;

    // Set by the stage node; used once, when the process is created.
    void SetTextureDetectionResult(DW_TextureDetectionResult* unit) { m_texture = unit; }
    void SetBinaryImage(DW_BinaryImage* unit) { m_binary = unit; }

protected:
    void PrepareRequiredData() override;
    void CreateData() override;

private:
    VTLX_BinarizationModeStruct* m_mode;
    int m_maxThreads;
    DW_TextureDetectionResult* m_texture = nullptr;
    DW_BinaryImage* m_binary = nullptr;
};

}  // namespace veltrosan
