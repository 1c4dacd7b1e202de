#include "sections/BarcodeDecodeSectionProcesser.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <type_traits>
#include <utility>

#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/DataProcessHelpers.h"
#include "falvex/SectionDependencyGraph.h"
#include "falvex/VTParameterTree.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/ExactTypeFirstCast.h"
#include "ostrune/VTLog.h"
#include "sections/BarcodeDecodeResultUnit.h"
#include "sections/PN_DeblurModes.h"
#include "sections/ThreadRoomList.h"
#include "sections/ZoneFormatChecks.h"

namespace veltrosan {
namespace kjq {

namespace {

const char kExecuteName[] = "BarcodeDecodeSectionProcesser::ExecuteSection";
const char kDirectScanNode[] = "FOR_DIRECTLY_SCAN";
// Above this a result ends the node loop of an ordinary zone.
constexpr int kConfidentResult = 30;

SectionDependencyGraph* sectionGraph(const VTRef<SourceImagePhaseCache>& cache)
{
    return cache ? ExactTypeFirstCast<SectionDependencyGraph>(cache->GetSectionGraph()) : nullptr;
}

const DecodeBarcodeObject* decodedObject(VTRegionObject* region)
{
    return ExactTypeFirstCast<const DecodeBarcodeObject>(region);
}

VTPoint_<int> centreOf(const VT_Quad& quad)
{
    int x = 0;
    int y = 0;
    for (int k = 0; k < 4; ++k) {
        x += quad.GetVertex(k).x;
        y += quad.GetVertex(k).y;
    }
    return VTPoint_<int>(x / 4, y / 4);
}

// Points are compared whole, as one word each.
static_assert(sizeof(VTPoint_<int>) == sizeof(std::uint64_t) && std::is_trivially_copyable<VTPoint_<int>>::value,
              "a point is two plain ints");
inline std::uint64_t pointWord(const VTPoint_<int>& point)
{
    std::uint64_t w;
    std::memcpy(&w, &point, sizeof(w));
    return w;
}

// Whether the edges 2 and 3 of quad start where edge 0 does.
[[gnu::noinline]] bool lastEdgesStartAtFirst(const VT_Quad& quad)
{
    const std::uint64_t first = pointWord(quad.GetEdge(0).startPoint);
    return pointWord(quad.GetEdge(2).startPoint) == first && pointWord(quad.GetEdge(3).startPoint) == first;
}

// Whether p lies beyond the box of a quad whose relation test then cannot
// find it inside. A point found inside is strictly left of every edge of
// some length, so a closed chain of edges winds round it, and what a chain
// winds round lies within the box of its corners. Edges moved off the chain
// of corners, or a quad of one point (whose edges have no length and so
// hold every point), prove nothing. Asked of every decoded region for every
// zone, so it runs in the scan's loop.
[[gnu::always_inline]] inline bool beyondCornerBox(const VT_Quad& quad, const VTPoint_<int>& p)
{
    const VTPoint_<int>* s[4];
    for (int k = 0; k < 4; ++k)
        s[k] = &quad.GetEdge(k).startPoint;
    // On a closed chain the ends are the starts: the box of the starts.
    for (int k = 0; k < 4; ++k) {
        if (pointWord(quad.GetEdge(k).endPoint) != pointWord(*s[(k + 1) & 3]))
            return false;
    }
    // Beyond the box is beyond every start on one side; each side is given
    // up at its first start that is not.
    const bool beyond = (s[0]->x < p.x && s[1]->x < p.x && s[2]->x < p.x && s[3]->x < p.x) ||
                        (s[0]->x > p.x && s[1]->x > p.x && s[2]->x > p.x && s[3]->x > p.x) ||
                        (s[0]->y < p.y && s[1]->y < p.y && s[2]->y < p.y && s[3]->y < p.y) ||
                        (s[0]->y > p.y && s[1]->y > p.y && s[2]->y > p.y && s[3]->y > p.y);
    if (!beyond)
        return false;
    // Nearly every quad is told from a point by its first two starts; the
    // other two are compared out of the loop.
    return pointWord(*s[1]) != pointWord(*s[0]) || !lastEdgesStartAtFirst(quad);
}

// duplicatesAt for a decoded region whose corner box holds the centre.
[[gnu::noinline]] bool duplicatesWithinBox(VTRegionObject* decoded, const VT_Quad& quad, const VTPoint_<int>& centre,
                                           KJQ_BarcodeReaderTaskSetting* setting)
{
    // Most decoded regions of a page lie elsewhere: the place decides
    // before the kind of barcode is looked up.
    if (decoded->GetRegionQuad().CalcPointPositionRelation(centre, 1) != VT_Quad::kPositionInside)
        return false;
    const DecodeBarcodeObject* barcode = decodedObject(decoded);
    if (!barcode)
        return true;
    return DecodedResultIsFound(setting, *barcode) &&
           !DecodedResultNeverHidesZone(barcode->GetFormat(), barcode->GetTextStr()) &&
           !ReadEndsShortOfZone(barcode->GetFormat(), decoded->GetRegionQuad(), quad);
}

// IsDuplicatedBarcodeRegion with the centre of quad found once for all the
// decoded regions of a scan.
[[gnu::always_inline]] inline bool duplicatesAt(VTRegionObject* decoded, const VT_Quad& quad,
                                                const VTPoint_<int>& centre, KJQ_BarcodeReaderTaskSetting* setting)
{
    return decoded && !beyondCornerBox(decoded->GetRegionQuad(), centre) &&
           duplicatesWithinBox(decoded, quad, centre, setting);
}

}  // namespace

int BarcodeDecodeSectionProcesser::ExecuteSection(VTRef<VTRegionObject> region, VTRef<SectionResultUnitBase>& result,
                                                  SectionOutputStruct* output, bool flag)
{
    VTLog::m_instance.WriteFuncStartLog(1, kExecuteName);
    const bool timing = AllowLogging(1, kLogModeText);
    const auto start = timing ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();

    bool skip = CheckSuccessCodeSuitableBarocdeMatch(output);
    VTRef<VTSourceImageObject> source = region ? region->GetSourceImageObject() : VTRef<VTSourceImageObject>();
    VTRef<BarcodeDecodeResultUnit> unit =
        MakeRef<BarcodeDecodeResultUnit>(CalcSectionUnitHashId(region.get()), GetSourceImageObjectMatrix(source));
    result = VTRef<SectionResultUnitBase>(unit.get());
    if (!m_tree || !region)
        return EC_PARAMETER_VALUE_INVALID;
    VTRef<SourceImagePhaseCache> cache = SourceImagePhaseCache::GetFromCachePool(source.get());
    if (!cache)
        return EC_UNKNOWN;

    VTRef<LocalizedBarcodeObject> zone(ExactTypeFirstCast<LocalizedBarcodeObject>(region.get()));
    if (!skip) {
        static const std::string kNoSameCode;
        const std::string& sameCode = zone ? zone->GetSameCodeRegionHashId() : kNoSameCode;
        const VTPoint_<int> centre = centreOf(*region);
        skip = cache->GetRegionManager().AnyRegionOfType(ROET_DECODED_BARCODE, [&](VTRegionObject* decoded) {
            // The place first: it passes over most regions without naming them.
            if (!decoded || beyondCornerBox(decoded->GetRegionQuad(), centre))
                return false;
            if (!sameCode.empty() && decoded->GetRegionHashId() == sameCode)
                return false;
            return duplicatesWithinBox(decoded, *region, centre, nullptr);
        });
    }
    SectionDependencyGraph* graph = sectionGraph(cache);
    if (graph)
        graph->ClearSection(m_tree->GetTreeName());

    if (!skip && zone) {
        VTRef<KJQDecodeResultAndTransformMat> best;
        DecodeCodeArea(zone, best, flag);
        VTRef<DecodeBarcodeObject> final;
        if (best && best->result) {
            final = ReadCompositeBarcode(best, zone.get());
            if (!final) {
                // With the zone's node data gone nothing else may hold best;
                // its result can then move onto the source image.
                VTRef<DecodeBarcodeObject> decoded =
                    best->GetReferenceCount() == 1 ? std::move(best->result) : best->result;
                final = DecodeBarcodeObject::OntoSourceImage(source, std::move(decoded), best->transform.get());
            }
        } else if (zone->formatContainer.locatedType == LBF_POSTALCODE &&
                   (taskFormats() & BF_PHARMACODE_TWO_TRACK)) {
            final = ReadTwoTrackPharmacode(zone.get());
        }
        if (final) {
            VTRef<VTRegionObject> asRegion(final.get());
            if (output) {
                final->SetTargetROIDefName(output->targetROIDefName);
                output->sectionRegions[m_tree->GetSectionType()].push_back(asRegion);
            }
            unit->AddElement(std::move(asRegion));
            if (output && output->taskOutput) {
                VTRef<VTRegionObject> reference = output->taskOutput->GetReferenceRegion();
                final->SetReferenceRegion(reference);
            }
            cache->GetRegionManager().AddRegionObject(final.get());
            zone->SetDecodeResult(std::move(final));
        }
    }

    publish(unit.get());
    if (flag)
        CleanExeCacheData(std::move(region), unit->GetElementsVec());
    const int elapsed =
        timing ? static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - start)
                                      .count())
               : 0;
    VTLog::m_instance.WriteFuncEndLog(1, kExecuteName, elapsed);
    return EC_OK;
}

