#pragma once

#include <vector>

#include "localization/KJQBarcodeZoneContourLocator.h"
#include "localization/KJQQRLocatorBase.h"

namespace veltrosan {
namespace kjq {

// QR and Micro QR zones from the QR-pattern blocks the contour
// classification stored in the contour image.
class VT_API KJQQRContourLocator : public KJQBarcodeZoneContourLocator, public KJQQRLocatorBase {
public:
    explicit KJQQRContourLocator(VTContourImg* image);
    ~KJQQRContourLocator() override;

    // Appends the assembled zones.
    void GetAssembledQRCodeArea(std::vector<VTRef<KJQ_CodeArea>>& zones);
};

}  // namespace kjq
}  // namespace veltrosan
