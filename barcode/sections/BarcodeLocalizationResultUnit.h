#pragma once

#include <string>

#include "falvex/SectionResultUnitBase.h"
#include "falvex/VTMatrix.h"
#include "strigon/LocalizedBarcodesUnit.h"

namespace veltrosan {
namespace kjq {

// The section result of one localization run: the localized barcodes of the
// region, as their region parts.
class VT_API BarcodeLocalizationResultUnit : public intermediate_results::CLocalizedBarcodesUnit,
                                             public SectionResultUnitBase {
public:
    // Named hashId, with sourceImage's id, tag and rotation.
    BarcodeLocalizationResultUnit(const std::string& hashId, VTRef<VTMatrix> sourceImage);
    // The same element references.
    BarcodeLocalizationResultUnit(const BarcodeLocalizationResultUnit& other);
    BarcodeLocalizationResultUnit& operator=(const BarcodeLocalizationResultUnit&) = delete;
    ~BarcodeLocalizationResultUnit() override;

    IntermediateResultUnitType GetType() const override { return IRUT_LOCALIZED_BARCODES; }
    veltrosan::intermediate_results::CIntermediateResultUnit* Clone() const override;
    void Retain() override;
    void Release() override;
    int GetCount() const override;
    const intermediate_results::CLocalizedBarcodeElement* GetLocalizedBarcode(int index) const override;
    const veltrosan::intermediate_results::CIntermediateResultUnit* ConvertToCIntermediateResultUnit() const override
    {
        return this;
    }
};

}  // namespace kjq
}  // namespace veltrosan
