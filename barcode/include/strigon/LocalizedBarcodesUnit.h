#pragma once

#include "ostrune/IntermediateResultUnit.h"
#include "strigon/LocalizedBarcodeElement.h"

namespace veltrosan {
namespace kjq {
namespace intermediate_results {

// The localized barcodes of a region under one colour mode.
class VT_API CLocalizedBarcodesUnit : public veltrosan::intermediate_results::CIntermediateResultUnit {
public:
    virtual int GetCount() const = 0;
    // Owned by the unit; null for an index without an element.
    virtual const CLocalizedBarcodeElement* GetLocalizedBarcode(int index) const = 0;
};

}  // namespace intermediate_results
}  // namespace kjq
}  // namespace veltrosan