void BarcodeDecodeSectionProcesser::publish(intermediate_results::CDecodedBarcodesUnit* unit)
{
    IntermediateResultReceiverVector* receivers = m_tree->GetIntermediateResultReceivers();
    if (!receivers)
        return;
    std::shared_lock<std::shared_mutex> guard(receivers->lock, std::defer_lock);
    try {
        guard.lock();
    } catch (const std::system_error& error) {
        // A worker that cannot take the lock skips the receivers; the
        // zone's result stands.
        VTLog::m_instance.WriteTextLog(1, "decoded barcodes not published: %s", error.what());
        return;
    }
    for (CIntermediateResultReceiver* receiver : receivers->receivers) {
        if (receiver && NeedExecuteIntermediateResultCallback(receiver, IRUT_DECODED_BARCODES, &m_extraInfo))
            receiver->OnDecodedBarcodesReceived(unit, &m_extraInfo);
    }
}

bool BarcodeDecodeSectionProcesser::CheckSuccessCodeSuitableBarocdeMatch(SectionOutputStruct* output)
{
    return m_stop && m_stop(output, m_setting);
}

bool BarcodeDecodeSectionProcesser::IsDuplicatedBarcodeRegion(VTRegionObject* decoded, const VT_Quad* quad,
                                                              KJQ_BarcodeReaderTaskSetting* setting)
{
    if (!decoded || !quad)
        return false;
    return duplicatesAt(decoded, *quad, centreOf(*quad), setting);
}

