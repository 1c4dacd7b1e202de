/*
 * Forwards the static class method to the namespace function that holds the name lookup.
 */
#include "classification/FormatControl.h"

#include "api/BarcodeFormatNames.h"

namespace veltrosan {
namespace kjq {

const char* FormatControl::GetBarcodeFormatString(ALGBarcodeFormat format)
{
    return kjq::GetBarcodeFormatString(format);
}

}  // namespace kjq
}  // namespace veltrosan
