#pragma once

#include "falvex/DW_TransformedGrayscaleImage.h"
#include "falvex/DW_UnitTemplate.h"
#include "sections/DP_DeformationResistedBarcodeImage.h"
#include "strigon/DeformationResistedBarcodeImageUnit.h"

namespace veltrosan {
namespace kjq {

// The deformation-resisted image unit of one localized zone.
class VT_API DW_DeformationResistedBarcodeImage
    : public DW_UnitTemplate<DW_DeformationResistedBarcodeImage, intermediate_results::CDeformationResistedBarcodeImageUnit,
                             DP_DeformationResistedBarcodeImage, DW_TransformedGrayscaleImage> {
public:
    // mode: the node's copy, not owned.
    DW_DeformationResistedBarcodeImage(const std::string& dataId, VTImageData* sourceImage,
                                       DeformationResistingModeStruct* mode, VTRef<LocalizedBarcodeObject> zone,
                                       KJQ_BarcodeReaderTaskSetting* setting);
    DW_DeformationResistedBarcodeImage(const DW_DeformationResistedBarcodeImage& other) = default;

    IntermediateResultUnitType GetType() const override { return IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE; }
    const basic_structures::CImageData* GetImageData() const override { return ProcessImage(); }
    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;

protected:
    // A zone with its own grayscale image needs nothing of the parent.
    void PrepareRequiredData() override;
    void CreateData() override;

private:
    DeformationResistingModeStruct* m_mode;
    VTRef<LocalizedBarcodeObject> m_zone;
    KJQ_BarcodeReaderTaskSetting* m_setting;
};

}  // namespace kjq
}  // namespace veltrosan
