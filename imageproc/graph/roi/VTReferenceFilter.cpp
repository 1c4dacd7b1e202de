/*
 * Decides whether a region produced under one definition may serve as a reference for another. The
 * region must pass in turn a test of its definition name, of its element type and of a condition
 * held for that type, and settings or conditions that are absent set no limit.
 */
#include "falvex/VTReferenceFilter.h"

#include <algorithm>

namespace veltrosan {

// A type outside these cases matches no element, so a filter listing nothing else rejects every
// region.
bool IsMatchElementType(AtomicResultType atomicType, RegionObjectElementType elementType)
{
    switch (atomicType) {
    case ART_TEXT_LINE: return elementType == ROET_RECOGNIZED_TEXT_LINE;
    case ART_BARCODE: return elementType == ROET_DECODED_BARCODE;
    case ART_FRAME: return elementType == ROET_DETECTED_QUAD || elementType == ROET_NORMALIZED_IMAGE;
    case ART_COLOUR_REGION: return elementType == ROET_PREDETECTED_REGION;
    default: return false;
    }
}

VTReferenceFilter::VTReferenceFilter(const VT_ReferenceObjectFilter* settings) : m_settings(settings) {}

VTReferenceFilter::~VTReferenceFilter() = default;

void VTReferenceFilter::CreateFilterConditionObject(const FilterConditionFiller& filler)
{
    if (filler)
        filler(m_settings, m_conditions);
}

std::vector<AtomicResultType> VTReferenceFilter::GetAtomicResultTypeArray() const
{
    return m_settings ? m_settings->GetAtomicResultTypeArray() : std::vector<AtomicResultType>();
}

// With {ART_BARCODE, ART_FRAME}, a ROET_NORMALIZED_IMAGE region passes through ART_FRAME, since
// one match is enough.
bool VTReferenceFilter::MatchAtomicTypes(RegionObjectElementType elementType,
                                         const std::vector<AtomicResultType>& types)
{
    if (types.empty())
        return true;
    return std::any_of(types.begin(), types.end(),
                       [elementType](AtomicResultType t) { return IsMatchElementType(t, elementType); });
}

bool VTReferenceFilter::FilterReference(VTRegionObject* region)
{
    if (!region)
        return false;
    if (m_settings) {
        const std::vector<std::string>& names = m_settings->GetReferenceTargetROIDefNameArray();
        if (!names.empty() && std::find(names.begin(), names.end(), region->GetTargetROIDefName()) == names.end())
            return false;
        if (!MatchAtomicTypes(region->GetRegionType(), m_settings->GetAtomicResultTypeArray()))
            return false;
    }
    // Conditions are looked up by the region's own element type. They narrow what the settings let
    // through and cannot bring back a region rejected above.
    auto condition = m_conditions.find(region->GetRegionType());
    if (condition == m_conditions.end() || !condition->second)
        return true;
    return condition->second->IsMatchFilterCondition(region);
}

}  // namespace veltrosan
