/*
 * Finds the candidate barcode zones of one region with the routine that the localization mode
 * selects, and passes zones to decoding through the bound decoder. SetRequiredData and SetDecoder
 * supply the stages and the decoder; CalcPreData then runs what the mode depends on, and
 * CalcEntityData creates the list and starts the routine. The statistics and line routines here
 * only append zones, which Zones returns without computing, while handOff and decodeZone wrap a
 * zone with its image and transform and decode it at once. Stage references are guarded by
 * m_preDataLock: methods copy them out and use them after releasing it.
 */
#include "sections/DP_CandidateBarcodeZones.h"

#include <algorithm>

#include "api/KJQModuleLoader.h"
#include "falvex/KJQ_PredetectRegionsOfInterest.h"
#include "falvex/VTColor.h"
#include "falvex/VTMatrixDIB.h"
#include "falvex/VTTransform.h"
#include "ostrune/VTLog.h"
#include "sections/CodeRangeJudgement.h"
#include "sections/ConnectBlockLocators.h"
#include "sections/MapQuadVertices.h"
#include "sections/ZoneFormatChecks.h"

namespace veltrosan {
namespace kjq {

namespace {

// Every located kind: the statistics locator knows only that a code is there.
constexpr int kAllLocatedKinds = 0x3FF;

}  // namespace

DP_CandidateBarcodeZones::DP_CandidateBarcodeZones(DP_ProcessLineSet* parent, const LocalizationModeStruct* mode,
                                                   std::uint64_t formats, VT_TaskSettingBase* setting)
    : DP_Template(parent), DP_BarcodeLocaterBase(formats, setting), m_mode(mode)
{
    m_processName = "DP_CandidateBarcodeZones";
}

DP_CandidateBarcodeZones::~DP_CandidateBarcodeZones() = default;

// Each stage pointer is wrapped in a counted reference, so a stage stays alive while it is held
// here. binarizationMode remains a plain borrowed pointer and must outlive its use.
void DP_CandidateBarcodeZones::SetRequiredData(DP_ProcessContour* contour, DP_TextFilteringImage* textFilter,
                                               DP_EnhanceTextureImage* texture, DP_EnhanceImage* enhancedGray,
                                               DP_DetectTextZone* textZone,
                                               VTLX_BinarizationModeStruct* binarizationMode)
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    m_contour = VTRef<DP_ProcessContour>(contour);
    m_textFilter = VTRef<DP_TextFilteringImage>(textFilter);
    m_texture = VTRef<DP_EnhanceTextureImage>(texture);
    m_enhancedGray = VTRef<DP_EnhanceImage>(enhancedGray);
    m_textZone = VTRef<DP_DetectTextZone>(textZone);
    m_binarizationMode = binarizationMode;
}

// A null decoder is accepted: the source image is then unbound as well, and the methods that
// decode return early.
void DP_CandidateBarcodeZones::SetDecoder(VTRef<KJQ_CodeAreaDecoder> decoder)
{
    m_decoder = decoder;
    ResetSourceImageObject(decoder ? decoder->sourceImage.get() : nullptr);
}

void DP_CandidateBarcodeZones::CalcPreData()
{
    // References are copied under the lock and the stages run after it is released, so a long
    // computation does not block DeletePreData or the other methods that take the same lock.
    VTRef<DP_DetectTextZone> textZone;
    VTRef<DP_EnhanceImage> enhanced;
    {
        std::lock_guard<std::mutex> guard(m_preDataLock);
        textZone = m_textZone;
        enhanced = m_enhancedGray;
    }
    const int mode = m_mode ? static_cast<int>(m_mode->mode) : 0;
    // The direct scan and the fast scan each prepare one stage directly and bypass the base class
    // step that the other modes go through.
    if (mode == LM_SCAN_DIRECTLY) {
        if (textZone)
            textZone->MakeEntityData();
    } else if (mode == LM_ONED_FAST_SCAN) {
        if (enhanced)
            enhanced->MakeEntityData();
    } else {
        DP_Template::CalcPreData();
    }
}

void DP_CandidateBarcodeZones::CalcEntityData()
{
    // The list must exist before a routine runs, since the routines append through m_entity
    // without testing it. A mode that finds nothing thus yields an empty list rather than null.
    m_entity = MakeRef<CandidateZoneList>();
    switch (m_mode ? static_cast<int>(m_mode->mode) : 0) {
    case LM_CONNECTED_BLOCKS:
        LocateBarcodesByConnectBlock();
        break;
    case LM_STATISTICS:
        LocateBarcodesByStatistic();
        break;
    case LM_LINES:
        LocateBarcodesByLines();
        break;
    case LM_SCAN_DIRECTLY:
        LocateBarcodesByDirectScan();
        break;
    case LM_ONED_FAST_SCAN:
        LocatedBarcodesByFastScan();
        break;
    case LM_STATISTICS_MARKS:
        LocatedBarcodesByStatisticMarks();
        break;
    case LM_STATISTICS_POSTAL_CODE:
        LocatedBarcodesByStatisticPostalCode();
        break;
    case LM_PATCH_CODE:
        LocatePatchCode();
        break;
    default:
        // Every other value leaves the list empty.
        break;
    }
}

// The lock makes a method that copies a reference get either the stage or null. A reference copied
// earlier keeps its stage alive past this reset.
void DP_CandidateBarcodeZones::DeletePreData()
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    m_parent.reset();
    m_contour.reset();
    m_textFilter.reset();
    m_texture.reset();
    m_enhancedGray.reset();
    m_binarizationMode = nullptr;
}

