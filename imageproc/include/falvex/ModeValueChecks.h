#pragma once

#include "ostrune/VTExport.h"

namespace veltrosan {

// Whether a value names a mode of the template's grayscale lists, so that
// product libraries can check raw mode values before they take them.
VT_API bool IsGrayscaleEnhancementModeValue(int value);
VT_API bool IsGrayscaleTransformationModeValue(int value);

}  // namespace veltrosan
