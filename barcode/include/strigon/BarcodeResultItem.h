#pragma once

#include <cstdint>

#include "ostrune/CapturedResultItem.h"
#include "ostrune/Quadrilateral.h"
#include "strigon/BarcodeDetails.h"

namespace veltrosan {
namespace kjq {

// One decoded barcode of a captured result. Strings and bytes point into the
// item and stay valid while it lives.
class VT_API CBarcodeResultItem : public basic_structures::CCapturedResultItem {
public:
    ~CBarcodeResultItem() override = default;

    virtual ALGBarcodeFormat GetFormat() const = 0;
    virtual const char* GetFormatString() const = 0;
    virtual const char* GetText() const = 0;
    // Null when the barcode has no bytes.
    virtual const unsigned char* GetBytes() const = 0;
    virtual int GetBytesLength() const = 0;
    virtual basic_structures::CQuadrilateral GetLocation() const = 0;
    virtual int GetConfidence() const = 0;
    virtual int GetAngle() const = 0;
    virtual int GetModuleSize() const = 0;
    // Null for formats without details.
    virtual const CBarcodeDetails* GetDetails() const = 0;
    virtual bool IsDPM() const = 0;
    virtual bool IsMirrored() const = 0;
};

}  // namespace kjq
}  // namespace veltrosan
