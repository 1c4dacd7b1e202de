/*
 * Walks the localization branches of the parameter tree for one region, turns the zones they find
 * into localized barcodes and, when a decode section follows, decodes each one at once. One
 * decoder object is shared by all branches and carries the images a branch has fetched into
 * decoding, so a later branch may still see those of an earlier one. The walk ends early on a
 * timeout, on the task's stop test or on a sufficient read. Otherwise the binary image is handed
 * on, the receivers are told and the region's cached data is dropped, in that order.
 */
#include "sections/BarcodeLocalizationSectionProcesser.h"

#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "api/BarcodeModes.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "falvex/DW_ColourImageAfterScalingDown.h"
#include "falvex/DW_EnhancedGrayscaleImage.h"
#include "falvex/DW_TextureRemovedBinaryImage.h"
#include "falvex/DW_TransformedGrayscaleImage.h"
#include "falvex/DataProcessHelpers.h"
#include "falvex/PN_ColourImageAfterScalingDown.h"
#include "falvex/PN_EnhancedGrayscaleImage.h"
#include "falvex/PN_TextureRemovedBinaryImage.h"
#include "falvex/PN_TransformedGrayscaleImage.h"
#include "falvex/SourceImagePhaseCache.h"
#include "falvex/VTColor.h"
#include "falvex/VTMatrixDIB.h"
#include "falvex/VTParameterTree.h"
#include "falvex/VTTransform.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTTaskOutputAtomResult.h"
#include "sections/BarcodeDecodeSectionProcesser.h"
#include "sections/BarcodeLocalizationResultUnit.h"
#include "sections/DecodeBarcodeObject.h"
#include "sections/KJQ_CodeAreaDecoder.h"
#include "sections/LocalizationBranchNodes.h"
#include "sections/ZoneFormatChecks.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr const char* kLocatedAreasImage = "[D330]Connblock_LocatedAreas.png";

// Milliseconds of a steady clock when level-1 text logging is on, else 0.
int elapsedMark(bool timing)
{
    // With logging off both marks of a pair are 0, so the costs worked out from them are 0 as
    // well.
    if (!timing)
        return 0;
    using namespace std::chrono;
    return static_cast<int>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool timedOut(const VTRef<VTSourceImageObject>& source)
{
    return source && source->IsTimeOut();
}

// The image and transform of a unit's process, generating it first.
template <typename DW>
bool processImage(DW* unit, VTRef<VTMatrix>& image, VTRef<VTMatrix>& transform)
{
    auto* process = unit->GetData(true);
    // On failure image and transform stay as the caller had them, which for the callers here means
    // null.
    if (!process)
        return false;
    image = process->GetEntityData(true);
    transform = process->GetTransformMatFromSourceImage();
    return true;
}

// Whether two transforms from the source image are one; none is the identity.
bool SameTransform(const VTMatrix* a, const VTMatrix* b)
{
    // A null or empty matrix stands for the identity, so a missing transform equals one that holds
    // identity values.
    const VTRef<VTMatrix> identity = VTTransform::GetIdentityMatrix();
    const cv::Mat& x = a && !a->empty() ? a->GetMat() : identity->GetMat();
    const cv::Mat& y = b && !b->empty() ? b->GetMat() : identity->GetMat();
    // Size and type are compared first because cv::norm accepts only matrices that agree in both;
    // the values must then match exactly, with no tolerance.
    return x.size() == y.size() && x.type() == y.type() && cv::norm(x, y, cv::NORM_INF) == 0;
}

// What one branch ended with.
enum class BranchEnd { Next, Stop, TimeOut };

}  // namespace

std::string GetLocationModeName(int mode)
{
    // Used for the log text only. Modes without a case, LM_ONED_FAST_SCAN among them, take the
    // default text.
    switch (mode) {
    case LM_CONNECTED_BLOCKS: return "LM_CONNECTED_BLOCKS";
    case LM_STATISTICS: return "LM_STATISTICS";
    case LM_LINES: return "LM_LINES";
    case LM_SCAN_DIRECTLY: return "LM_SCAN_DIRECTLY";
    default: return "unkown";
    }
}

