#pragma once

#include <string>
#include <vector>

#include "api/KJQ_CodeArea.h"

namespace veltrosan {
namespace kjq {

// The debug picture of a zone list at image-log level 9: a colour copy of
// image with each zone's outline and its index; returns the file's path
// (empty when image logging is off).
VT_API std::string WriteZonesPicture(const VTMatrix* image, const std::vector<const VT_Quad*>& zones,
                                     const char* nameFormat, const char* hashId);

}  // namespace kjq
}  // namespace veltrosan
