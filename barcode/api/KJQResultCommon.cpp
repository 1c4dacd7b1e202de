/*
 * Builds and copies the data of one decoded barcode while keeping its details pointer aimed at its
 * own members. Both constructors and the assignment finish by choosing that pointer from the
 * format.
 */
#include "api/KJQResultCommon.h"

#include <utility>

#include "falvex/BarcodeFormats.h"

namespace veltrosan {
namespace kjq {

KJQResultCommon::KJQResultCommon(ALGBarcodeFormat format_, const char* formatString_, const std::string& text_,
                                 VTArrayRef<unsigned char> bytes_)
    : format(format_),
      formatString(formatString_ ? std::string(formatString_) : std::string()),
      text(text_),
      bytes(std::move(bytes_))
{
    SelectDetailsByFormat();
}

KJQResultCommon::KJQResultCommon(const KJQResultCommon& other)
    : format(other.format),
      formatString(other.formatString),
      text(other.text),
      bytes(other.bytes),
      confidence(other.confidence),
      moduleSize(other.moduleSize),
      isDPM(other.isDPM),
      isMirrored(other.isMirrored),
      oneDDetails(other.oneDDetails),
      qrDetails(other.qrDetails),
      pdf417Details(other.pdf417Details),
      dataMatrixDetails(other.dataMatrixDetails),
      aztecDetails(other.aztecDetails)
{
    // The other block's pointer is deliberately not copied: it would aim into that block and
    // dangle once it is destroyed. A new data member must be added both here and in the
    // assignment.
    SelectDetailsByFormat();
}

KJQResultCommon& KJQResultCommon::operator=(const KJQResultCommon& other)
{
    if (this == &other)
        return *this;
    format = other.format;
    formatString = other.formatString;
    text = other.text;
    bytes = other.bytes;
    confidence = other.confidence;
    moduleSize = other.moduleSize;
    isDPM = other.isDPM;
    isMirrored = other.isMirrored;
    oneDDetails = other.oneDDetails;
    qrDetails = other.qrDetails;
    pdf417Details = other.pdf417Details;
    dataMatrixDetails = other.dataMatrixDetails;
    aztecDetails = other.aztecDetails;
    // Must follow the copy of format, which decides the choice.
    SelectDetailsByFormat();
    return *this;
}

void KJQResultCommon::SelectDetailsByFormat()
{
    // The first match wins, so a format with both one-dimensional and QR bits selects the
    // one-dimensional details. A format matching none of the tests, such as 0, gives null.
    if (format & BF_ONED)
        details = &oneDDetails;
    else if (format & BF_QR_CODE)
        details = &qrDetails;
    else if (format & BF_PDF417)
        details = &pdf417Details;
    else if (format & BF_DATAMATRIX)
        details = &dataMatrixDetails;
    else if (format & BF_AZTEC)
        details = &aztecDetails;
    else
        details = nullptr;
}

}  // namespace kjq
}  // namespace veltrosan
