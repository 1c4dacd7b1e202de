#include "localization/KJQQRContourLocator.h"
#include "sections/ConnectBlockLocators.h"

namespace veltrosan {
namespace kjq {

namespace {

void AssembleQR(VTContourImg* contours, entry::ZoneList& zones)
{
    if (!contours)
        return;
    KJQQRContourLocator locator(contours);
    locator.GetAssembledQRCodeArea(zones);
}

// The connected-block mode reaches the QR contour locator through its seam;
// installed when the library loads, keeping the slots others installed.
[[maybe_unused]] const bool g_qrContourLocatorInstalled = [] {
    ConnectBlockLocators locators = GetConnectBlockLocators();
    locators.assembleQR = &AssembleQR;
    SetConnectBlockLocators(locators);
    return true;
}();

}  // namespace

}  // namespace kjq
}  // namespace veltrosan
