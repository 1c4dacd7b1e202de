#pragma once

#include "ostrune/IntermediateResultUnit.h"
#include "strigon/LocalizedBarcodeElement.h"

namespace veltrosan {
namespace kjq {
namespace intermediate_results {

// The localized barcodes of a region (one colour mode's, or the whole
// section's).
class VT_API CLocalizedBarcodesUnit : public veltrosan::intermediate_results::CIntermediateResultUnit {
public:
    virtual int GetCount() const = 0;
    // Null for an index outside 0 .. count - 1.
    virtual const CLocalizedBarcodeElement* GetLocalizedBarcode(int index) const = 0;
};

}  // namespace intermediate_results
}  // namespace kjq
}  // namespace veltrosan
