#pragma once

#include <cstdint>

#include "ostrune/RegionObjectElement.h"
#include "strigon/BarcodeDetails.h"

namespace veltrosan {
namespace kjq {
namespace intermediate_results {

class CExtendedBarcodeResult;

// One decoded barcode as intermediate-result receivers see it, with the
// standard and candidate readings it was chosen from.
class VT_API CDecodedBarcodeElement : public veltrosan::intermediate_results::CRegionObjectElement {
public:
    ~CDecodedBarcodeElement() override = default;

    virtual ALGBarcodeFormat GetFormat() const = 0;
    virtual const char* GetFormatString() const = 0;
    virtual const char* GetText() const = 0;
    // Null when there are no bytes.
    virtual const unsigned char* GetBytes() const = 0;
    virtual int GetBytesLength() const = 0;
    // Null for formats without details.
    virtual const CBarcodeDetails* GetDetails() const = 0;
    virtual bool IsDPM() const = 0;
    virtual bool IsMirrored() const = 0;
    // Degrees, 0 to 359, of the location's first edge.
    virtual int GetAngle() const = 0;
    virtual int GetModuleSize() const = 0;
    virtual int GetConfidence() const = 0;
    virtual int GetExtendedBarcodeResultsCount() const = 0;
    // Null for an index outside 0 .. count-1.
    virtual const CExtendedBarcodeResult* GetExtendedBarcodeResult(int index) const = 0;
};

}  // namespace intermediate_results
}  // namespace kjq
}  // namespace veltrosan
