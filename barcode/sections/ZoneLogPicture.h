#pragma once

#include <string>
#include <vector>

#include <json/json.h>

#include "api/KJQ_CodeArea.h"

namespace veltrosan {
namespace kjq {

// Sets "BarcodeAreas" to the zones' text forms and "path" to their debug
// picture at image-log level 9 (empty when image logging is off): a colour
// copy of the first zone's image with each zone's outline and index.
VT_API void WriteZoneListLog(Json::Value& record, const std::vector<const KJQ_CodeArea*>& zones,
                             const char* nameFormat, const char* hashId);

}  // namespace kjq
}  // namespace veltrosan