VTRef<CandidateZoneList> DP_CandidateBarcodeZones::Zones()
{
    return GetEntityData(false);
}

// The list object is kept and only emptied, so other holders of the same reference see it empty
// too. Before the first computation there is no list and the call does nothing.
void DP_CandidateBarcodeZones::ClearZones()
{
    VTRef<CandidateZoneList> zones = Zones();
    if (zones)
        zones->values().clear();
}

// Asks with compute false, so the result is null until the text-filtering stage has run. The
// counted reference made here ends with the call; the returned pointer relies on the image's
// owner.
VTMatrix* DP_CandidateBarcodeZones::GetBinImg()
{
    VTRef<VTMatrix> binary = textFilterBinary(false);
    return binary.get();
}

// The stage, its entity, the contour image or the binary may be missing, and a gap at any point
// gives a null reference, on which workBinary turns to another image. With compute true the stage
// is run on demand.
VTRef<VTMatrix> DP_CandidateBarcodeZones::textFilterBinary(bool compute)
{
    VTRef<DP_TextFilteringImage> filter;
    {
        std::lock_guard<std::mutex> guard(m_preDataLock);
        filter = m_textFilter;
    }
    VTRef<ContourImgAndTextFilter> entity = filter ? filter->GetEntityData(compute) : nullptr;
    if (!entity || !entity->contourImg || !entity->contourImg->GetBinImg())
        return VTRef<VTMatrix>();
    return VTRef<VTMatrix>(entity->contourImg->GetBinImg());
}

// With compute false, a text-filtering stage that has not run is passed over and the binary of
// contours is used, so the image returned can depend on what was computed earlier.
VTRef<VTMatrix> DP_CandidateBarcodeZones::workBinary(VTContourImg* contours, bool compute)
{
    VTRef<VTMatrix> binary = textFilterBinary(compute);
    if (!binary && contours && contours->GetBinImg())
        binary = VTRef<VTMatrix>(contours->GetBinImg());
    return binary;
}

// Computes the line set when needed. Only a plain pointer leaves the call, so the parent's entity
// has to stay in place while the contours are in use.
VTContourImg* DP_CandidateBarcodeZones::lineSetContours()
{
    VTRef<DP_ProcessLineSet> parent = GetParentData();
    VTRef<VTContourImg> contours = parent ? parent->GetEntityData(true) : nullptr;
    return contours.get();
}

// textZone is an output: it receives the stage held here, or null, even when no contour image can
// be returned.
VTRef<VTContourImg> DP_CandidateBarcodeZones::textZoneContours(VTRef<DP_DetectTextZone>& textZone)
{
    {
        std::lock_guard<std::mutex> guard(m_preDataLock);
        textZone = m_textZone;
    }
    VTRef<VTTextZoneExtractor> extractor = textZone ? textZone->GetEntityData(true) : nullptr;
    return extractor ? extractor->ContourImage() : nullptr;
}

// Without a decoder or processor the answer is false, which handOff passes on as a task that is
// not yet complete.
bool DP_CandidateBarcodeZones::CheckSuccessCodeSuitableBarocdeMatch()
{
    if (!m_decoder || !m_decoder->decodeProcessor)
        return false;
    return m_decoder->decodeProcessor->CheckSuccessCodeSuitableBarocdeMatch(m_decoder->sectionOutput);
}

