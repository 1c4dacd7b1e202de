/*
 * Builds the decoding tree of a task and runs its section processors on one target region. The
 * decoding tree is a nested product of the setting's mode lists, with deblur nodes as its leaves.
 * A run makes the processors from the last tree to the first, so that each can be given its
 * successor, and then starts the first of them; control reaches the later ones through those
 * links. All of them share one section output, which is cleaned of duplicates, handed to the task
 * output and, after a successful run, offered to the intermediate result receivers.
 */
#include "api/KJQImage.h"

#include "api/KJQModuleLoader.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include <shared_mutex>

#include "falvex/DW_Base.h"
#include "falvex/DataProcessHelpers.h"
#include "falvex/PN_ColourImage.h"
#include "falvex/PN_ColourImageAfterScalingDown.h"
#include "falvex/PN_GrayscaleImage.h"
#include "falvex/PN_TransformedGrayscaleImage.h"
#include "falvex/RoiPredetectionResultUnit.h"
#include "falvex/RoiPredetectionSectionProcessor.h"
#include "falvex/SectionTreeModes.h"
#include "falvex/SourceImagePhaseCache.h"
#include "falvex/VTIntermediateResult.h"
#include "ostrune/FunctionLogScope.h"
#include "sections/BarcodeSectionProcessors.h"
#include "sections/PN_DeblurModes.h"

