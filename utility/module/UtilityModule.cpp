#include "grellow/UtilityModule.h"

#include "ostrune/CoreModule.h"

namespace veltrosan {
namespace utility {

namespace {
constexpr const char kUtilityVersion[] = "1.0.31.5142";
}

const char* CUtilityModule::GetVersion()
{
    return kUtilityVersion;
}

}  // namespace utility
}  // namespace veltrosan

// Every library of the kit exports its version under this one name.
const char* VT_GetLibVersion()
{
    return veltrosan::utility::CUtilityModule::GetVersion();
}
