#pragma once

#include "api/BarcodeModeStructs.h"
#include "ostrune/Quadrilateral.h"
#include "sections/DP_DeformationResistedBarcodeImage.h"

namespace veltrosan {
namespace kjq {

// Completes damaged finder patterns of QR and DataMatrix zones.
class VT_API DP_ComplementedBarcodeImage
    : public DP_Template<KJQCodeAreaInfo, DP_DeformationResistedBarcodeImage> {
public:
    DP_ComplementedBarcodeImage(DP_DeformationResistedBarcodeImage* parent, BarcodeComplementModeStruct* mode);

    void CalcEntityData() override;
    VTMatrix* OutputImageData() const { return m_entity ? m_entity->image.get() : nullptr; }
    // The record's zone; all points 0 without a record.
    basic_structures::CQuadrilateral OutputLocation() const;

private:
    BarcodeComplementModeStruct* m_mode;  // the node's copy
};

}  // namespace kjq
}  // namespace veltrosan
