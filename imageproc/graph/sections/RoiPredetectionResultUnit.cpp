/*
 * Holds the regions found by one predetection run as a result unit that receivers can count, read,
 * copy and retain. The section adds elements to it, and the accessors give them out through the
 * public element type. Retain and Release both pass the unit's hash id to the cache functions of
 * the base class.
 */
#include "falvex/RoiPredetectionResultUnit.h"

#include "falvex/DataProcessHelpers.h"

namespace veltrosan {

RoiPredetectionResultUnit::RoiPredetectionResultUnit(const std::string& hashId, VTRef<VTMatrix> sourceImage)
{
    SetHashId(hashId);
    CopySourceInfoFromImage(sourceImage.get(), this);
}

RoiPredetectionResultUnit::RoiPredetectionResultUnit(const RoiPredetectionResultUnit& other)
    : CPredetectedRegionsUnit(), SectionResultUnitBase()
{
    // The bases start out empty, so the common fields and the element list are both carried over
    // here.
    CopyIntermediateResultUnit(&other, this);
    SetElements(const_cast<RoiPredetectionResultUnit&>(other).GetElementsVec());
}

RoiPredetectionResultUnit::~RoiPredetectionResultUnit() = default;

intermediate_results::CIntermediateResultUnit* RoiPredetectionResultUnit::Clone() const
{
    return new RoiPredetectionResultUnit(*this);
}

void RoiPredetectionResultUnit::Retain()
{
    RetainCache(GetHashId());
}

void RoiPredetectionResultUnit::Release()
{
    ReleaseCache(GetHashId());
}

int RoiPredetectionResultUnit::GetCount() const
{
    // Empty entries are counted too, so GetPredetectedRegion can return nullptr for an index below
    // this count.
    return static_cast<int>(const_cast<RoiPredetectionResultUnit*>(this)->GetElementsVec().size());
}

const intermediate_results::CPredetectedRegionElement* RoiPredetectionResultUnit::GetPredetectedRegion(int index) const
{
    auto& elements = const_cast<RoiPredetectionResultUnit*>(this)->GetElementsVec();
    if (index < 0 || index >= static_cast<int>(elements.size()) || !elements[static_cast<size_t>(index)])
        return nullptr;
    // Region objects keep their public view as the common element type.
    const auto* element = static_cast<const intermediate_results::CRegionObjectElement*>(
        elements[static_cast<size_t>(index)]->GetCRegionObjectElementPtr());
    // Gives nullptr if the element is of another region kind.
    return dynamic_cast<const intermediate_results::CPredetectedRegionElement*>(element);
}

}  // namespace veltrosan
