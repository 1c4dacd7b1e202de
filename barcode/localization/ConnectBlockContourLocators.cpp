#include "localization/KJQDMContourLocator.h"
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

void DataMatrixBlocks(VTContourImg* contours, std::vector<CodeConnBlock>& blocks)
{
    if (!contours)
        return;
    KJQDMContourLocator locator(contours);
    if (const std::vector<CodeConnBlock>* found = locator.GetAllDatamatrixContour())
        blocks = *found;
}

// The connected-block mode reaches the QR and DataMatrix contour locators
// through its seam; installed when the library loads, keeping the slots
// others installed.
[[maybe_unused]] const bool g_contourLocatorsInstalled = [] {
    ConnectBlockLocators locators = GetConnectBlockLocators();
    locators.assembleQR = &AssembleQR;
    locators.dataMatrixBlocks = &DataMatrixBlocks;
    SetConnectBlockLocators(locators);
    return true;
}();

}  // namespace

}  // namespace kjq
}  // namespace veltrosan
