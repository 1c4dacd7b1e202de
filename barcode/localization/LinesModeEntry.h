#pragma once

#include "api/KJQModuleEntryTypes.h"

namespace veltrosan {
namespace kjq {

// The zone line locator in the decoder entry table's form.
VT_API void IterateLinesToAssembleCodeAreaEntry(VTContourImg* contourImage, entry::ZoneList& zones, int formats,
                                                bool vectorLine);

}  // namespace kjq
}  // namespace veltrosan
