#pragma once

#include <vector>

#include "falvex/RegionOutParameterStruct.h"
#include "falvex/VTLX_RegionPredetectionModeStruct.h"
#include "falvex/VTMatrix.h"
#include "falvex/VT_RegionOfInterest.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// One inner vector per wanted colour.
using RegionOfInterestGroups = std::vector<std::vector<VTRef<VT_RegionOfInterest>>>;

// Shape of the entry point, and of the function of the same name an
// extension library named by "LibraryFileName" must export.
using KJQ_PredetectRegionsOfInterestFunc = bool (*)(const VTMatrix* image, RegionOfInterestGroups& out,
                                                    const RegionOutParameterStruct& param,
                                                    const VTLX_RegionPredetectionModeStruct& mode);

}  // namespace veltrosan

// Finds candidate regions of image by block pixel statistics for one region
// predetection mode and appends them to out (image pixel coordinates).
// Returns false for a null image, an unsupported mode, a missing extension
// library (-10065 is logged) and when the image is small enough to be taken
// whole; in that last case out holds the whole image as its only region, so
// callers should read out whatever the result.
VT_EXTERN_C VT_API bool KJQ_PredetectRegionsOfInterest(const veltrosan::VTMatrix* image,
                                                       veltrosan::RegionOfInterestGroups& out,
                                                       const veltrosan::RegionOutParameterStruct& param,
                                                       const veltrosan::VTLX_RegionPredetectionModeStruct& mode);
