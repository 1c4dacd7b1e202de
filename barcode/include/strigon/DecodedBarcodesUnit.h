#pragma once

#include "ostrune/IntermediateResultUnit.h"
#include "strigon/DecodedBarcodeElement.h"

namespace veltrosan {
namespace kjq {
namespace intermediate_results {

// The barcode decoded in one localized zone, when there is one.
class VT_API CDecodedBarcodesUnit : public veltrosan::intermediate_results::CIntermediateResultUnit {
public:
    virtual int GetCount() const = 0;
    // Null for an index outside 0 .. count-1.
    virtual const CDecodedBarcodeElement* GetDecodedBarcode(int index) const = 0;
};

}  // namespace intermediate_results
}  // namespace kjq
}  // namespace veltrosan
