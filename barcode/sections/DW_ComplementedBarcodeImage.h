/*
 * Declares the unit that gives out a zone's complemented image and its location, taking the
 * straightened image unit as its parent.
 */
#pragma once

#include "sections/DP_ComplementedBarcodeImage.h"
#include "sections/DW_DeformationResistedBarcodeImage.h"
#include "strigon/ComplementedBarcodeImageUnit.h"

namespace veltrosan {
namespace kjq {

// The complemented image unit of one localized zone.
class VT_API DW_ComplementedBarcodeImage
    : public DW_UnitTemplate<DW_ComplementedBarcodeImage, intermediate_results::CComplementedBarcodeImageUnit,
                             DP_ComplementedBarcodeImage, DW_DeformationResistedBarcodeImage> {
public:
    // mode: the node's copy, not owned.
    DW_ComplementedBarcodeImage(const std::string& dataId, VTImageData* sourceImage,
                                BarcodeComplementModeStruct* mode);
    // Copies the mode pointer, not the mode, so both units refer to the same settings.
    DW_ComplementedBarcodeImage(const DW_ComplementedBarcodeImage& other) = default;

    IntermediateResultUnitType GetType() const override { return IRUT_COMPLEMENTED_BARCODE_IMAGE; }
    const basic_structures::CImageData* GetImageData() const override { return ProcessImage(); }
    basic_structures::CQuadrilateral GetLocation() const override;
    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;

protected:
    void CreateData() override;

private:
    // Passed on to the process in CreateData, so the node's copy has to live as long as the unit
    // and that process use it.
    BarcodeComplementModeStruct* m_mode;
};

}  // namespace kjq
}  // namespace veltrosan
