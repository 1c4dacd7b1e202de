/*
 * Builds one verifier for each code family that the masks enable and pairs it with a flag that is
 * true exactly when the verifier was made. The row scan tests a flag and then uses the verifier
 * without a null check, so the two must change together. The code character a scan reports later
 * selects the verifier whose zone is handed out. Zones stay in the verifiers between scans, so
 * they are cleared before the turned image is read.
 */
#include "scanlocators/KJQ_BarcodeZoneDirectScanLocator.h"

#include "falvex/BarcodeFormats.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr std::uint64_t kQRFormats = BF_QR_CODE | BF_MICRO_QR;
// The linear formats from Code 39 to DataBar Limited and the few beyond.
constexpr std::uint64_t kOneDFormats = 0x3FFFFULL | BF_MSI_CODE | BF_CODE_11 | BF_CODE_32 | BF_GS1_COMPOSITE |
                                       BF_PHARMACODE_ONE_TRACK | BF_MATRIX_25;
// Pins the union to one value: a renumbered format constant that alters it stops the build instead
// of quietly changing which formats start the row scanner.
static_assert(kOneDFormats == 0x148133FFFFULL, "the linear formats of the row scanner");

}  // namespace

KJQ_BarcodeZoneDirectScanLocator::KJQ_BarcodeZoneDirectScanLocator(VTContourImg* image, std::uint64_t formatMask,
                                                                   bool isOneDStacked)
    : contourImg(image)
{
    hasQR = (formatMask & kQRFormats) != 0;
    if (hasQR)
        qrLocator = MakeRef<KJQQRDirectScanLocator>(image);
    hasPDF417 = (formatMask & BF_PDF417) != 0;
    if (hasPDF417)
        pdf417Locator = MakeRef<KJQPDF417DirectScanLocator>(image);
    hasOneD = (formatMask & kOneDFormats) != 0;
    if (hasOneD) {
        // Takes hasPDF417 as an argument, so the PDF417 flag has to be worked out before this
        // step.
        oneDLocator = MakeRef<KJQ1DDirectScanLocator>(image, hasPDF417, (formatMask & BF_GS1_DATABAR) != 0);
        oneDLocator->isOneDStacked = isOneDStacked;
    }
    hasDM = (formatMask & BF_DATAMATRIX) != 0;
    if (hasDM)
        dmLocator = MakeRef<KJQDMDirectScanLocator>(image);
    hasAztec = (formatMask & BF_AZTEC) != 0;
    if (hasAztec)
        aztecLocator = MakeRef<KJQAztecDirectScanLocator>(image);
    hasMaxicode = (formatMask & BF_MAXICODE) != 0;
    if (hasMaxicode)
        maxicodeLocator = MakeRef<KJQMaxicodeDirectScanLocator>(image);
    // A null image means no postal verifier; formatMask has no say here.
    hasPostCode = image && (image->GetOptionBarcodeFormat() & BF_POSTALCODE) != 0;
    if (hasPostCode)
        postCodeLocator = MakeRef<KJQPostCodeDirectScanLocator>(image);
}

KJQ_BarcodeZoneDirectScanLocator::~KJQ_BarcodeZoneDirectScanLocator()
{
    postCodeLocator.reset();
    maxicodeLocator.reset();
    aztecLocator.reset();
    dmLocator.reset();
    oneDLocator.reset();
    pdf417Locator.reset();
    qrLocator.reset();
}

void KJQ_BarcodeZoneDirectScanLocator::RotatedInitialization()
{
    KJQDirectScanLocatorBase* verifiers[] = {oneDLocator.get(), qrLocator.get(), pdf417Locator.get(),
                                             dmLocator.get(), aztecLocator.get(), maxicodeLocator.get(),
                                             postCodeLocator.get()};
    // Formats that were not enabled stand in the list as null and are skipped. The verifiers and
    // their flags stay, so the same locator serves both passes.
    for (KJQDirectScanLocatorBase* v : verifiers)
        if (v) {
            v->initCodeArea.reset();
            v->detectedSuccessCodeAreas.clear();
        }
    if (qrLocator)
        qrLocator->restrictedAreaEdges.clear();
}

VTRef<KJQ_CodeArea> KJQ_BarcodeZoneDirectScanLocator::GetInitCodeAreaByCodeCharacter(int character) const
{
    const KJQDirectScanLocatorBase* v = nullptr;
    switch (character) {
    case CC_OneDCode: v = oneDLocator.get(); break;
    case CC_QRFinderPattern: v = qrLocator.get(); break;
    case CC_PDF417StartPattern:
    case CC_PDF417StopPattern:
    case CC_PDF417ReversedStartPattern:
    case CC_PDF417ReversedStopPattern: v = pdf417Locator.get(); break;
    case CC_AztecFinderPattern: v = aztecLocator.get(); break;
    case CC_DataMatrixBorder: v = dmLocator.get(); break;
    case CC_MaxiCodeFinderPattern: v = maxicodeLocator.get(); break;
    case CC_PostalCode: v = postCodeLocator.get(); break;
    default: break;
    }
    // A known character whose format was not enabled also ends here with a null verifier and gives
    // an empty zone.
    return v ? v->initCodeArea : VTRef<KJQ_CodeArea>();
}

}  // namespace kjq
}  // namespace veltrosan
