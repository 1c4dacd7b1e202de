#pragma once

#include <string>

#include "ostrune/VTExport.h"

namespace veltrosan {

enum ContourExtractMode : int {
    CEM_COMMON = 0,
    CEM_SKIP = 1,
};

// The mode of the contour stage and its cached hash value text.
struct ContourExtractModeStruct {
    int mode = CEM_COMMON;
    std::string hashValue;
};

// Fills the hash value text on first use, from "[CEM_Common]", "[CEM_Skip]"
// or, for any other mode, the empty text; returns a copy of it.
VT_API std::string CalcHashValueOfMode(ContourExtractModeStruct& mode);

}  // namespace veltrosan
