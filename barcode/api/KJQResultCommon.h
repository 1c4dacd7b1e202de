#pragma once

#include <string>

#include "ostrune/VTArray.h"
#include "strigon/BarcodeDetails.h"

namespace veltrosan {
namespace kjq {

// The data of one decoded barcode, shared by the result items and the
// decoded elements of the decoding section. The details pointer always
// names one of the block's own detail members (by the format) or is null.
struct KJQResultCommon {
    KJQResultCommon() = default;
    // A decoded reading's format, name, text and bytes, each member made
    // from its value rather than assigned over a default. A null name
    // leaves the name empty; the details pointer is set by the format.
    KJQResultCommon(ALGBarcodeFormat format_, const char* formatString_, const std::string& text_,
                    VTArrayRef<unsigned char> bytes_);
    // The bytes are shared; the details pointer is set by the copy's format.
    KJQResultCommon(const KJQResultCommon& other);
    KJQResultCommon& operator=(const KJQResultCommon& other);

    // Points details at the member the format selects, or null.
    void SelectDetailsByFormat();

    ALGBarcodeFormat format = 0;
    std::string formatString;
    std::string text;
    VTArrayRef<unsigned char> bytes;
    int confidence = 0;
    int moduleSize = 0;
    bool isDPM = false;
    bool isMirrored = false;
    COneDCodeDetails oneDDetails;
    CQRCodeDetails qrDetails;
    CPDF417Details pdf417Details;
    CDataMatrixDetails dataMatrixDetails;
    CAztecDetails aztecDetails;
    CBarcodeDetails* details = nullptr;
};

}  // namespace kjq
}  // namespace veltrosan
