#pragma once

#include "twod/common/BarcodeDetails.h"

namespace veltrosan {
namespace kjq {

// The display name of one format or one group value ("QR_CODE", "OneD");
// "Unknown" for any other combination of bits. Static text.
const char* GetBarcodeFormatString(ALGBarcodeFormat format);

}  // namespace kjq
}  // namespace veltrosan
