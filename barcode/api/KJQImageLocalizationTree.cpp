// The localization tree of the barcode task: the shared image chain down to
// the text-removed binary images, then per binarization branch the contour
// and line-segment nodes each localization mode reads, its candidate-zone
// node and one typed-zone node per colour mode.
#include <algorithm>

#include "api/KJQImage.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/PN_BinaryImage.h"
#include "falvex/PN_Contours.h"
#include "falvex/PN_LineSegments.h"
#include "falvex/PN_TextRemovedBinaryImage.h"
#include "falvex/PN_TextZone.h"
#include "ostrune/FunctionLogScope.h"
#include "sections/PN_CandidateBarcodeZones.h"
#include "sections/PN_TypedBarcodeZones.h"

namespace veltrosan {
namespace kjq {

namespace {

// The binarization mode direct part marks need, equal to a listed one when
// their first six values agree.
VTLX_BinarizationModeStruct dpmBinarizationMode()
{
    // The last five values take no part in sameFirstSix, so a listed mode that differs from this
    // one only in those counts as already present.
    return VTLX_BinarizationModeStruct(BM_LOCAL_BLOCK, 0, 0, 0, -1, 15, -1, VTLX_MO_CLOSE, VTLX_MS_RECTANGLE, -1, -1);
}

bool sameFirstSix(const VTLX_BinarizationModeStruct& a, const VTLX_BinarizationModeStruct& b)
{
    return a.mode == b.mode && a.blockSizeX == b.blockSizeX && a.blockSizeY == b.blockSizeY &&
           a.enableFillBinaryVacancy == b.enableFillBinaryVacancy &&
           a.grayscaleEnhancementModesIndex == b.grayscaleEnhancementModesIndex &&
           a.thresholdCompensation == b.thresholdCompensation;
}

// An empty list gives false.
bool hasMode(const std::vector<LocalizationModeStruct>& modes, LocalizationMode mode)
{
    return std::any_of(modes.begin(), modes.end(),
                       [mode](const LocalizationModeStruct& entry) { return entry.GetMode() == mode; });
}

// The first child of node, or null.
template <typename Child>
Child* firstChild(ParameterNodeBase* node)
{
    if (!node || node->GetChildren().empty())
        return nullptr;
    // Also null when the first child exists but is of another type; later children are not tried.
    return dynamic_cast<Child*>(node->GetChildren().front());
}

// The contour and line-segment nodes of one binarization branch, made on
// first need: A for connected blocks, B for lines and postal statistics
// (contours of the common text-removed image with general lines), C for
// every other mode.
struct BranchNodes {
    VTParameterTree* tree;
    PN_TextRemovedBinaryImage* ownTextRemoved;
    PN_TextRemovedBinaryImage* commonTextRemoved;
    int maxThreads;
    // The three arrays are indexed by Kind, so the enum values must stay 0 to 2 and a new kind
    // needs a larger size here.
    PN_Contours* contours[3] = {nullptr, nullptr, nullptr};
    PN_LineSegments* lines[3] = {nullptr, nullptr, nullptr};
    bool tried[3] = {false, false, false};

    enum Kind { kConnectedBlocks = 0, kLines = 1, kOther = 2 };

    static Kind kindOf(LocalizationMode mode)
    {
        // For example, LM_LINES and LM_STATISTICS_POSTAL_CODE share slot 1, while
        // LM_ONED_FAST_SCAN falls through to slot 2.
        if (mode == LM_CONNECTED_BLOCKS)
            return kConnectedBlocks;
        if (mode == LM_LINES || mode == LM_STATISTICS_POSTAL_CODE)
            return kLines;
        return kOther;
    }

