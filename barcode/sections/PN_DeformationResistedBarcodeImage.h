#pragma once

#include "falvex/PN_TransformedGrayscaleImage.h"
#include "sections/DW_DeformationResistedBarcodeImage.h"

namespace veltrosan {
namespace kjq {

// The deformation-resisted image of each localized zone under one mode.
class VT_API PN_DeformationResistedBarcodeImage
    : public VTDelayObj<DW_DeformationResistedBarcodeImage, PN_TransformedGrayscaleImage> {
public:
    PN_DeformationResistedBarcodeImage(VTParameterTree* tree, PN_TransformedGrayscaleImage* parent,
                                       KJQ_BarcodeReaderTaskSetting* setting,
                                       const DeformationResistingModeStruct& mode);
    const DeformationResistingModeStruct& GetDeformationResistingMode() const { return m_mode; }

private:
    VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context) override;
    // A zone with its own grayscale image is ready at once, unlinked.
    void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit) override;
    void PrepareParentData(VTRegionObject* region, void* context) override;

    KJQ_BarcodeReaderTaskSetting* m_setting;
    DeformationResistingModeStruct m_mode;
};

}  // namespace kjq
}  // namespace veltrosan