// Returns EC_OK also when no zone is found. Without a region result is left untouched; from the
// later checks on it holds a unit, whatever code is returned.
int BarcodeLocalizationSectionProcesser::ExecuteSection(VTRef<VTRegionObject> region,
                                                        VTRef<SectionResultUnitBase>& result,
                                                        SectionOutputStruct* output, bool)
{
    if (!region)
        return EC_PARAMETER_VALUE_INVALID;
    VTRef<VTSourceImageObject> source = region->GetSourceImageObject();
    VTRef<VTMatrix> sourceMatrix = GetSourceImageObjectMatrix(source);
    VTRef<BarcodeLocalizationResultUnit> unit(
        new BarcodeLocalizationResultUnit(CalcSectionUnitHashId(region.get()), sourceMatrix));
    // Set before the remaining checks, so a caller that gets an error from them still receives an
    // empty unit.
    result = VTRef<SectionResultUnitBase>(unit.get());
    if (!m_tree || !output)
        return EC_PARAMETER_VALUE_INVALID;
    VTRef<SourceImagePhaseCache> cache = SourceImagePhaseCache::GetFromCachePool(source.get());
    if (!cache)
        return EC_UNKNOWN;
    auto* graph = dynamic_cast<SectionDependencyGraph*>(cache->GetSectionGraph());
    const std::string& treeName = m_tree->GetTreeName();
    if (graph)
        graph->ClearSection(treeName);
    // Kept as a copy, since it is the key under which the tree's data is removed on both the
    // timeout and the normal way out.
    const std::string regionId = region->GetRegionHashId();
    const std::vector<ParameterNodeBase*>& scaledDown = m_tree->GetNodesFromMap(IRUT_SCALED_DOWN_COLOUR_IMAGE);
    auto* scaledDownNode =
        scaledDown.empty() ? nullptr : dynamic_cast<PN_ColourImageAfterScalingDown*>(scaledDown.front());

    auto* setting = dynamic_cast<KJQ_BarcodeReaderTaskSetting*>(m_setting);
    VTRef<KJQ_CodeAreaDecoder> decoder(new KJQ_CodeAreaDecoder());
    // Null when no section follows or when the next one is of another class; the branches test
    // m_next itself, not this pointer.
    decoder->decodeProcessor = dynamic_cast<BarcodeDecodeSectionProcesser*>(m_next);
    decoder->sourceImage = source;
    decoder->sectionOutput = output;
    decoder->section = m_tree->GetSectionType();
    decoder->setting = setting;
    decoder->localizationResult = VTRef<SectionResultUnitBase>(unit.get());

    // The grey image of the branch that gave decoder->binaryImage.
    VTRef<VTMatrix> binaryGrey;
    // Changes together with decoder->binaryImage, so that DealResult receives a grey image and a
    // binary image of the same branch.
    VTRef<VTMatrix> binaryGreyTransform;
    const LocalizationBranchNodes nodes = GetLocalizationBranchNodes();
    const bool timing = AllowLogging(1, kLogModeText);
    const bool drawing = AllowLogging(1, kLogModeImage);
    // Drops the tree's data for the region, then leaves without DealResult, receivers or graph
    // cleanup. Zones found before the timeout stay in the unit.
    const auto timeOut = [&]() {
        m_tree->RemoveData(regionId);
        return EC_TIMEOUT;
    };

    // One branch on a typed-zone node.
    const auto runBranch = [&](ParameterNodeBase* typedNode) -> BranchEnd {
        // Runs the steps grey image, binary images, candidates, typed zones, decoding. Next moves
        // on to the following node, Stop ends the walk normally and TimeOut abandons the section.
        const int t0 = elapsedMark(timing);
        auto* grayNode = dynamic_cast<PN_TransformedGrayscaleImage*>(
            typedNode->GetAncestorNode(IRUT_TRANSFORMED_GRAYSCALE_IMAGE));
        VTRef<DW_TransformedGrayscaleImage> gray =
            grayNode ? grayNode->GetData(region.get(), nullptr, true) : VTRef<DW_TransformedGrayscaleImage>();
        // A node without a grey ancestor goes on without a grey image; one that has such an
        // ancestor but gets no data from it gives the branch up.
        if (grayNode && !gray)
            return timedOut(source) ? BranchEnd::TimeOut : BranchEnd::Next;
        VTRef<VTMatrix> grayImage;
        VTRef<VTMatrix> grayTransform;
        if (gray)
            processImage(gray.get(), grayImage, grayTransform);
        // The decoder receives the grey image only when the scaled-down colour image is at hand.
        // At level 1 the same image also serves as the one before scaling, which the zones below
        // take along; at any other level the earlier value stays.
        if (gray && scaledDownNode) {
            VTRef<DW_ColourImageAfterScalingDown> scaled = scaledDownNode->GetData(region.get(), nullptr, false);
            if (scaled) {
                decoder->transformedGrayImage = grayImage;
                decoder->transformedGrayImageTransMat = grayTransform;
                if (scaled->GetScaleLv() == 1) {
                    decoder->grayImageBeforeScale = grayImage;
                    decoder->grayImageBeforeScaleTransMat = grayTransform;
                }
            }
        }

        // The parent of the typed-zone node yields the candidates, and its kind decides the mode
        // of the whole branch.
        ParameterNodeBase* candidateNode = typedNode->GetParentNode();
        const int mode = nodes.localizationMode(candidateNode);
        if (m_next) {
            // Fast-scan branches skip the binary images, so the decoder keeps those of an earlier
            // branch, or none.
            if (mode != LM_ONED_FAST_SCAN) {
                ParameterNodeBase* ancestor =
                    candidateNode ? candidateNode->GetAncestorNode(IRUT_TEXTURE_REMOVED_BINARY_IMAGE) : nullptr;
                auto* binaryNode = dynamic_cast<PN_TextureRemovedBinaryImage*>(ancestor);
                // The first pass fills the decoder's binary image and the second its boundary
                // image, both from the same node. A pass without data does not prevent the other,
                // unless the source has timed out.
                for (int pass = 0; pass < 2 && binaryNode; ++pass) {
                    VTRef<DW_TextureRemovedBinaryImage> binary = binaryNode->GetData(region.get(), nullptr, true);
                    if (!binary) {
                        if (timedOut(source))
                            return BranchEnd::TimeOut;
                        continue;
                    }
                    VTRef<VTMatrix> image;
                    VTRef<VTMatrix> transform;
                    if (!processImage(binary.get(), image, transform))
                        continue;
                    (pass == 0 ? decoder->binaryImage : decoder->boundaryImage) = image;
                    (pass == 0 ? decoder->binaryImageTransMat : decoder->boundaryImageTransMat) = transform;
                    // Recorded on the first pass only, beside the binary image it belongs to; a
                    // branch that gets no binary image leaves the earlier pair whole.
                    if (pass == 0) {
                        binaryGrey = grayImage;
                        binaryGreyTransform = grayTransform;
                    }
                }
            }
            // Fetched ahead of the typed zones, with the decoder already holding this branch's
            // images.
            VTRef<DW_Base> candidates = nodes.fetch(candidateNode, region.get(), decoder.get(), true);
            if (!candidates) {
                if (timedOut(source))
                    return BranchEnd::TimeOut;
                // A direct scan cannot go on without candidates; the other modes still try the
                // typed node.
                if (mode == LM_SCAN_DIRECTLY)
                    return BranchEnd::Next;
            } else if (mode == LM_SCAN_DIRECTLY) {
                candidates->GenerateDataIfEmpty();
            }
        }

        VTRef<DW_Base> typed = nodes.fetch(typedNode, region.get(), decoder.get(), true);
        if (!typed)
            return timedOut(source) ? BranchEnd::TimeOut : BranchEnd::Next;
        std::vector<VTRef<LocalizedBarcodeObject>> zones;
        VTRef<VTMatrix> typedTransform;
        nodes.typedZones(typed.get(), zones, typedTransform);
        // The branch's binary images are thresholded from its enhanced grey
        // image: where that lies as they do, the zones take it along.
        VTRef<VTMatrix> enhancedImage;
        // Without zones there is nothing to attach the enhanced image to, so it is not looked up.
        if (!zones.empty()) {
            auto* enhancedNode = dynamic_cast<PN_EnhancedGrayscaleImage*>(
                typedNode->GetAncestorNode(IRUT_ENHANCED_GRAYSCALE_IMAGE));
            VTRef<DW_EnhancedGrayscaleImage> enhanced = enhancedNode ? enhancedNode->GetData(region.get(), nullptr, false)
                                                                     : VTRef<DW_EnhancedGrayscaleImage>();
            VTRef<VTMatrix> enhancedTransform;
            // Zones are placed in the typed node's image. An enhanced image under another
            // transform would show other pixels at the same coordinates, so it is dropped.
            if (enhanced && processImage(enhanced.get(), enhancedImage, enhancedTransform) &&
                !SameTransform(enhancedTransform.get(), typedTransform.get()))
                enhancedImage.reset();
        }

        // Splits the branch's time: what came before counts as locating, what follows as decoding.
        const int t1 = elapsedMark(timing);
        VTRef<VTMatrix> debug;
        if (drawing && sourceMatrix) {
            debug = VTRef<VTMatrix>(new VTMatrix());
            VTColor::ConvertColor(sourceMatrix.get(), debug.get(), 8);
        }
        // Each zone becomes a new object tied to the source image; that object, not the node's own
        // zone, is listed, decoded and registered.
        for (VTRef<LocalizedBarcodeObject>& zone : zones) {
            if (!zone)
                continue;
            VTRef<LocalizedBarcodeObject> localized(new LocalizedBarcodeObject(
                source, zone.get(), zone->locatedImage, typedTransform, decoder->grayImageBeforeScale,
                decoder->grayImageBeforeScaleTransMat));
            // Equal transforms do not prove equal extent, so the sizes are compared too: a 400 by
            // 300 enhanced image is not attached to a zone located in an 800 by 600 one.
            const VTMatrix* located = zone->locatedImage.get();
            if (enhancedImage && located && enhancedImage->cols() == located->cols() &&
                enhancedImage->rows() == located->rows())
                localized->SetLocalGrayImage(enhancedImage);
            if (debug)
                DrawKJQCodeArea(debug.get(), *localized, 1);
            localized->SetTargetROIDefName(output->targetROIDefName);
            VTRef<VTRegionObject> asRegion(localized.get());
            if (m_next) {
                // Such a zone is passed over entirely when a decode section follows: it is neither
                // listed, decoded nor registered. Without a next section it is output like the
                // others.
                if (zone->isBoundFound)
                    continue;
                unit->AddElement(asRegion);
                // Filled by the call and not read again; the reads are looked up in output after
                // the loop.
                VTRef<SectionResultUnitBase> scratch;
                decoder->DecodeArea(localized, scratch);
            } else {
                // With no decode section the zone itself is the product, so it also goes to the
                // section's output list and, where there is one, to the task output.
                unit->AddElement(asRegion);
                output->sectionRegions[m_tree->GetSectionType()].push_back(asRegion);
                if (output->taskOutput) {
                    VTRef<VTRegionObject> reference = output->taskOutput->GetReferenceRegion();
                    localized->SetReferenceRegion(reference);
                    output->taskOutput->AddTaskResult(
                        VTRef<VTTaskOutputAtomResult>(new VTTaskOutputAtomResult(asRegion)));
                }
                // Signalled last, when the region is already listed, so a consumer woken by it
                // finds the entry.
                if (output->semaphore)
                    output->semaphore->Produce();
            }
            cache->GetRegionManager().AddRegionObject(localized.get());
            // Tested after each zone to spare the remaining ones. The break leaves only this loop;
            // the same test after logging turns it into a Stop for the walk.
            if (m_stop && m_stop(output, m_setting))
                break;
        }

        if (timing)
            VTLog::m_instance.WriteTextLog(1, "%s", kLocatedAreasImage);
        if (debug)
            WriteImgLog(VTMatrixWrite, debug.get(), 1, "%s", kLocatedAreasImage);
        const int t2 = elapsedMark(timing);
        // With marks 1000, 1040 and 1100 the line reports 40 for locating and 60 for decoding. The
        // area count includes zones that were skipped or not reached.
        if (AllowLogging(9, kLogModeText))
            VTLog::m_instance.WriteTextLog(9, "Location mode %s, located cost %d, Decode cost %d, area count %d",
                                           GetLocationModeName(mode).c_str(), t1 - t0, t2 - t1,
                                           static_cast<int>(zones.size()));

        if (m_stop && m_stop(output, m_setting))
            return BranchEnd::Stop;
        // With an expected count set, only the stop test above may end the walk; the rule below
        // serves tasks that name no count.
        if (setting && setting->GetExpectedBarcodesCount() != 0)
            return BranchEnd::Next;
        // A read that may be a piece of a longer symbol does not end the
        // walk: only a later mode's zone reaching past it can tell, and a
        // whole read there replaces it.
        int enough = 0;
        // Looked up with find, so no empty list is created in output. The list also holds reads of
        // earlier branches, and these count too.
        auto decoded = output->sectionRegions.find(ST_BARCODE_DECODING);
        if (decoded != output->sectionRegions.end()) {
            for (const VTRef<VTRegionObject>& element : decoded->second) {
                auto* barcode = dynamic_cast<DecodeBarcodeObject*>(element.get());
                // A found read of a format that may be a piece adds nothing: one such read alone
                // leaves enough at 0 and the walk goes on, while one more read of another format
                // makes it 1 and ends it.
                if (barcode && DecodedResultIsFound(setting, *barcode) && !PieceReadsAsSymbol(barcode->GetFormat()))
                    ++enough;
            }
        }
        if (enough == 0)
            return BranchEnd::Next;
        // Set only when a sufficient read ends the walk, not when the stop test does.
        output->flag = true;
        return BranchEnd::Stop;
    };

    bool stopped = false;
    // When the branch nodes are not bound no branch runs, yet the closing steps below still do,
    // with an empty unit.
    if (nodes.IsBound()) {
        for (ParamNodeGroup& group : m_tree->GetBinNodeGroups()) {
            for (VTRef<ParamNodeRelation>& relation : group.GetGroupNodes()) {
                if (!relation)
                    continue;
                // A copy: fetching data may let the tree add nodes.
                const std::vector<ParameterNodeBase*> typedNodes =
                    relation->GetChildNodes(static_cast<int>(IRUT_LOCALIZED_BARCODES));
                for (ParameterNodeBase* typedNode : typedNodes) {
                    if (!typedNode)
                        continue;
                    const BranchEnd end = runBranch(typedNode);
                    // Leaves the function from inside the loops, whereas a Stop goes through the
                    // flag so that the closing steps still run.
                    if (end == BranchEnd::TimeOut)
                        return timeOut();
                    if (end == BranchEnd::Stop) {
                        stopped = true;
                        break;
                    }
                }
                // A break leaves one loop only, so the flag is tested again at each level.
                if (stopped)
                    break;
            }
            if (stopped)
                break;
        }
    }

    // Passes on the last binary image a branch obtained, with the grey image recorded for it; all
    // are null when no branch got one.
    DealResult(decoder->binaryImage, decoder->binaryImageTransMat, output, binaryGrey, binaryGreyTransform);

    if (IntermediateResultReceiverVector* receivers = m_tree->GetIntermediateResultReceivers()) {
        // Held in shared mode during the callbacks, so the list cannot change under the loop
        // through a writer that takes the lock. A callback must not take it exclusively on this
        // thread.
        std::shared_lock<std::shared_mutex> guard(receivers->lock);
        for (CIntermediateResultReceiver* receiver : receivers->receivers) {
            if (receiver && NeedExecuteIntermediateResultCallback(receiver, IRUT_LOCALIZED_BARCODES, &m_extraInfo))
                receiver->OnLocalizedBarcodesReceived(unit.get(), &m_extraInfo);
        }
    }
    // Done after the receivers have run, so the region's tree data is still there during their
    // callbacks.
    m_tree->RemoveData(regionId);
    if (graph) {
        // Needs the unit's elements, so it runs once the list of zones is complete; the region is
        // then taken off the graph's processing regions.
        ClearCacheAfterSection(graph, region, unit->GetElementsVec());
        graph->RemoveProcessingRegion(treeName, region);
    }
    return EC_OK;
}

}  // namespace kjq
}  // namespace veltrosan