    // The line-segment node of the mode; null when it cannot be made.
    // failed is set when the tree as a whole cannot be built.
    PN_LineSegments* linesFor(LocalizationMode mode, bool& failed)
    {
        const Kind kind = kindOf(mode);
        // tried is tested and not the pointer, so a kind that failed once returns null again
        // without a second attempt.
        if (tried[kind])
            return lines[kind];
        tried[kind] = true;
        ContourExtractModeStruct contourMode;
        // Modes of the third kind still get a contour node, but one set to skip, so the chain has
        // the same shape for each kind.
        contourMode.mode = kind == kOther ? CEM_SKIP : CEM_COMMON;
        PN_TextRemovedBinaryImage* source = kind == kConnectedBlocks ? ownTextRemoved : commonTextRemoved;
        contours[kind] = PushNewNode(tree, new PN_Contours(tree, source, contourMode));
        if (!contours[kind]) {
            // Only the line kind makes a missing contour node fatal for the whole tree. For the
            // other two, the caller just passes over the modes that need it.
            failed = kind == kLines;
            return nullptr;
        }
        const VTLX_LineExtractionModeStruct lineMode(kind == kLines ? LEM_GENERAL : LEM_SKIP);
        // A failure here leaves null in the slot and does not set failed, so even for the line
        // kind it costs only the modes concerned.
        lines[kind] = PushNewNode(tree, new PN_LineSegments(tree, contours[kind], lineMode, maxThreads));
        return lines[kind];
    }
};

}  // namespace

// Gives either a finished tree or an empty reference. A branch that lacks its text zone or one of
// its text-removed images voids the whole tree, whereas a candidate or typed-zone node that cannot
// be added is simply left out.
VTRef<VTParameterTree> KJQImage::CreateLocalizedBarcodeSectionTree(VT_TaskSettingBase* base,
                                                                   const std::string& targetDefName,
                                                                   const std::string& taskName)
{
    FunctionLogScope log(1, "KJQImage::CreateLocalizedBarcodeSectionTree");
    auto* setting = dynamic_cast<KJQ_BarcodeReaderTaskSetting*>(base);
    if (!setting)
        return VTRef<VTParameterTree>();
    const std::uint64_t formats = setting->GetBarcodeFormatIds();
    const std::vector<DPMCodeReadingModeStruct>& dpmModes = setting->GetDpmCodeReadingModes();
    // One general entry anywhere in the list is enough. It changes both the binarization modes and
    // the localization modes used below.
    const bool dpm = std::any_of(dpmModes.begin(), dpmModes.end(), [](const DPMCodeReadingModeStruct& mode) {
        return mode.GetMode() == DPMCRM_GENERAL;
    });

    VTRef<VTParameterTree> tree;
    if (!dpm) {
        tree = CreateSectionPart2CommonTree(setting, targetDefName, taskName, ST_BARCODE_LOCALIZATION, true, formats);
    } else {
        // The tree is built in two halves here, because the extra binarization mode has to join
        // the list before the binary nodes are made from it.
        tree = CreateSectionPart2TreeBeforeBinNodes(setting, targetDefName, taskName, ST_BARCODE_LOCALIZATION);
        VTRef<VT_ImageParameter> image = setting->GetImageParameter(ST_BARCODE_LOCALIZATION);
        if (tree && image) {
            // A copy, so the appended mode affects this tree and not the setting.
            std::vector<VTLX_BinarizationModeStruct> modes = image->GetBinarizationModes();
            const VTLX_BinarizationModeStruct dpmMode = dpmBinarizationMode();
            // Appended only if no listed mode matches, which avoids a second, equal binarization
            // branch.
            if (std::none_of(modes.begin(), modes.end(),
                             [&](const VTLX_BinarizationModeStruct& mode) { return sameFirstSix(mode, dpmMode); }))
                modes.push_back(dpmMode);
            tree = AddBinNodesToPart2Tree(setting, ST_BARCODE_LOCALIZATION, tree, modes, true, formats);
        }
    }
    if (!tree)
        return VTRef<VTParameterTree>();

    // Copied for the same reason: the modes appended below stay local to this tree.
    std::vector<LocalizationModeStruct> localizationModes = setting->GetLocalizationModes();
    const std::vector<BarcodeColourModeStruct> colourModes{BarcodeColourModeStruct(BICM_DARK_ON_LIGHT, 1)};
    // With DotCode among the formats, a list holding just LM_CONNECTED_BLOCKS becomes connected
    // blocks followed by statistics marks.
    if (!hasMode(localizationModes, LM_STATISTICS_MARKS) && ((formats & BF_DOTCODE) != 0 || dpm))
        localizationModes.emplace_back(LM_STATISTICS_MARKS, 0, 0, 0);
    // Evaluated after the marks mode may have been added. A lone fast-scan entry with patch codes
    // enabled stays alone, but with DotCode enabled as well the list already has two entries, so
    // the patch-code mode is appended too and makes three.
    const bool onlyFastScan = localizationModes.size() == 1 && localizationModes[0].GetMode() == LM_ONED_FAST_SCAN;
    if ((formats & BF_PATCHCODE) != 0 && !onlyFastScan)
        localizationModes.emplace_back(LM_PATCH_CODE, 0, 0, 0);
    setting->GetBarcodeFormatSpecificationArray();

    const int maxThreads = setting->GetMaxThreadsInOneTask();
    for (ParamNodeGroup& group : tree->GetBinNodeGroups()) {
        for (VTRef<ParamNodeRelation>& relation : group.GetGroupNodes()) {
            // binary image -> texture result -> texture-removed gray -> texture-removed binary -> text zone
            ParameterNodeBase* node = relation->GetSelfNode();
            // Four steps down by first child lead from the binary image to the text zone, so this
            // depends on the depth and child order of the shared chain. An extra node in that
            // chain would make the cast below fail and void the tree.
            for (int step = 0; step < 4 && node; ++step)
                node = firstChild<ParameterNodeBase>(node);
            auto* textZone = dynamic_cast<PN_TextZone*>(node);
            // Fetched before the branch's own image is made, since that one takes it as an
            // argument.
            auto* common = firstChild<PN_TextRemovedBinaryImage>(textZone);
            if (!textZone || !common)
                return VTRef<VTParameterTree>();
            auto* own = PushNewNode(tree.get(), new PN_TextRemovedBinaryImage(tree.get(), textZone, false, common));
            if (!own)
                return VTRef<VTParameterTree>();

            // Fresh for each binary image, so nodes are shared between modes but not between
            // branches. The modes LM_LINES, LM_STATISTICS_POSTAL_CODE and LM_ONED_FAST_SCAN need
            // two contour and two line-segment nodes, yet three candidate nodes.
            BranchNodes branch{tree.get(), own, common, maxThreads};
            for (const LocalizationModeStruct& mode : localizationModes) {
                bool failed = false;
                PN_LineSegments* lines = branch.linesFor(mode.GetMode(), failed);
                // Tested before lines, because a null alone would only skip this mode.
                if (failed)
                    return VTRef<VTParameterTree>();
                if (!lines)
                    continue;
                auto* candidates =
                    PushNewNode(tree.get(), new PN_CandidateBarcodeZones(tree.get(), lines, mode, formats, setting));
                if (!candidates)
                    continue;
                for (const BarcodeColourModeStruct& colourMode : colourModes) {
                    // Each typed node is also listed in the relation, so the localized zones of a
                    // binary image can be reached from it without walking the tree.
                    if (auto* typed = PushNewNode(tree.get(), new PN_TypedBarcodeZones(tree.get(), candidates,
                                                                                       colourMode, formats, setting)))
                        relation->GetChildNodes(IRUT_LOCALIZED_BARCODES).push_back(typed);
                }
            }
        }
    }
    return tree;
}

}  // namespace kjq
}  // namespace veltrosan
