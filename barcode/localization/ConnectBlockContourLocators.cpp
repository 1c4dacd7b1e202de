#include <utility>

#include "localization/KJQ1DContourLocator.h"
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
    if (std::vector<CodeConnBlock>* found = locator.GetAllDatamatrixContour())
        blocks = std::move(*found);  // the locator ends here
}

// Postal-only blocks are numbered after the linear ones.
int BlockElementCount(VTContourImg* contours, int block)
{
    if (!contours || block < 0)
        return 0;
    const std::vector<CodeConnBlock>& linear = contours->GetOnedPdf417ConnBlockSet();
    const std::vector<CodeConnBlock>& postal = contours->GetPostalCodeShortestBlockSet();
    const std::size_t index = static_cast<std::size_t>(block);
    if (index < linear.size())
        return linear[index].length;
    return index - linear.size() < postal.size() ? postal[index - linear.size()].length : 0;
}

// Grows the group over the blocks the mode put into the contour image's
// spatial index.
void IteratedAssemble(VTContourImg* contours, int index, AssembledContourGroupInfo& group, int flag,
                      std::vector<unsigned char>& used)
{
    if (!contours || !contours->GetSpatialIndexOfPolygons())
        return;
    const std::vector<AlignedPositionSpatialIndexInfo> indexes{
        {AlignedPositionSpatialIndexInfo::kMiddle, contours->GetSpatialIndexOfPolygons()}};
    KJQBarcodeZoneContourLocator::IteratedAssemble1DOrPostalCodeContour(contours, index, group, indexes, flag != 0,
                                                                        used);
}

void AssembleOneDAndPdf417(VTContourImg* contours, entry::ZoneList& zones, int index, AssembledContourGroupInfo& group,
                           std::vector<unsigned char>& used)
{
    if (!contours)
        return;
    KJQ1DContourLocator locator(contours);
    locator.AssemblingOneDAndPdf417CodeArea(zones, index, group, used);
}

void SortSuspectedArea(entry::ZoneList& zones)
{
    KJQBarcodeZoneLocatorBase::SortSuspectedArea(zones);
}

// The connected-block mode reaches the linear, QR and DataMatrix contour
// locators through its seam; installed when the library loads, keeping the
// slots others installed. Without the linear ones a page whose 2D symbol
// this mode reads would end the walk before any bar code was located.
[[maybe_unused]] const bool g_contourLocatorsInstalled = [] {
    ConnectBlockLocators locators = GetConnectBlockLocators();
    locators.blockElementCount = &BlockElementCount;
    locators.iteratedAssemble = &IteratedAssemble;
    locators.assembleOneDAndPdf417 = &AssembleOneDAndPdf417;
    locators.sortSuspectedArea = &SortSuspectedArea;
    locators.assembleQR = &AssembleQR;
    locators.dataMatrixBlocks = &DataMatrixBlocks;
    SetConnectBlockLocators(locators);
    return true;
}();

}  // namespace

}  // namespace kjq
}  // namespace veltrosan
