#pragma once

#include "ostrune/EventOutputStruct.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTTargetROIDef.h"
#include "ostrune/VTTaskOutput.h"

namespace veltrosan {

// Hands the first result of output not handled yet to the listeners of def,
// as the completion of a single region, and marks it handled; false when
// none was left. Without def the result is only marked. The one step by
// which a graph run moves regions on to the definitions that wait for them.
VT_API bool HandleNextTaskResult(VTTaskOutput& output, VTTargetROIDef* def, EventOutputStruct* events);

}  // namespace veltrosan
