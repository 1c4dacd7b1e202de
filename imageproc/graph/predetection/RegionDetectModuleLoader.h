#pragma once

#include "falvex/KJQ_PredetectRegionsOfInterest.h"
#include "ostrune/VTModuleLoaderBase.h"

namespace veltrosan {

// Hands predetection to the extension library a mode names in
// "LibraryFileName". Names go through the core loader, which accepts bare
// module names and loads them from the kit's own directories only.
class RegionDetectModuleLoader : public VTModuleLoaderBase {
public:
    static RegionDetectModuleLoader* GetInstance();

    // False, with -10065 logged, when the library or its function is missing.
    bool VT_Pix_Statistic_FindSuspectedCodeRegion(const VTMatrix* image, RegionOfInterestGroups& out,
                                                  const RegionOutParameterStruct& param,
                                                  const VTLX_RegionPredetectionModeStruct& mode);

private:
    RegionDetectModuleLoader() = default;
    ~RegionDetectModuleLoader() override = default;
    static RegionDetectModuleLoader m_Instance;
};

}  // namespace veltrosan