bool BarcodeDecodeSectionProcesser::IsCodeAreaPostionValidAccordingToSucessDecodeResult(
    VTRef<SourceImagePhaseCache> cache, VT_Quad* quad)
{
    if (!cache)
        return true;
    if (!quad)
        return true;
    auto* setting = dynamic_cast<KJQ_BarcodeReaderTaskSetting*>(m_setting);
    const VTPoint_<int> centre = centreOf(*quad);
    return !cache->GetRegionManager().AnyRegionOfType(
        ROET_DECODED_BARCODE, [&](VTRegionObject* decoded) { return duplicatesAt(decoded, *quad, centre, setting); });
}

void BarcodeDecodeSectionProcesser::CleanExeCacheData(VTRef<VTRegionObject> region,
                                                      std::vector<VTRef<VTRegionObject>>&)
{
    if (!region || !m_tree)
        return;
    VTRef<SourceImagePhaseCache> cache = SourceImagePhaseCache::GetFromCachePool(region->GetSourceImageObject().get());
    m_tree->RemoveData(region->GetRegionHashId());
    SectionDependencyGraph* graph = sectionGraph(cache);
    if (!graph)
        return;
    // The section passes decoded barcodes on, never the zone itself, so the
    // zone's data always goes; no element's id is needed to tell.
    graph->ClearAndRemoveRegion(m_tree->GetTreeName(), region);
}

