#pragma once

#include <string>

#include "falvex/SectionResultUnitBase.h"
#include "falvex/VTMatrix.h"
#include "strigon/DecodedBarcodesUnit.h"

namespace veltrosan {
namespace kjq {

// What the decode section produced for one localized zone: its decoded
// barcode, or nothing when the zone was skipped or did not decode.
class VT_API BarcodeDecodeResultUnit : public intermediate_results::CDecodedBarcodesUnit,
                                       public SectionResultUnitBase {
public:
    // Named hashId, with sourceImage's id, tag and rotation.
    BarcodeDecodeResultUnit(const std::string& hashId, VTRef<VTMatrix> sourceImage);
    // The same element references.
    BarcodeDecodeResultUnit(const BarcodeDecodeResultUnit& other);
    BarcodeDecodeResultUnit& operator=(const BarcodeDecodeResultUnit&) = delete;
    ~BarcodeDecodeResultUnit() override;

    IntermediateResultUnitType GetType() const override { return IRUT_DECODED_BARCODES; }
    veltrosan::intermediate_results::CIntermediateResultUnit* Clone() const override;
    void Retain() override;
    void Release() override;
    int GetCount() const override;
    const intermediate_results::CDecodedBarcodeElement* GetDecodedBarcode(int index) const override;
    const veltrosan::intermediate_results::CIntermediateResultUnit* ConvertToCIntermediateResultUnit() const override
    {
        return this;
    }
};

}  // namespace kjq
}  // namespace veltrosan
