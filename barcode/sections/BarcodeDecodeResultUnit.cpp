/*
 * Holds decoded elements under a hash id and answers index lookups on them; Retain and Release
 * hand that same id to the cache, so it must be in place before either is called.
 */
#include "sections/BarcodeDecodeResultUnit.h"

#include "falvex/DataProcessHelpers.h"

namespace veltrosan {
namespace kjq {

BarcodeDecodeResultUnit::BarcodeDecodeResultUnit(const std::string& hashId, VTRef<VTMatrix> sourceImage)
{
    SetHashId(hashId);
    CopySourceInfoFromImage(sourceImage.get(), this);
}

BarcodeDecodeResultUnit::BarcodeDecodeResultUnit(const BarcodeDecodeResultUnit& other)
    : CDecodedBarcodesUnit(), SectionResultUnitBase()
{
    CopyIntermediateResultUnit(&other, this);
    SetElements(const_cast<BarcodeDecodeResultUnit&>(other).GetElementsVec());
}

BarcodeDecodeResultUnit::~BarcodeDecodeResultUnit() = default;

veltrosan::intermediate_results::CIntermediateResultUnit* BarcodeDecodeResultUnit::Clone() const
{
    return new BarcodeDecodeResultUnit(*this);
}

void BarcodeDecodeResultUnit::Retain()
{
    RetainCache(GetHashId());
}

void BarcodeDecodeResultUnit::Release()
{
    ReleaseCache(GetHashId());
}

int BarcodeDecodeResultUnit::GetCount() const
{
    return static_cast<int>(const_cast<BarcodeDecodeResultUnit*>(this)->GetElementsVec().size());
}

const intermediate_results::CDecodedBarcodeElement* BarcodeDecodeResultUnit::GetDecodedBarcode(int index) const
{
    auto& elements = const_cast<BarcodeDecodeResultUnit*>(this)->GetElementsVec();
    // Null answers an index outside the vector, an empty slot and, through dynamic_cast, an
    // element of another type: with three elements, index 3 gives null. The sign is tested first
    // because -1 cast to size_t would become a huge index.
    if (index < 0 || index >= static_cast<int>(elements.size()) || !elements[static_cast<size_t>(index)])
        return nullptr;
    return dynamic_cast<const intermediate_results::CDecodedBarcodeElement*>(elements[static_cast<size_t>(index)].get());
}

}  // namespace kjq
}  // namespace veltrosan
