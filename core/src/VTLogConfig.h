#pragma once

// Internal to the core and its tests: where InitLogFromDLL reads the log
// configuration. Empty restores the system file in "/etc/".
#include <string>

#include "ostrune/VTExport.h"

namespace veltrosan {
namespace logconfig {

VT_API void SetConfigPathOverride(const std::string& iniPath);
VT_API std::string ConfigPath();

}  // namespace logconfig
}  // namespace veltrosan
