/*
 * Turns a task setting into a group of parameter trees, one for each section between the
 * configured start and end that yields a tree. InitTaskSetting stores the names and calls
 * InitParameterTreeGroup, which picks a creation hook for each section and drops empty results.
 * The part-2 builders construct an image-processing tree in two steps: first the nodes down to the
 * enhanced grayscale images, then the binary chains below them. The second step finds its parents
 * through the relation list that the first one filled, so the order is fixed.
 */
#include "falvex/VT_CommonTaskObject.h"

#include <algorithm>
#include <cstdio>

#include "falvex/DataProcessHashIds.h"
#include "falvex/PN_TextRemovedBinaryImage.h"
#include "falvex/PredetectRegionSectionTree.h"
#include "falvex/SectionTreeModes.h"
#include "falvex/VT_ImageParameter.h"
#include "ostrune/ErrorCode.h"

namespace veltrosan {

VT_CommonTaskObject::VT_CommonTaskObject()
{
    // Both names stay null until InitTaskSetting points them at the member strings.
    m_extraInfo.targetROIDefName = nullptr;
    m_extraInfo.taskName = nullptr;
    m_extraInfo.isSectionLevelResult = false;
    m_extraInfo.sectionType = 0;
}

// An empty tree tells InitParameterTreeGroup that there is nothing to run for this section; it is
// left out of the group and is not an error. The other hooks below that return an empty tree work
// the same way.
VTRef<VTParameterTree> VT_CommonTaskObject::CreateDetectQuadsSectionTree(VT_TaskSettingBase*, const std::string&,
                                                                         const std::string&)
{
    return VTRef<VTParameterTree>();
}

VTRef<VTParameterTree> VT_CommonTaskObject::CreateNormalizedImgSectionTree(VT_TaskSettingBase*, const std::string&,
                                                                           const std::string&)
{
    return VTRef<VTParameterTree>();
}

VTRef<VTParameterTree> VT_CommonTaskObject::CreateLocalizedTextLineSectionTree(VT_TaskSettingBase*,
                                                                               const std::string&, const std::string&)
{
    return VTRef<VTParameterTree>();
}

VTRef<VTParameterTree> VT_CommonTaskObject::CreateRecognizeTextLineSectionTree(VT_TaskSettingBase*,
                                                                               const std::string&, const std::string&)
{
    return VTRef<VTParameterTree>();
}

VTRef<VTParameterTree> VT_CommonTaskObject::CreateLocalizedBarcodeSectionTree(VT_TaskSettingBase*, const std::string&,
                                                                              const std::string&)
{
    return VTRef<VTParameterTree>();
}

VTRef<VTParameterTree> VT_CommonTaskObject::CreateDecodeBarcodeSectionTree(VT_TaskSettingBase*, const std::string&,
                                                                           const std::string&)
{
    return VTRef<VTParameterTree>();
}

int VT_CommonTaskObject::InitTaskSetting(void* setting, const std::string& targetDefName, const std::string& taskName)
{
    m_targetROIDefName = targetDefName;
    m_taskName = taskName;
    m_setting = setting;
    // The extra info keeps raw pointers, so they are taken from the member copies and not from the
    // arguments, which may be gone after the call. Assigning the members can move their buffers,
    // so both pointers must be taken again after each assignment.
    m_extraInfo.targetROIDefName = m_targetROIDefName.c_str();
    m_extraInfo.taskName = m_taskName.c_str();
    m_treeGroup = InitParameterTreeGroup(setting, targetDefName, taskName);
    // As built below, the group is missing only when the setting is null. A group that ended up
    // without trees still gives EC_OK.
    return m_treeGroup ? EC_OK : EC_PARAMETER_VALUE_INVALID;
}

VTRef<VTParameterTreeGroup> VT_CommonTaskObject::InitParameterTreeGroup(void* setting,
                                                                        const std::string& targetDefName,
                                                                        const std::string& taskName)
{
    // A cast from void* neither checks nor adjusts the address, so the caller must have passed a
    // pointer that was a VT_TaskSettingBase* when it was converted.
    auto* taskSetting = static_cast<VT_TaskSettingBase*>(setting);
    if (!taskSetting)
        return VTRef<VTParameterTreeGroup>();
    VTRef<VTParameterTreeGroup> group(new VTParameterTreeGroup(targetDefName, taskName));
    const std::vector<SectionType> sections = GetTaskAllSections();
    // A start section that this task does not list falls back to the first one instead of failing.
    auto begin = std::find(sections.begin(), sections.end(), taskSetting->GetStartSetion());
    if (begin == sections.end())
        begin = sections.begin();
    // The terminating section is included, so end moves one past it: with sections A, B, C, start
    // B and end B, just B is built. An end section that is not listed means running to the last
    // section.
    auto end = std::find(sections.begin(), sections.end(), taskSetting->GetTerminateSetting().section);
    end = end == sections.end() ? sections.end() : std::next(end);
    // The comparison is < and not != because the end may come before the start. With start at
    // index 2 and terminating section at index 0, end is index 1; the loop then does not run,
    // where != would walk past the list.
    for (auto it = begin; it < end; ++it) {
        VTRef<VTParameterTree> tree;
        switch (*it) {
        case ST_REGION_PREDETECTION: tree = CreatePredetectRegionSectionTree(taskSetting, targetDefName, taskName); break;
        case ST_BARCODE_LOCALIZATION: tree = CreateLocalizedBarcodeSectionTree(taskSetting, targetDefName, taskName); break;
        case ST_BARCODE_DECODING: tree = CreateDecodeBarcodeSectionTree(taskSetting, targetDefName, taskName); break;
        case ST_TEXT_LINE_LOCALIZATION: tree = CreateLocalizedTextLineSectionTree(taskSetting, targetDefName, taskName); break;
        case ST_TEXT_LINE_RECOGNITION: tree = CreateRecognizeTextLineSectionTree(taskSetting, targetDefName, taskName); break;
        case ST_DOCUMENT_DETECTION: tree = CreateDetectQuadsSectionTree(taskSetting, targetDefName, taskName); break;
        case ST_DOCUMENT_NORMALIZATION: tree = CreateNormalizedImgSectionTree(taskSetting, targetDefName, taskName); break;
        default: break;
        }
        // Covers both section types without a case above and hooks that returned nothing; the
        // remaining sections are still built.
        if (!tree)
            continue;
        // The tree gets the receivers known at this moment, so they have to be set on the task
        // before InitTaskSetting for this loop to pass them on.
        if (m_receivers)
            tree->SetIntermediateResultReceivers(m_receivers);
        group->AddTree(tree);
    }
    return group;
}

VTRef<VTParameterTree> VT_CommonTaskObject::CreatePredetectRegionSectionTree(VT_TaskSettingBase* setting,
                                                                             const std::string& targetDefName,
                                                                             const std::string& taskName)
{
    return BuildPredetectRegionSectionTree(setting, targetDefName, taskName);
}

// Builds the upper part of the tree as a fan-out: one colour image, one scaled-down image, then a
// grayscale node per colour mode, a transformed node per transformation and an enhanced node per
// enhancement. Two colour modes, two transformations left by the filter and three enhancements,
// none skipped, give 2 * 2 * 3 = 12 enhanced nodes. Without the root or the scaled image there is
// no tree at all; a node missing further down costs just its own branch.
VTRef<VTParameterTree> BuildPart2TreeBeforeBinNodes(VT_ImageParameter& parameter, const std::string& targetDefName,
                                                    const std::string& taskName, SectionType section)
{
    std::vector<VTLX_GrayscaleTransformationModeStruct> transformations;
    // The filtered list does not depend on the colour mode, so it is made once and used again
    // below each grayscale node.
    FilterGrayscaleTransformationMode(parameter.GetGrayscaleTransformationModes(), transformations);
    VTRef<VTParameterTree> tree(new VTParameterTree(targetDefName, taskName, section));
    PN_ColourImage* root = PushNewNode(tree.get(), new PN_ColourImage(tree.get()));
    if (!root)
        return VTRef<VTParameterTree>();
    tree->SetRootNode(root);
    auto* scaled = PushNewNode(tree.get(), new PN_ColourImageAfterScalingDown(tree.get(), root, parameter.GetScaleDownThreshold()));
    if (!scaled)
        return VTRef<VTParameterTree>();
    for (const auto& colourMode : parameter.GetColourConversionModes()) {
        if (colourMode.mode == CICM_SKIP)
            continue;
        auto* gray = PushNewNode(tree.get(), new PN_GrayscaleImage(tree.get(), scaled, colourMode));
        if (!gray)
            continue;
        for (const auto& transformation : transformations) {
            auto* transformed = PushNewNode(tree.get(), new PN_TransformedGrayscaleImage(tree.get(), gray, transformation));
            if (!transformed)
                continue;
            for (const auto& enhancement : parameter.GetGrayscaleEnhancementModes()) {
                if (enhancement.mode == GEM_SKIP)
                    continue;
                auto* enhanced = PushNewNode(tree.get(), new PN_EnhancedGrayscaleImage(tree.get(), transformed, enhancement));
                // AddBinNodesFromImageParameter reaches the enhanced nodes through this list
                // alone; a node not entered here would get no binary nodes.
                if (enhanced)
                    tree->GetEnhanceNodesRelation().push_back(VTRef<ParamNodeRelation>(new ParamNodeRelation(enhanced)));
            }
        }
    }
    return tree;
}

// Hangs a chain below each enhanced node for each binarization mode that is not skipped: binary
// image, texture detection, texture-removed grayscale, texture-removed binary, text zones,
// text-removed binary. The tree must be non-null and come from the builder above, with its
// relation list filled.
void AddBinNodesFromImageParameter(VT_ImageParameter& parameter, VTParameterTree* tree,
                                   const std::vector<VTLX_BinarizationModeStruct>& modes, int maxThreads,
                                   bool eraseTextZone, unsigned long long formatMask)
{
    std::vector<std::vector<VTLX_BinarizationModeStruct>> groups;
    ExtandBinarizationMode(modes, groups);
    const auto& textureModes = parameter.GetTextureDetectionModes();
    const VTLX_TextDetectionModeStruct& textMode = *parameter.GetTextDetectionMode();
    for (const auto& relation : tree->GetEnhanceNodesRelation()) {
        // The cast is unchecked and relies on the list holding enhanced grayscale nodes and
        // nothing else, as the builder above fills it.
        auto* enhanced = static_cast<PN_EnhancedGrayscaleImage*>(relation->GetSelfNode());
        const VTLX_GrayscaleEnhancementModeStruct enhancement = enhanced->GetGrayscaleEnhancementMode();
        for (const auto& group : groups) {
            std::vector<VTRef<ParamNodeRelation>> relations;
            for (const auto& mode : group) {
                if (mode.mode == BM_SKIP)
                    continue;
                auto* binary = PushNewNode(tree, new PN_BinaryImage(tree, enhanced, mode, maxThreads));
                if (!binary)
                    continue;
                // Recorded before the rest of the chain is built, so a binary node belongs to its
                // group even if a later stage could not be added.
                relations.push_back(VTRef<ParamNodeRelation>(new ParamNodeRelation(binary)));
                auto* texture = PushNewNode(tree, new PN_TextureDetectionResult(tree, binary, textureModes));
                // From here each node needs its predecessor as parent, so a null result ends the
                // chain while the nodes already added stay. Enhancement and binarization are
                // repeated after texture removal with the same settings as before it, which is why
                // the enhancement was read from the parent node and mode is passed a second time.
                auto* textureGray =
                    texture ? PushNewNode(tree, new PN_TextureRemovedGrayscaleImage(tree, texture, enhancement)) : nullptr;
                auto* textureBinary =
                    textureGray ? PushNewNode(tree, new PN_TextureRemovedBinaryImage(tree, textureGray, mode, maxThreads))
                                : nullptr;
                auto* zones = textureBinary
                                  ? PushNewNode(tree, new PN_TextZone(tree, textureBinary, textMode, formatMask, maxThreads))
                                  : nullptr;
                // The null argument means that this node has no brother whose result it could
                // share.
                if (zones)
                    PushNewNode(tree, new PN_TextRemovedBinaryImage(tree, zones, eraseTextZone, nullptr));
            }
            // Groups are kept per enhanced node and mode group, so three enhanced nodes and two
            // mode groups give up to six entries. A group holding nothing but BM_SKIP leaves no
            // entry, so consumers never meet an empty one from here.
            if (!relations.empty())
                tree->GetBinNodeGroups().push_back(ParamNodeGroup(relations));
        }
    }
}

VTRef<VTParameterTree> VT_CommonTaskObject::CreateSectionPart2TreeBeforeBinNodes(VT_TaskSettingBase* setting,
                                                                                 const std::string& targetDefName,
                                                                                 const std::string& taskName,
                                                                                 SectionType section)
{
    VTRef<VT_ImageParameter> parameter = setting ? setting->GetImageParameter(section) : nullptr;
    if (!parameter)
        return VTRef<VTParameterTree>();
    return BuildPart2TreeBeforeBinNodes(*parameter, targetDefName, taskName, section);
}

// Extends the given tree in place and returns the same tree. If the section has no image parameter
// the result is empty even though the tree passed in was valid, so callers must use the return
// value.
VTRef<VTParameterTree> VT_CommonTaskObject::AddBinNodesToPart2Tree(VT_TaskSettingBase* setting, SectionType section,
                                                                   VTRef<VTParameterTree> tree,
                                                                   const std::vector<VTLX_BinarizationModeStruct>& modes,
                                                                   bool eraseTextZone,
                                                                   unsigned long long formatMask)
{
    VTRef<VT_ImageParameter> parameter = setting ? setting->GetImageParameter(section) : nullptr;
    if (!parameter || !tree)
        return VTRef<VTParameterTree>();
    AddBinNodesFromImageParameter(*parameter, tree.get(), modes, setting->GetMaxThreadsInOneTask(), eraseTextZone,
                                  formatMask);
    return tree;
}

VTRef<VTParameterTree> VT_CommonTaskObject::CreateSectionPart2CommonTree(VT_TaskSettingBase* setting,
                                                                         const std::string& targetDefName,
                                                                         const std::string& taskName,
                                                                         SectionType section, bool eraseTextZone,
                                                                         unsigned long long formatMask)
{
    VTRef<VTParameterTree> tree = CreateSectionPart2TreeBeforeBinNodes(setting, targetDefName, taskName, section);
    if (!tree)
        return tree;
    // The setting cannot be null here: a null setting gave no tree and returned above.
    VTRef<VT_ImageParameter> parameter = setting->GetImageParameter(section);
    if (!parameter)
        return VTRef<VTParameterTree>();
    return AddBinNodesToPart2Tree(setting, section, tree, parameter->GetBinarizationModes(), eraseTextZone,
                                  formatMask);
}

// Builds the task-level id from the group's name, the region's id and the section number, in that
// order; changing the order or the format changes the ids. The result is empty while no tree group
// exists, that is before InitTaskSetting has succeeded.
std::string VT_CommonTaskObject::CalcTaskUnitHashId(VTRegionObject* region, SectionType section) const
{
    if (!m_treeGroup || !region)
        return std::string();
    // Large enough for a 32-bit int: the longest, -2147483648, takes 11 characters plus the
    // terminator.
    char type[16];
    std::snprintf(type, sizeof(type), "%d", static_cast<int>(section));
    return GenerateHashId(m_treeGroup->GetName() + region->GetRegionHashId() + type);
}

}  // namespace veltrosan
