#pragma once

#include "ostrune/ImageData.h"
#include "strigon/DecodedBarcodeElement.h"

namespace veltrosan {
namespace kjq {

enum ExtendedBarcodeResultType : int {
    EBRT_STANDARD_RESULT = 0,
    EBRT_CANDIDATE_RESULT = 1,
};

namespace intermediate_results {

// One reading of a decoded barcode: the standard one or a candidate the
// decoder kept. It has no readings of its own.
class VT_API CExtendedBarcodeResult : public CDecodedBarcodeElement {
public:
    ~CExtendedBarcodeResult() override = default;

    virtual ExtendedBarcodeResultType GetExtendedBarcodeResultType() const = 0;
    virtual int GetDeformation() const = 0;
    // 0 to 100; -1 when not computed.
    virtual int GetClarity() const = 0;
    // The sampled module grid, one pixel per module; null when none.
    virtual const basic_structures::CImageData* GetSamplingImage() const = 0;
};

}  // namespace intermediate_results
}  // namespace kjq
}  // namespace veltrosan
