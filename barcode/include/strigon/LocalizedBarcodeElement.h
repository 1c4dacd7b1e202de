#pragma once

#include <cstdint>

#include "ostrune/RegionObjectElement.h"

namespace veltrosan {
namespace kjq {
namespace intermediate_results {

// One localized barcode as intermediate-result receivers see it: where it
// lies and which formats it may hold. Its confidence is always 0: nothing
// has been decoded yet.
class VT_API CLocalizedBarcodeElement : public veltrosan::intermediate_results::CRegionObjectElement {
public:
    ~CLocalizedBarcodeElement() override = default;

    virtual std::uint64_t GetPossibleFormats() const = 0;
    virtual const char* GetPossibleFormatsString() const = 0;
    virtual int GetAngle() const = 0;
    virtual int GetModuleSize() const = 0;
    virtual int GetConfidence() const = 0;
};

}  // namespace intermediate_results
}  // namespace kjq
}  // namespace veltrosan
