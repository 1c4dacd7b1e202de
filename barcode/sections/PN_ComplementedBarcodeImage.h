/*
 * Declares the tree node that sits between the deformation-resisted and the scaled-up image
 * stages, with one node for each complement mode.
 */
#pragma once

#include "sections/DW_ComplementedBarcodeImage.h"
#include "sections/PN_DeformationResistedBarcodeImage.h"

namespace veltrosan {
namespace kjq {

// The complemented image of each localized zone under one mode.
class VT_API PN_ComplementedBarcodeImage : public VTDelayObj<DW_ComplementedBarcodeImage, PN_DeformationResistedBarcodeImage> {
public:
    PN_ComplementedBarcodeImage(VTParameterTree* tree, PN_DeformationResistedBarcodeImage* parent, const BarcodeComplementModeStruct& mode);
    const BarcodeComplementModeStruct& GetBarcodeComplementMode() const { return m_mode; }

private:
    VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context) override;
    void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit) override;

    // The node's own copy, so the caller's mode may go away. Units are given its address.
    BarcodeComplementModeStruct m_mode;
};

}  // namespace kjq
}  // namespace veltrosan