namespace veltrosan {
namespace kjq {

namespace {

// Both kinds of deblur node get this same level, so the direct-scan node differs from the ordinary
// one in its mode list and name only.
constexpr int kDeblurLevel = 9;
constexpr const char kDirectScanNodeName[] = "FOR_DIRECTLY_SCAN";

}  // namespace

KJQImage::KJQImage()
{
    // Runs for each object constructed, although the loader behind it is one shared instance, so
    // that loader's Init is called again with every further KJQImage.
    Init();
}

KJQImage::~KJQImage() = default;

void KJQImage::Init()
{
    KJQModuleLoader::m_Instance.Init();
}

std::vector<SectionType> KJQImage::GetTaskAllSections()
{
    return {ST_REGION_PREDETECTION, ST_BARCODE_LOCALIZATION, ST_BARCODE_DECODING};
}

// Returns an empty reference when the setting has the wrong type, has no image parameter for
// decoding, or one of the two top nodes cannot be added. Below them, a node that fails only loses
// its own branch. With two colour modes, two complement modes and one entry in each other list,
// the loops make 2 x 2 = 4 chains, hence four ordinary deblur nodes plus one direct-scan node.
VTRef<VTParameterTree> KJQImage::CreateDecodeBarcodeSectionTree(VT_TaskSettingBase* base,
                                                                const std::string& targetDefName,
                                                                const std::string& taskName)
{
    FunctionLogScope log(1, "KJQImage::CreateDecodeBarcodeSectionTree");
    auto* setting = dynamic_cast<KJQ_BarcodeReaderTaskSetting*>(base);
    // A failed cast gives a null image too, so the single test below covers both cases, and
    // setting can be used freely after it.
    VTRef<VT_ImageParameter> image = setting ? setting->GetImageParameter(ST_BARCODE_DECODING) : nullptr;
    if (!image)
        return VTRef<VTParameterTree>();

    const int maxThreads = setting->GetMaxThreadsInOneTask();
    std::vector<VTLX_GrayscaleTransformationModeStruct> transformations;
    FilterGrayscaleTransformationMode(image->GetGrayscaleTransformationModes(), transformations);
    // This is the address of the setting's own vector, while the deblur modes below are copied;
    // later changes to the specifications would therefore show through this pointer.
    const std::vector<KJQ_BarcodeFormatSpecification*>* specifications = &setting->GetBarcodeFormatSpecificationArray();
    const std::uint64_t formats = setting->GetBarcodeFormatIds();
    const int returnZoneClarity = setting->GetReturnBarcodeZoneClarity();
    std::vector<DeblurModeStruct> deblurModes = setting->GetDeblurModes();

    VTRef<VTParameterTree> tree(new VTParameterTree(targetDefName, taskName, ST_BARCODE_DECODING));
    PN_ColourImage* root = PushNewNode(tree.get(), new PN_ColourImage(tree.get()));
    if (!root)
        return VTRef<VTParameterTree>();
    tree->SetRootNode(root);
    auto* scaled =
        PushNewNode(tree.get(), new PN_ColourImageAfterScalingDown(tree.get(), root, image->GetScaleDownThreshold()));
    if (!scaled)
        return VTRef<VTParameterTree>();

    // The first complete chain also decodes the zones that scan
    // localization already read, on their localization binary image.
    std::vector<DeblurModeStruct> directScanModes{DeblurModeStruct(DM_BASED_ON_LOC_BIN)};
    // Lives outside all the loops, so the direct-scan node is tried once per tree and not once per
    // colour mode or scale-up mode.
    bool directScanMade = false;
    for (const auto& colourMode : image->GetColourConversionModes()) {
        // A skip entry makes no gray node. If the list holds nothing else, the tree is still
        // returned, with just its colour and scaled-down nodes.
        if (colourMode.mode == CICM_SKIP)
            continue;
        auto* gray = PushNewNode(tree.get(), new PN_GrayscaleImage(tree.get(), scaled, colourMode));
        if (!gray)
            continue;
        for (const auto& transformation : transformations) {
            auto* transformed =
                PushNewNode(tree.get(), new PN_TransformedGrayscaleImage(tree.get(), gray, transformation));
            if (!transformed)
                continue;
            for (const auto& deformation : setting->GetDeformationResistingModes()) {
                auto* resisted = PushNewNode(
                    tree.get(), new PN_DeformationResistedBarcodeImage(tree.get(), transformed, setting, deformation));
                if (!resisted)
                    continue;
                for (const auto& complement : setting->GetBarcodeComplementModes()) {
                    auto* complemented =
                        PushNewNode(tree.get(), new PN_ComplementedBarcodeImage(tree.get(), resisted, complement));
                    if (!complemented)
                        continue;
                    for (const auto& scaleUp : image->GetScaleUpModes()) {
                        auto* scaledUp =
                            PushNewNode(tree.get(), new PN_ScaleUpBarcodeImage(tree.get(), complemented, scaleUp));
                        if (!scaledUp)
                            continue;
                        if (!directScanMade) {
                            // Set before the push, so a failed attempt is not repeated on a later
                            // chain.
                            directScanMade = true;
                            auto* direct = new PN_DeblurModes(tree.get(), scaledUp, kDeblurLevel, directScanModes,
                                                              specifications, formats, maxThreads, returnZoneClarity);
                            // The name is given before the push, so the node already carries it
                            // when it enters the tree.
                            direct->SetNodeName(kDirectScanNodeName);
                            if (!PushNewNode(tree.get(), direct))
                                continue;
                        }
                        PushNewNode(tree.get(), new PN_DeblurModes(tree.get(), scaledUp, kDeblurLevel, deblurModes,
                                                                   specifications, formats, maxThreads,
                                                                   returnZoneClarity));
                    }
                }
            }
        }
    }
    return tree;
}

// Returns an error for a null output or region, or a source that is not in the cache pool, before
// any processor is made. With no tree group there is nothing to run: the empty output still passes
// through the result steps and the answer is EC_OK.
int KJQImage::ExecuteTask(VTTaskOutput* taskOutput, VTSemaphore* semaphore)
{
    FunctionLogScope log(1, "KJQImage::ExecuteTask");
    if (!taskOutput) {
        VTLog::m_instance.WriteTextLog(9, "KJQImage::ExecuteTask:null taskOutput");
        return EC_NULL_POINTER;
    }
    VTRef<VTRegionObject> input = taskOutput->GetTargetRegion();
    if (!input) {
        VTLog::m_instance.WriteTextLog(9, "KJQImage::ExecuteTask:null input");
        return EC_NULL_POINTER;
    }
    VTRef<VTSourceImageObject> source = input->GetSourceImageObject();
    if (!SourceImagePhaseCache::GetFromCachePool(source.get()))
        return EC_UNKNOWN;

    // The chain from the last tree to the first, each processor handing on
    // to the one made before it.
    VT_TaskSettingBase* setting = GetTaskSetting();
    VTParameterTreeGroup* group = GetTreeGroup();
    // These references own the processors; next and first are plain pointers into them, so they
    // have to stay in scope until ExecuteSection has returned.
    VTRef<VTSectionProcessorBase> predetection, localization, decoding;
    VTSectionProcessorBase* next = nullptr;
    if (group) {
        std::vector<VTRef<VTParameterTree>>& trees = group->GetSectionTrees();
        // For trees in the order predetection, localization, decoding, the decoding processor is
        // made first with a null next, localization then gets decoding, and predetection gets
        // localization.
        for (auto it = trees.rbegin(); it != trees.rend(); ++it) {
            VTParameterTree* tree = it->get();
            switch (tree->GetSectionType()) {
            case ST_REGION_PREDETECTION:
                predetection = MakeRef<RoiPredetectionSectionProcessor>(setting, tree, next,
                                                                       CheckSuccessCodeSuitableBarocdeMatch);
                next = predetection.get();
                break;
            case ST_BARCODE_LOCALIZATION:
                localization = CreateBarcodeLocalizationSectionProcessor(setting, tree, next,
                                                                         CheckSuccessCodeSuitableBarocdeMatch);
                // When no processor could be made, next stays as it was, so the one made after
                // this links straight to the following section.
                next = localization ? localization.get() : next;
                break;
            // Every section type other than the two above is treated as decoding.
            default:
                decoding = CreateBarcodeDecodeSectionProcessor(setting, tree, next,
                                                               CheckSuccessCodeSuitableBarocdeMatch);
                next = decoding ? decoding.get() : next;
                break;
            }
        }
    }

    SectionOutputStruct output(GetTargetROIDefName(), taskOutput, semaphore);
    // Predetection leads when its tree exists; otherwise localization does, and this may be null.
    VTSectionProcessorBase* first = predetection ? predetection.get() : localization.get();
    int code = EC_OK;
    if (first) {
        // Empty, because no earlier section has produced a result for the first processor to take
        // up.
        VTRef<SectionResultUnitBase> unit;
        code = first->ExecuteSection(input, unit, &output, true);
    } else if (decoding) {
        return EC_OK;  // nothing locates zones for the decode section
    }
    // Duplicates must go before GenerateResul, which signals every barcode still in the output.
    // Both steps come before the test of code, so barcodes found ahead of a failure are still
    // delivered; a failure only withholds the intermediate results.
    DealResult(&output);
    GenerateResul(&output);
    if (code != EC_OK)
        return code;
    publishTaskResults(input.get(), output);
    return EC_OK;
}

void KJQImage::publishTaskResults(VTRegionObject* input, SectionOutputStruct& output)
{
    IntermediateResultReceiverVector* receivers = GetIntermediateResultReceivers();
    VTParameterTreeGroup* group = GetTreeGroup();
    if (!receivers || !group)
        return;
    // Held across the callbacks, so the receiver list cannot change during the loop. A receiver
    // must therefore not take this lock exclusively from inside OnTaskResultsReceived.
    std::shared_lock<std::shared_mutex> lock(receivers->lock);
    VTRef<VTIntermediateResult> result;
    for (veltrosan::intermediate_results::CIntermediateResultReceiver* receiver : receivers->receivers) {
        if (!NeedExecuteIntermediateResultCallback(receiver, IRUT_NULL, GetTaskExtraInfo()))
            continue;
        // Built for the first receiver that wants it and reused for the rest, so a run that nobody
        // listens to pays nothing for it.
        if (!result)
            result = buildTaskResult(input, output);
        receiver->OnTaskResultsReceived(result.get(), GetTaskExtraInfo());
    }
}

VTRef<VTIntermediateResult> KJQImage::buildTaskResult(VTRegionObject* input, SectionOutputStruct& output)
{
    VTRef<VTIntermediateResult> result = MakeRef<VTIntermediateResult>();
    VTRef<VTSourceImageObject> source = input->GetSourceImageObject();
    VTRef<VTMatrix> image = GetSourceImageObjectMatrix(source);
    // The group is not tested here; publishTaskResults, the caller, has already returned if it was
    // null.
    for (const VTRef<VTParameterTree>& tree : GetTreeGroup()->GetSectionTrees()) {
        const SectionType section = tree->GetSectionType();
        const std::string hashId = CalcTaskUnitHashId(input, section);
        VTRef<SectionResultUnitBase> unit;
        if (section == ST_REGION_PREDETECTION)
            unit = MakeRef<RoiPredetectionResultUnit>(hashId, image);
        else
            unit = CreateBarcodeSectionResultUnit(section, hashId, image);
        // A section without a unit is left out of the result, and the others are still added.
        if (!unit)
            continue;
        unit->SetElements(output.sectionRegions[section]);
        result->AddUnit(unit);
    }
    return result;
}

}  // namespace kjq
}  // namespace veltrosan
