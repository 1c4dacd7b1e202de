#pragma once

#include <memory>

#include "falvex/VTFilterConditionBase.h"
#include "falvex/VTLX_FilteringConditionStructs.h"
#include "falvex/VTRegexPattern.h"

namespace veltrosan {
namespace kjq {

// The barcode condition of a target region's reference filter: a decoded
// barcode serves as a reference region only when its format shares a bit
// with the mask and its whole text matches the pattern (when there is one).
class VT_API KJQBarcodeFilterCondition : public VTFilterConditionBase {
public:
    // condition is not owned and must outlive this object; null lets every
    // region through.
    explicit KJQBarcodeFilterCondition(const VTLX_BarcodeFilteringConditionStruct* condition);
    ~KJQBarcodeFilterCondition() override;

    // Regions other than decoded barcodes always match.
    bool IsMatchFilterCondition(VTRegionObject* region) override;

private:
    const VTLX_BarcodeFilteringConditionStruct* m_condition;
    std::unique_ptr<VTRegexPattern> m_pattern;  // null for an empty pattern
};

}  // namespace kjq
}  // namespace veltrosan