// With no decoder there are no earlier reads to compare against, so the quad counts as free.
bool IsQuadFreeOfDecodedCodes(KJQ_CodeAreaDecoder* decoder, VT_Quad& quad)
{
    if (!decoder || !decoder->decodeProcessor)
        return true;
    VTRef<SourceImagePhaseCache> cache = SourceImagePhaseCache::GetFromCachePool(decoder->sourceImage.get());
    return decoder->decodeProcessor->IsCodeAreaPostionValidAccordingToSucessDecodeResult(cache, &quad);
}

bool DP_CandidateBarcodeZones::IsCodeAreaPostionValidAccordingToSucessDecodeResult(VT_Quad& quad)
{
    return IsQuadFreeOfDecodedCodes(m_decoder.get(), quad);
}

// Decoding comes first; only then is the zone registered with the region manager of the source
// image's cache. decodedRows is tested after decoding, so rows recorded up to that point count.
void DP_CandidateBarcodeZones::DecodeArea(VTRef<LocalizedBarcodeObject> object, VTRef<SectionResultUnitBase>& result)
{
    if (!m_decoder || !m_decoder->decodeProcessor || !object)
        return;
    m_decoder->DecodeArea(object, result);
    VTRef<SourceImagePhaseCache> cache = SourceImagePhaseCache::GetFromCachePool(m_decoder->sourceImage.get());
    // Zones the direct scan already read stay out of the region manager.
    if (cache && object->oneDInfo.decodedRows.empty())
        cache->GetRegionManager().AddRegionObject(object.get());
}

// Returns a reference to the decoder's own slot, not a copy; m_noImage gives the reference
// something to bind to when there is no decoder.
VTRef<VTMatrix>& DP_CandidateBarcodeZones::GetGrayImgBeforeScale()
{
    return m_decoder ? m_decoder->grayImageBeforeScale : m_noImage;
}

VTRef<VTMatrix>& DP_CandidateBarcodeZones::GetGrayImgBeforeScaleTransMat()
{
    return m_decoder ? m_decoder->grayImageBeforeScaleTransMat : m_noImage;
}

// Builds locaterTransform once: a later call still takes over the transform of process but leaves
// an existing locaterTransform alone. An absent or empty m_transform, or a missing text-zone
// transform, leaves it unset.
void DP_CandidateBarcodeZones::inheritTransforms(DP_CommonBase* process)
{
    if (process)
        InheritTransformMatFromSourceImage(process);
    if (locaterTransform || !m_transform || m_transform->empty())
        return;
    VTRef<DP_DetectTextZone> textZone;
    {
        std::lock_guard<std::mutex> guard(m_preDataLock);
        textZone = m_textZone;
    }
    // The text zone's matrix leads from the source image into the zone image, so its inverse leads
    // back, and combining that with m_transform links the two images. The clone is needed because
    // Invert works in place and would otherwise change the stage's own matrix.
    VTRef<VTMatrix> zoneTransform =
        textZone ? VTMatrix::CloneRefOrNone(textZone->GetTransformMatFromSourceImage().get()) : nullptr;
    if (!zoneTransform)
        return;
    zoneTransform->Invert();
    VTTransform::AddPrespectiveMatToOperateMat(zoneTransform.get(), m_transform.get());
    locaterTransform = zoneTransform;
}

// True takes three things at once: a result unit, at least one element in it, and the processor's
// word that the codes read so far suffice. False therefore also covers a zone that was read but
// leaves the task incomplete.
bool DP_CandidateBarcodeZones::handOff(VTRef<KJQ_CodeArea> zone, VTRef<VTMatrix> binary)
{
    if (!m_decoder || !zone)
        return false;
    VTRef<SectionResultUnitBase> result;
    decodeZone(zone.get(), binary, m_transform, false, std::string(), result, grayOf(binary.get()));
    return result && !result->GetElementsVec().empty() && CheckSuccessCodeSuitableBarocdeMatch();
}

// Positions carry over only between images of equal size, so both dimensions are compared: a 640
// by 480 binary against a 1280 by 960 grey image gives null. A null binary returns null without
// computing the enhanced image.
VTRef<VTMatrix> DP_CandidateBarcodeZones::grayOf(const VTMatrix* binary)
{
    VTRef<DP_EnhanceImage> enhanced;
    {
        std::lock_guard<std::mutex> guard(m_preDataLock);
        enhanced = m_enhancedGray;
    }
    VTRef<VTMatrix> gray = enhanced && binary ? enhanced->GetEntityData(true) : nullptr;
    if (gray && gray->cols() == binary->cols() && gray->rows() == binary->rows())
        return gray;
    return VTRef<VTMatrix>();
}

