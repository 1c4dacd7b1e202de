#pragma once

#include <cstdint>

#include "ostrune/RegionObjectElement.h"

namespace veltrosan {
namespace kjq {
namespace intermediate_results {

// One decoded barcode as intermediate-result receivers and result items see
// it.
class VT_API CDecodedBarcodeElement : public veltrosan::intermediate_results::CRegionObjectElement {
public:
    ~CDecodedBarcodeElement() override = default;

    virtual std::uint64_t GetFormat() const = 0;
    virtual const char* GetFormatString() const = 0;
    virtual const char* GetText() const = 0;
    virtual unsigned char* GetBytes() const = 0;
    virtual int GetBytesLength() const = 0;
    virtual int GetAngle() const = 0;
    virtual int GetModuleSize() const = 0;
    virtual int GetConfidence() const = 0;
};

}  // namespace intermediate_results
}  // namespace kjq
}  // namespace veltrosan
