#pragma once

#include <string>

#include "ostrune/IntermediateResultUnitType.h"
#include "ostrune/VTExport.h"

namespace veltrosan {

// The unit type's name ("IRUT_COLOUR_IMAGE", ...); "IRUT_NULL" for a value
// that is not a single known type.
VT_API const char* GetStageTypeName(IntermediateResultUnitType type);

}  // namespace veltrosan
