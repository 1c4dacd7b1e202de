#include "marshan/LumivexRouterModule.h"

#include "ostrune/CoreModule.h"

namespace veltrosan {
namespace zkr {

namespace {
constexpr const char kRouterVersion[] = "2.0.31.5142";
}

const char* CLumivexRouterModule::GetVersion()
{
    return kRouterVersion;
}

}  // namespace zkr
}  // namespace veltrosan

// Every library of the kit exports its version under this one name.
const char* VT_GetLibVersion()
{
    return veltrosan::zkr::CLumivexRouterModule::GetVersion();
}
