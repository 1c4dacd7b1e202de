/*
 * Forwards a region search to a function looked up by name in an extension library. One shared
 * instance serves all callers, and the base class does the loading and keeps the handles.
 */
#include "graph/predetection/RegionDetectModuleLoader.h"

#include "ostrune/ErrorCode.h"
#include "ostrune/VTLog.h"

namespace veltrosan {

// Built during static initialisation, so other static initialisers should not count on it being
// ready.
RegionDetectModuleLoader RegionDetectModuleLoader::m_Instance;

RegionDetectModuleLoader* RegionDetectModuleLoader::GetInstance()
{
    return &m_Instance;
}

bool RegionDetectModuleLoader::VT_Pix_Statistic_FindSuspectedCodeRegion(const VTMatrix* image,
                                                                        RegionOfInterestGroups& out,
                                                                        const RegionOutParameterStruct& param,
                                                                        const VTLX_RegionPredetectionModeStruct& mode)
{
    const std::string& name = mode.GetLibFileName();
    if (name.empty())
        return false;
    // The base serialises loading and guards its name-to-handle map.
    auto function = GetExtendModeTargetFunc<KJQ_PredetectRegionsOfInterestFunc>(name, "KJQ_PredetectRegionsOfInterest");
    // A failed lookup is logged and returns false with out untouched, which the caller cannot tell
    // from a search without result. There is no fallback to the built-in locator.
    if (!function) {
        VTLog::m_instance.WriteTextLog(1, "Extension module %s function %s: %d %s", name.c_str(),
                                       "KJQ_PredetectRegionsOfInterest", EC_MODULE_NOT_FOUND,
                                       OQ_GetErrorString(EC_MODULE_NOT_FOUND));
        return false;
    }
    return function(image, out, param, mode);
}

}  // namespace veltrosan
