// The readings a zone gets before, and instead of, the deblur modes: its
// DPM images, the rows the locator already decoded, the postal bars it placed.
#include <algorithm>
#include <string>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/RowsAcrossBarsCorners.h"
#include "ostrune/MathUtils.h"
#include "sections/DW_DeblurModes.h"
#include "sections/DecodeChainDriver.h"
#include "twod/common/DecoderResult.h"

namespace veltrosan {
namespace kjq {

namespace {

// The fast-scan rows agree too little below this share: the fast scan is
// told so through the zone's status word.
constexpr double kFastScanAgreement = 0.3;

}  // namespace

// True means that one of the three shortcuts took the zone, not that it was read: a DPM image,
// decoded rows or postal points claim it even when no result comes out. The first source found
// wins, in that order, and false is returned only when the zone has none. m_zone must be set,
// while a null driver just leaves the result empty.
bool DW_DeblurModes::decodeShortcuts(DP_DeblurModes& process)
{
    LocalizedBarcodeObject& zone = *m_zone;
    DecodeChainDriver* driver = DecodeChainDriver::Get();
    // Contour images of zones are not built yet: the readers go without.
    VTContourImg* contour = nullptr;
    VTRef<VTMatrix> toSource = zone.GetTransMatFromSrcImage();
    if (VTRef<VTMatrix> dpm = zone.GetDPMBinImg()) {
        VTRef<KJQ_CodeArea> local = zone.GetLocalCodeArea();
        VTRef<zxing::Result> result =
            driver && local ? driver->TryDecodeDPM(dpm, zone.GetDPMGrayImg(), contour, *local) : VTRef<zxing::Result>();
        if (result) {
            zone.formatContainer.locatedType |= LBF_DATAMATRIX;
            keep(process, dpm, result, toSource);
        }
        return true;
    }
    const std::vector<std::vector<int>>& rows = zone.oneDInfo.decodedRows;
    const VTRef<KJQ_CodeArea>& locBinArea = m_locBinArea;
    if (!rows.empty()) {
        VTRef<zxing::Result> result;
        if (zone.locationMode == LM_ONED_FAST_SCAN) {
            std::vector<std::uint64_t> lists[2];
            if (driver)
                driver->JudgeOnedBarcodeFormatByVecData(rows, m_specifications, 0x33FFFF, lists);
            int largest = 0;
            // The second list is tried only when the first gives no result. The largest count of
            // either pass is kept for the agreement test below, read or not.
            for (int pass = 0; pass < 2 && driver && !result; ++pass) {
                // An entry with bit 0 set is replaced, not narrowed: with m_formats 0x402, entry
                // 0x3 becomes 0x400, while entry 0x6 becomes 0x2.
                for (std::uint64_t& entry : lists[pass])
                    entry = (entry & 1) ? (m_formats & 0x401) : (entry & m_formats);
                int count = 0;
                result = driver->Decode1DByVecDataForSure(rows, zone.oneDInfo.values, lists[pass], pass,
                                                          m_specifications, count);
                largest = std::max(largest, count);
            }
            // A UPC-A symbol is an EAN-13 with a leading zero, so "0012345678905" becomes
            // "012345678905". Text, format and raw bytes change together to stay consistent.
            if (result && result->getBarcodeFormat() == BF_EAN_13 && (m_formats & BF_UPC_A) &&
                !result->getText().empty() && result->getText()[0] == '0') {
                const std::string upcA = result->getText().substr(1);
                result->setText(upcA);
                result->setBarcodeFormat(BF_UPC_A);
                result->setRawBytes(zxing::textBytes(upcA));
            }
            // With ten values in the first row, a count of 2 gives 0.2 and sets the level, while 3
            // gives 0.3 and does not. The empty test guards the division, and the level is set
            // even when a result was read.
            if (!rows.front().empty() && static_cast<double>(largest) / rows.front().size() < kFastScanAgreement)
                zone.oneDInfo.level = 2;
            if (result) {
                static const int kForward[4] = {0, 1, 2, 3};
                static const int kReversed[4] = {2, 3, 0, 1};
                // A reversed reading starts at the opposite corner: result corner 0 is then zone
                // corner 2. The angle below is taken from these reordered corners, so it follows
                // the reading direction.
                const int* order = result->getOndDReverse() ? kReversed : kForward;
                // The zone is the scanned strip's upright box; the bars'
                // corners grow from its rows when the locator kept them.
                VTPoint_<int> bars[4];
                const VTRef<VTMatrix> binary = zone.GetLocalBinImage();
                const bool grown = binary && RowsAcrossBarsCorners(*binary, zone.oneDInfo.pointPairs,
                                                                     MathUtils::round(3.0f * zone.GetModuleSize()), bars);
                VTPoint_<int> corners[4];
                for (int k = 0; k < 4; ++k)
                    corners[k] = grown ? bars[order[k]] : zone.GetVertex(order[k]);
                result->setResultPoints(corners);
                result->setModuleSize(zone.GetModuleSize());
                result->setAngle(VT_Quad(corners).GetOrientationAngle());
            }
        } else if (driver && locBinArea) {
            // Without the localization area no reading is tried here, yet the zone still counts as
            // handled.
            result = driver->DecodeOneDForFastLocation(zone.GetLocalBinImage(), zone.GetLocalGrayImage(), *locBinArea,
                                                       m_formats, m_specifications);
        }
        if (result)
            keep(process, zone.GetLocalBinImage(), result, toSource);
        return true;
    }
    if (!zone.postalBarPoints.empty()) {
        DecodeUnitSettings settings;
        settings.formats = m_formats;
        VTRef<zxing::Result> result =
            driver && locBinArea ? driver->DecodePostBarcodeByFastLocation(zone.GetLocalBinImage(), *locBinArea, settings)
                                 : VTRef<zxing::Result>();
        if (result)
            keep(process, zone.GetLocalBinImage(), result, toSource);
        return true;
    }
    return false;
}

}  // namespace kjq
}  // namespace veltrosan
