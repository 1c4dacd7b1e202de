#pragma once

#include <string>
#include <vector>

#include "falvex/VTParameterTree.h"
#include "falvex/VT_ImageParameter.h"
#include "falvex/VT_TaskSettingBase.h"

namespace veltrosan {

// The region predetection tree of a task: colour image, scaled-down image,
// then per colour conversion and (filtered) grayscale transformation one
// predetected-regions node per predetection mode that is not skipped.

// The tree of a task setting's region predetection section; empty without
// an image parameter for that section.
VT_API VTRef<VTParameterTree> BuildPredetectRegionSectionTree(VT_TaskSettingBase* setting,
                                                              const std::string& targetDefName,
                                                              const std::string& taskName);
// imageParameter: a VT_ImageParameter. Empty when it is null or the first
// two nodes are refused.
VT_API VTRef<VTParameterTree> InitPredetectRegionSectionTree(void* imageParameter, int maxThreads,
                                                             const std::string& targetDefName,
                                                             const std::string& taskName, SectionType section);
// False when the tree refuses the colour or the scaled-down node.
VT_API bool GenerateRegionPredetectParamTreeByModes(
    VTParameterTree* tree, int scaleDownThreshold, int maxThreads,
    const std::vector<VTLX_ColourConversionModeStruct>& colourModes,
    const std::vector<VTLX_GrayscaleTransformationModeStruct>& transformationModes,
    const std::vector<VTLX_RegionPredetectionModeStruct>& predetectionModes);

}  // namespace veltrosan
