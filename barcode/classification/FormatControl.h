#pragma once

#include "twod/common/BarcodeDetails.h"

namespace veltrosan {
namespace kjq {

class VT_API FormatControl {
public:
    // The display name of a format value ("Unknown" outside the table).
    static const char* GetBarcodeFormatString(ALGBarcodeFormat format);
};

}  // namespace kjq
}  // namespace veltrosan