int BarcodeDecodeSectionProcesser::DecodeCodeArea(const VTRef<LocalizedBarcodeObject>& zone,
                                                  VTRef<KJQDecodeResultAndTransformMat>& best, bool flag)
{
    if (!zone || !m_tree)
        return EC_OK;
    auto* setting = dynamic_cast<KJQ_BarcodeReaderTaskSetting*>(m_setting);
    std::uint64_t formats = 0;
    if (!JudgeisCodeAreaValid(zone.get(), setting ? &setting->GetBarcodeFormatSpecificationArray() : nullptr, 1, formats,
                              taskFormats()))
        return EC_OK;
    // Looked up, never inserted: other task runs read the same tree.
    const auto& byStage = m_tree->GetNodesMap();
    const auto entry = byStage.find(IRUT_DECODED_BARCODES);
    static const std::vector<ParameterNodeBase*> kNoNodes;
    const std::vector<ParameterNodeBase*>& nodes = entry == byStage.end() ? kNoNodes : entry->second;
    // The zone keeps its geometry through the nodes, and so its id.
    const std::string& zoneId = zone->GetRegionHashId();
    VTSourceImageObject* source = zone->GetSourceImageObject().get();
    const bool fastScan = zone->locationMode == LM_ONED_FAST_SCAN;

    // Most zones collect one candidate or two: the list keeps its room per thread.
    thread_local std::vector<VTRef<KJQDecodeResultAndTransformMat>> room;
    ThreadRoomList<VTRef<KJQDecodeResultAndTransformMat>> collectedList(room);
    std::vector<VTRef<KJQDecodeResultAndTransformMat>>& collected = collectedList.list;
    // Held as a string, names of another length differ without a look at
    // their characters.
    static const std::string directScanNode(kDirectScanNode);
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        auto* node = ExactTypeFirstCast<PN_DeblurModes>(nodes[k]);
        if (!node)
            continue;
        if (fastScan) {
            if (k == 0 && zone->oneDInfo.decodedRows.empty())
                continue;
            if (k > 0)
                zone->oneDInfo.decodedRows.clear();
        } else if ((node->GetNodeName() == directScanNode) != zone->directScanFlag) {
            continue;
        }
        VTRef<DW_DeblurModes> data = node->GetData(zone.get(), nullptr, true);
        DP_DeblurModes* process = data ? data->GetData(true) : nullptr;
        if (!process) {
            if (source && source->IsTimeOut()) {
                if (flag)
                    m_tree->RemoveData(zoneId);
                return EC_TIMEOUT;
            }
            continue;
        }
        VTRef<DecodeBarcodeObject> element = process->GetEntityData(true);
        if (!element) {
            if (fastScan) {
                collected.clear();
                break;
            }
            continue;
        }
        // The processor's cached inverse is shared: nothing writes into it,
        // and a new transform there replaces the matrix, not its values.
        VTMatrix* m = process->GetTransformMatToSourceImage();
        VTRef<VTMatrix> toSource = m ? VTRef<VTMatrix>(m) : MakeRef<VTMatrix>();
        const int confidence = element->GetConfidence();
        VTRef<KJQDecodeResultAndTransformMat> pair =
            MakeRef<KJQDecodeResultAndTransformMat>(std::move(element), std::move(toSource));
        if (!fastScan || collected.empty()) {
            collected.push_back(std::move(pair));
            const bool stop = fastScan ? (k == 0 && !zone->oneDInfo.decodedRows.empty() && confidence >= 56 &&
                                          zone->GetModuleSize() >= 2)
                                       : confidence > kConfidentResult;
            if (stop)
                break;
        } else if (confidence + 30 >= collected.front()->result->GetConfidence()) {
            collected.front() = std::move(pair);
        }
    }
    best = ChooseBestResult(collected, zone->formatContainer);
    if (flag)
        m_tree->RemoveData(zoneId);
    return EC_OK;
}

}  // namespace kjq
}  // namespace veltrosan
