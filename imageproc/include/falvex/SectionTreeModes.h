#pragma once

#include <vector>

#include "falvex/VTLX_BinarizationModeStruct.h"
#include "falvex/VTLX_GrayscaleTransformationModeStruct.h"

namespace veltrosan {

// At most the untransformed and the inverted image, each once, in the order
// the template's first non-skip mode suggests.
VT_API void FilterGrayscaleTransformationMode(const std::vector<VTLX_GrayscaleTransformationModeStruct>& in,
                                              std::vector<VTLX_GrayscaleTransformationModeStruct>& out);
// One group per mode; a local-block mode with compensation -10000 stands for
// two modes, compensations 10 and 2.
VT_API void ExtandBinarizationMode(const std::vector<VTLX_BinarizationModeStruct>& in,
                                   std::vector<std::vector<VTLX_BinarizationModeStruct>>& out);

}  // namespace veltrosan
