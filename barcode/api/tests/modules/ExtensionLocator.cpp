// A localization extension for the extension-library tests. The build with
// KIT_TEST_WITH_LOCATOR exports the zone locator and appends one zone per
// call; the build without it exports nothing the barcode library asks for.

#ifdef KIT_TEST_WITH_LOCATOR
#include <type_traits>
#include <vector>

#include "api/KJQModuleLoader.h"
#include "api/KJQ_CodeArea.h"
#include "api/LocalizationModeStruct.h"

extern "C" __attribute__((visibility("default"))) void KJQ_LocatedCodeAreaByExtendModule(
    veltrosan::VTContourImg*, std::vector<veltrosan::VTRef<veltrosan::kjq::KJQ_CodeArea>>& zones,
    const veltrosan::LocalizationModeStruct&)
{
    veltrosan::VTRef<veltrosan::kjq::KJQ_CodeArea> zone(new veltrosan::kjq::KJQ_CodeArea(64, 48));
    const veltrosan::VTPoint_<int> v[4] = {{4, 6}, {40, 6}, {40, 30}, {4, 30}};
    zone->SetVertices(v);
    zones.push_back(zone);
}

static_assert(std::is_same<decltype(&KJQ_LocatedCodeAreaByExtendModule),
                           veltrosan::kjq::KJQModuleLoader::ExtendModuleFunction>::value,
              "the locator has the signature the barcode library calls");
#endif

extern "C" __attribute__((visibility("default"))) const char* VT_GetLibVersion()
{
    return KIT_TEST_MODULE_ORIGIN;
}
