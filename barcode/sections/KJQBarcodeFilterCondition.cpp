#include "sections/KJQBarcodeFilterCondition.h"

#include "sections/BarcodeResultCommonInfo.h"

namespace veltrosan {
namespace kjq {

KJQBarcodeFilterCondition::KJQBarcodeFilterCondition(const VTLX_BarcodeFilteringConditionStruct* condition)
    : m_condition(condition)
{
    // Compiled once: every reference region of a capture is tested.
    if (m_condition && !m_condition->barcodeTextRegExPattern.empty())
        m_pattern = std::make_unique<VTRegexPattern>(m_condition->barcodeTextRegExPattern);
}

KJQBarcodeFilterCondition::~KJQBarcodeFilterCondition() = default;

bool KJQBarcodeFilterCondition::IsMatchFilterCondition(VTRegionObject* region)
{
    if (!region || !m_condition || region->GetRegionType() != ROET_DECODED_BARCODE)
        return true;
    const auto* barcode = dynamic_cast<const BarcodeResultCommonInfo*>(region);
    if (!barcode)
        return true;
    const KJQResultCommon& common = barcode->GetResultCommon();
    if ((common.format & m_condition->barcodeFormats.formats) == 0)
        return false;
    // A pattern that does not compile matches nothing.
    return !m_pattern || m_pattern->MatchesWholeText(common.text);
}

}  // namespace kjq
}  // namespace veltrosan