// Returns the wrapped zone even when nothing was read, so success shows only in result. A null
// return means there was no decoder or no zone, and result is then left as it came in. The flag,
// hash id and grey image must be set before DecodeArea, where the decoder first sees the object.
VTRef<LocalizedBarcodeObject> DP_CandidateBarcodeZones::decodeZone(KJQ_CodeArea* zone, VTRef<VTMatrix> image,
                                                                   VTRef<VTMatrix> transform, bool directScan,
                                                                   const std::string& sameCodeRegionHashId,
                                                                   VTRef<SectionResultUnitBase>& result,
                                                                   VTRef<VTMatrix> gray)
{
    if (!m_decoder || !zone)
        return VTRef<LocalizedBarcodeObject>();
    VTRef<LocalizedBarcodeObject> object = MakeRef<LocalizedBarcodeObject>(
        m_decoder->sourceImage, zone, image, transform, GetGrayImgBeforeScale(), GetGrayImgBeforeScaleTransMat());
    object->SetLocalGrayImage(gray);
    if (directScan)
        object->directScanFlag = true;
    if (!sameCodeRegionHashId.empty())
        object->SetSameCodeRegionHashId(sameCodeRegionHashId);
    DecodeArea(object, result);
    return object;
}

// Counts the output of the decoder's own section only; a section without an entry in the map
// counts as 0.
int DP_CandidateBarcodeZones::decodedCount() const
{
    if (!m_decoder || !m_decoder->sectionOutput)
        return 0;
    const auto& regions = m_decoder->sectionOutput->sectionRegions;
    const auto it = regions.find(m_decoder->section);
    return it == regions.end() ? 0 : static_cast<int>(it->second.size());
}

// The cast gives null when the locator's setting is of another type, so the result can be null.
KJQ_BarcodeReaderTaskSetting* DP_CandidateBarcodeZones::readerSetting() const
{
    KJQ_BarcodeReaderTaskSetting* taskSetting = m_decoder ? m_decoder->setting : nullptr;
    return taskSetting ? taskSetting : dynamic_cast<KJQ_BarcodeReaderTaskSetting*>(setting);
}

// Without an enhanced stage m_transform does the mapping, and with no usable matrix the quads keep
// their source image coordinates. Regions without a reference are skipped.
std::vector<VT_Quad> DP_CandidateBarcodeZones::decodedQuadsInEnhancedImage(int width, int height)
{
    std::vector<VT_Quad> quads;
    VTRef<SourceImagePhaseCache> cache =
        SourceImagePhaseCache::GetFromCachePool(m_decoder ? m_decoder->sourceImage.get() : nullptr);
    if (!cache)
        return quads;
    VTRef<DP_EnhanceImage> enhanced;
    {
        std::lock_guard<std::mutex> guard(m_preDataLock);
        enhanced = m_enhancedGray;
    }
    VTRef<VTMatrix> toImage = enhanced ? enhanced->GetTransformMatFromSourceImage() : m_transform;
    KJQ_BarcodeReaderTaskSetting* taskSetting = readerSetting();
    for (const VTRef<VTRegionObject>& region : cache->GetRegionManager().GetCertainTypeRegions(ROET_DECODED_BARCODE)) {
        if (!region)
            continue;
        // A read under its format's reporting floor leaves its place to be
        // scanned again.
        const auto* barcode = dynamic_cast<const DecodeBarcodeObject*>(region.get());
        if (barcode && !DecodedResultIsFound(taskSetting, *barcode))
            continue;
        VT_Quad quad(*region);
        if (toImage && !toImage->empty())
            MapQuadVertices(quad, toImage.get());
        const VTPoint_<int>* v = quad.GetVertices();
        // The upper limits are exclusive: with width 100 a corner at x 99 passes, while one at x
        // 100 drops the whole quad. Quads are not clipped to the image.
        const bool inside = std::all_of(v, v + 4, [&](const VTPoint_<int>& p) {
            return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height;
        });
        if (inside)
            quads.push_back(quad);
    }
    return quads;
}

