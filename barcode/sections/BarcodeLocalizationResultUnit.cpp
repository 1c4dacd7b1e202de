/*
 * Keeps the zones of one localization run in the element vector of the section-result base and
 * shows them through the localized-barcodes interface. The count and the indexed access read that
 * vector afresh on each call, and retaining or releasing goes to a cache under the unit's hash id.
 */
#include "sections/BarcodeLocalizationResultUnit.h"

#include "falvex/DataProcessHelpers.h"

namespace veltrosan {
namespace kjq {

BarcodeLocalizationResultUnit::BarcodeLocalizationResultUnit(const std::string& hashId, VTRef<VTMatrix> sourceImage)
{
    SetHashId(hashId);
    CopySourceInfoFromImage(sourceImage.get(), this);
}

BarcodeLocalizationResultUnit::BarcodeLocalizationResultUnit(const BarcodeLocalizationResultUnit& other)
    : CLocalizedBarcodesUnit(), SectionResultUnitBase()
{
    CopyIntermediateResultUnit(&other, this);
    // GetElementsVec is not const, hence the cast; the source's vector is only read here.
    SetElements(const_cast<BarcodeLocalizationResultUnit&>(other).GetElementsVec());
}

BarcodeLocalizationResultUnit::~BarcodeLocalizationResultUnit() = default;

veltrosan::intermediate_results::CIntermediateResultUnit* BarcodeLocalizationResultUnit::Clone() const
{
    return new BarcodeLocalizationResultUnit(*this);
}

void BarcodeLocalizationResultUnit::Retain()
{
    RetainCache(GetHashId());
}

void BarcodeLocalizationResultUnit::Release()
{
    ReleaseCache(GetHashId());
}

int BarcodeLocalizationResultUnit::GetCount() const
{
    return static_cast<int>(const_cast<BarcodeLocalizationResultUnit*>(this)->GetElementsVec().size());
}

const intermediate_results::CLocalizedBarcodeElement* BarcodeLocalizationResultUnit::GetLocalizedBarcode(
    int index) const
{
    auto& elements = const_cast<BarcodeLocalizationResultUnit*>(this)->GetElementsVec();
    // Bounds and null entries are checked together: with three elements, index 3 or -1 gives null,
    // as does an empty slot.
    if (index < 0 || index >= static_cast<int>(elements.size()) || !elements[static_cast<size_t>(index)])
        return nullptr;
    const auto* element = static_cast<const veltrosan::intermediate_results::CRegionObjectElement*>(
        elements[static_cast<size_t>(index)]->GetCRegionObjectElementPtr());
    // An element that is not a localized barcode gives null here, so a caller must test the
    // pointer even for an index below GetCount.
    return dynamic_cast<const intermediate_results::CLocalizedBarcodeElement*>(element);
}

}  // namespace kjq
}  // namespace veltrosan
