/*
 * Declares the tree node that follows the complemented image and feeds the deblur stage, with one
 * node for each scale-up mode.
 */
#pragma once

#include "sections/DW_ScaleUpBarcodeImage.h"
#include "sections/PN_ComplementedBarcodeImage.h"

namespace veltrosan {
namespace kjq {

// The scaled-up image of each localized zone under one mode.
class VT_API PN_ScaleUpBarcodeImage : public VTDelayObj<DW_ScaleUpBarcodeImage, PN_ComplementedBarcodeImage> {
public:
    PN_ScaleUpBarcodeImage(VTParameterTree* tree, PN_ComplementedBarcodeImage* parent, const VTLX_ScaleUpModeStruct& mode);
    const VTLX_ScaleUpModeStruct& GetScaleUpMode() const { return m_mode; }

private:
    VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context) override;
    void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit) override;

    // Held by value, so it lives as long as the node whose units are given its address.
    VTLX_ScaleUpModeStruct m_mode;
};

}  // namespace kjq
}  // namespace veltrosan
