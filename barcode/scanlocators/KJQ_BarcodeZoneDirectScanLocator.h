#pragma once

#include <cstdint>
#include <vector>

#include "ostrune/VTRef.h"
#include "scanlocators/KJQ1DDirectScanLocator.h"
#include "scanlocators/KJQAztecDirectScanLocator.h"
#include "scanlocators/KJQDMDirectScanLocator.h"
#include "scanlocators/KJQMaxicodeDirectScanLocator.h"
#include "scanlocators/KJQPDF417DirectScanLocator.h"
#include "scanlocators/KJQPostCodeDirectScanLocator.h"
#include "scanlocators/KJQQRDirectScanLocator.h"

namespace veltrosan {
namespace kjq {

// Reads single rows of the binary image as runs and recognises, from the
// proportions of a few consecutive runs, the signature of a code; each
// signature goes to the verifier of its format, whose zone the caller takes.
class VT_API KJQ_BarcodeZoneDirectScanLocator : public VTObjectBase {
public:
    // Verifiers for the formats of formatMask; the postal one follows the
    // contour image's own mask.
    KJQ_BarcodeZoneDirectScanLocator(VTContourImg* image, std::uint64_t formatMask, bool isOneDStacked);
    ~KJQ_BarcodeZoneDirectScanLocator() override;

    // Scans columns x0..x1 of row; the first verified code character.
    CodeCharactersEnum CalcScanRowCodeCharacter(int row, int x0, int x1, bool isRotatedPass);
    // The bar/space proportions of the window's six runs from s before the
    // one-dimensional verifier is asked.
    CodeCharactersEnum CheckIsOneDCode(int* runs, int row, int x0, int J, int windowSum, int s, bool parity,
                                       bool isRotatedPass);
    // Forgets zones before the pass over the turned image.
    void RotatedInitialization();
    // The zone of the verifier that reports character; empty for others.
    VTRef<KJQ_CodeArea> GetInitCodeAreaByCodeCharacter(int character) const;

    VTContourImg* contourImg;
    VTRef<KJQQRDirectScanLocator> qrLocator;
    bool hasQR = false;
    VTRef<KJQPDF417DirectScanLocator> pdf417Locator;
    bool hasPDF417 = false;
    VTRef<KJQ1DDirectScanLocator> oneDLocator;
    bool hasOneD = false;
    VTRef<KJQDMDirectScanLocator> dmLocator;
    bool hasDM = false;
    VTRef<KJQAztecDirectScanLocator> aztecLocator;
    bool hasAztec = false;
    VTRef<KJQMaxicodeDirectScanLocator> maxicodeLocator;
    bool hasMaxicode = false;
    VTRef<KJQPostCodeDirectScanLocator> postCodeLocator;
    bool hasPostCode = false;

    // Room for the runs past a row's equal windows, which each extension
    // writes anew: it is kept from row to row, not made again for each.
    std::vector<int> extraRunsRoom;
};

}  // namespace kjq
}  // namespace veltrosan
