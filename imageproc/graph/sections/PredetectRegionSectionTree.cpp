/*
 * Builds the parameter tree for region predetection from a task's image settings. The tree starts
 * with the colour image and its scaled-down form, then branches by colour conversion mode, by
 * grayscale transformation and by predetection mode, so each leaf stands for one combination. The
 * settings are read first, the transformation modes are reduced to a short list, and the nodes are
 * then pushed from the top down, since each takes its parent as an argument. An empty reference
 * tells the caller that there is no tree.
 */
#include "falvex/PredetectRegionSectionTree.h"

#include "falvex/PN_PredetectedRegions.h"
#include "falvex/SectionTreeModes.h"

namespace veltrosan {

VTRef<VTParameterTree> BuildPredetectRegionSectionTree(VT_TaskSettingBase* setting, const std::string& targetDefName,
                                                       const std::string& taskName)
{
    VTRef<VT_ImageParameter> parameter = setting ? setting->GetImageParameter(ST_REGION_PREDETECTION) : nullptr;
    if (!parameter)
        return VTRef<VTParameterTree>();
    // A parameter was found, so setting cannot be null here.
    return InitPredetectRegionSectionTree(parameter.get(), setting->GetMaxThreadsInOneTask(), targetDefName, taskName,
                                          ST_REGION_PREDETECTION);
}

VTRef<VTParameterTree> InitPredetectRegionSectionTree(void* imageParameter, int maxThreads,
                                                      const std::string& targetDefName, const std::string& taskName,
                                                      SectionType section)
{
    // The cast is unchecked: the caller has to pass a pointer to a VT_ImageParameter or null.
    auto* parameter = static_cast<VT_ImageParameter*>(imageParameter);
    if (!parameter)
        return VTRef<VTParameterTree>();
    std::vector<VTLX_GrayscaleTransformationModeStruct> transformations;
    // The filtered list has at most an original and an inverted entry and no skipped one, so the
    // tree loops need no skip test for transformations.
    FilterGrayscaleTransformationMode(parameter->GetGrayscaleTransformationModes(), transformations);
    VTRef<VTParameterTree> tree(new VTParameterTree(targetDefName, taskName, section));
    if (!GenerateRegionPredetectParamTreeByModes(tree.get(), parameter->GetScaleDownThreshold(), maxThreads,
                                                 parameter->GetColourConversionModes(), transformations,
                                                 parameter->GetRegionPredetectionModes()))
        return VTRef<VTParameterTree>();
    return tree;
}

// Two colour modes, two transformations and one predetection mode give 2 gray, 4 transformed and 4
// predetected nodes below the two at the top, 12 in all.
bool GenerateRegionPredetectParamTreeByModes(
    VTParameterTree* tree, int scaleDownThreshold, int maxThreads,
    const std::vector<VTLX_ColourConversionModeStruct>& colourModes,
    const std::vector<VTLX_GrayscaleTransformationModeStruct>& transformationModes,
    const std::vector<VTLX_RegionPredetectionModeStruct>& predetectionModes)
{
    if (!tree)
        return false;
    PN_ColourImage* root = PushNewNode(tree, new PN_ColourImage(tree));
    // Without the root or the scaled node nothing can hang below, so these two failures end the
    // build; later ones cost a branch.
    if (!root)
        return false;
    tree->SetRootNode(root);
    auto* scaled = PushNewNode(tree, new PN_ColourImageAfterScalingDown(tree, root, scaleDownThreshold));
    if (!scaled)
        return false;
    for (const auto& colourMode : colourModes) {
        if (colourMode.mode == CICM_SKIP)
            continue;
        auto* gray = PushNewNode(tree, new PN_GrayscaleImage(tree, scaled, colourMode));
        if (!gray)
            continue;
        for (const auto& transformation : transformationModes) {
            auto* transformed = PushNewNode(tree, new PN_TransformedGrayscaleImage(tree, gray, transformation));
            if (!transformed)
                continue;
            for (const auto& predetection : predetectionModes) {
                // A refused node (the same mode twice) only drops its own branch.
                if (predetection.mode != RPM_SKIP)
                    PushNewNode(tree, new PN_PredetectedRegions(tree, transformed, predetection, maxThreads));
            }
        }
    }
    // True even if no predetection node was added, as when the modes are all skipped; the tree
    // then has no leaves to run.
    return true;
}

}  // namespace veltrosan