void DP_CandidateBarcodeZones::LocateBarcodesByStatistic()
{
    VTRef<DP_ProcessLineSet> parent = GetParentData();
    inheritTransforms(parent.get());
    // The text-filtering stage is computed on demand; the line set's contour image is asked for
    // only if that gives no binary.
    VTRef<VTMatrix> binary = textFilterBinary(true);
    if (!binary)
        binary = workBinary(lineSetContours(), false);
    if (!binary || binary->empty())
        return;

    RegionOfInterestGroups regions;
    RegionOutParameterStruct param{1, 0};
    KJQ_PredetectRegionsOfInterest(binary.get(), regions, param, VTLX_RegionPredetectionModeStruct());
    std::vector<VTRef<KJQ_CodeArea>> suspected;
    // Only the first group of regions is used, and front needs a non-empty container.
    if (!regions.empty()) {
        for (const VTRef<VT_RegionOfInterest>& region : regions.front()) {
            if (!region)
                continue;
            VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(binary->cols(), binary->rows());
            zone->SetVertices(region->GetVertices());
            suspected.push_back(zone);
        }
    }
    VTLog::m_instance.WriteTextLog(9, "Statistic Suspected CodeRegion Count %d", static_cast<int>(suspected.size()));

    for (std::size_t i = 0; i < suspected.size(); ++i) {
        // Leaving early keeps the zones appended so far in the entity.
        if (IsNeedExiting())
            return;
        KJQ_CodeArea& zone = *suspected[i];
        const VTRect_<int> rect(zone.GetVertices(), 4);
        VTRect_<int> out;
        int scaleLevel = 1;
        const bool code = ScaleDownRangeToCodeEitherAxis(binary.get(), rect, out, scaleLevel);
        VTLog::m_instance.WriteTextLog(9, "blackblock_idx %d judge code range x:%d, y:%d, w:%d, h:%d, moreScaleLevel:%d",
                                       static_cast<int>(i), out.x, out.y, out.width, out.height, scaleLevel);
        // Corners are inclusive pixels, hence the minus 1: x 10 with width 5 covers 10 to 14, so
        // the right corners get x 14.
        const VTPoint_<int> corners[4] = {{out.x, out.y},
                                          {out.x + out.width - 1, out.y},
                                          {out.x + out.width - 1, out.y + out.height - 1},
                                          {out.x, out.y + out.height - 1}};
        zone.SetVertices(corners);
        // The low ten bits are all set, so the zone is not narrowed to one kind at this point.
        zone.formatContainer.locatedType = kAllLocatedKinds;
        zone.locationMode = LM_STATISTICS;
        // Ranges not judged to be a code are dropped; accepted ones get the binary image attached
        // and enter the list.
        if (!code)
            continue;
        zone.locatedImage = binary;
        m_entity->values().push_back(suspected[i]);
    }
}

void DP_CandidateBarcodeZones::LocateBarcodesByLines()
{
    VTContourImg* contours = lineSetContours();
    VTRef<DP_ProcessLineSet> parent = GetParentData();
    inheritTransforms(parent.get());
    if (!contours)
        return;
    VTRef<VTMatrix> binary = workBinary(contours, false);
    contours->SetOptionBarcodeFormat(formats);
    std::vector<VTRef<KJQ_CodeArea>>& zones = m_entity->values();
    // The assembler is given the entity's own list, so the old size marks where its zones begin
    // and only those get this binary image.
    const std::size_t before = zones.size();
    KJQModuleLoader::m_Instance.KJQ_AssembleLinesToCodeArea(contours, zones, static_cast<int>(formats), false);
    for (std::size_t i = before; i < zones.size(); ++i)
        if (zones[i])
            zones[i]->locatedImage = binary;
    // The zones are drawn on a converted picture, so the binary image they share stays unmarked.
    if (binary && AllowLogging(1, kLogModeImage)) {
        VTMatrix picture;
        VTColor::ConvertColor(binary.get(), &picture, 8);
        for (VTRef<KJQ_CodeArea>& zone : zones)
            if (zone)
                DrawKJQCodeArea(&picture, *zone, 1);
        const std::string name = "[D270]Lines_Assembled_Zones.png";
        VTLog::m_instance.WriteImgLog(VTMatrixWrite, &picture, name.c_str(), 1);
        VTLog::m_instance.WriteTextLog(1, "%s", name.c_str());
    }
}

}  // namespace kjq
}  // namespace veltrosan
