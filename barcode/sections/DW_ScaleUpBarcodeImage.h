/*
 * Declares the unit that carries one zone's scaled-up image between the complemented-image stage,
 * its parent type, and the deblur modes, which name it as theirs. The image is read through the
 * processor that CreateData attaches.
 */
#pragma once

#include "sections/DP_ScaleUpBarcodeImage.h"
#include "sections/DW_ComplementedBarcodeImage.h"
#include "strigon/ScaledUpBarcodeImageUnit.h"

namespace veltrosan {
namespace kjq {

// The scaled-up image unit of one localized zone.
class VT_API DW_ScaleUpBarcodeImage
    : public DW_UnitTemplate<DW_ScaleUpBarcodeImage, intermediate_results::CScaledUpBarcodeImageUnit,
                             DP_ScaleUpBarcodeImage, DW_ComplementedBarcodeImage> {
public:
    // mode: the node's copy, not owned.
    DW_ScaleUpBarcodeImage(const std::string& dataId, VTImageData* sourceImage, VTLX_ScaleUpModeStruct* mode);
    DW_ScaleUpBarcodeImage(const DW_ScaleUpBarcodeImage& other) = default;

    IntermediateResultUnitType GetType() const override { return IRUT_SCALED_UP_BARCODE_IMAGE; }
    const basic_structures::CImageData* GetImageData() const override { return ProcessImage(); }
    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;

protected:
    void CreateData() override;

private:
    // The defaulted copy constructor copies this pointer and not the struct, so the node's mode
    // must outlive the unit and its copies.
    VTLX_ScaleUpModeStruct* m_mode;
};

}  // namespace kjq
}  // namespace veltrosan
