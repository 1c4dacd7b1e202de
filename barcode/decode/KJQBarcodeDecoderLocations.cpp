// The legacy road of the decode driver: one zone through its gates, then
// the deformation, complement, scale-up and deblur-mode loops over one
// decode unit, ending in result selection.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "api/CImageParameters.h"
#include "decode/BarcodeZoneSettingChecks.h"
#include "decode/CodeAreaDecodeUnit.h"
#include "decode/DMComplement.h"
#include "decode/DecodeDriverHooks.h"
#include "decode/DeblurModeNames.h"
#include "decode/KJQBarcodeDecoder.h"
#include "decode/OnedEntryFunctions.h"
#include "decode/QRComplement.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTMatrixDIB.h"
#include "falvex/VTTransform.h"
#include "localization/KJQ1DContourLocator.h"
#include "ostrune/FunctionLogScope.h"
#include "ostrune/VTLog.h"
#include "sections/DeblurModeOperations.h"
#include "sections/MapQuadVertices.h"
#include "sections/ZoneBinaryCrops.h"
#include "sections/ZoneFormatChecks.h"

namespace veltrosan {
namespace kjq {

namespace {

// A linear zone scoring 75 or more goes on without its flag1 being asked for or its contours
// judged again; at 74 or less it needs both.
constexpr int kOnedScoreTrusted = 74;
constexpr int kTerminateAfterLocalization = 16;
// A postal zone whose scan read its bar states.
constexpr int kBarStatesKnown = 2;
// Linear zones are re-judged on a binarized enlargement below this module.
constexpr float kRejudgeModuleLimit = 10.0f;
// Bounds each side of a re-judging crop. A crop outside it counts as one that cannot be judged,
// which leaves the zone as it was.
constexpr int kRejudgeMaxSide = 99999;
constexpr int kStrongOnedFormatScore = 31;

// Joins the two format settings into one 64-bit mask, the extended half in bits 32 to 63. A
// negative low value is sign-extended, so it sets the whole upper half whatever the extended
// setting holds; the extended value goes through an unsigned 32-bit cast and never touches the low
// half. Without parameters the mask is 0.
std::uint64_t imageFormats(const CImageParameters* params)
{
    if (!params)
        return 0;
    const std::uint64_t low = static_cast<std::uint64_t>(static_cast<std::int64_t>(params->getBarcodeFormat()));
    const std::uint64_t high = static_cast<std::uint32_t>(params->getExtendedBarcodeFormat());
    return low | (high << 32);
}

// The located type is a bit mask, so a zone that also carries other types still counts as linear
// here. Tests written with == elsewhere match zones of that single type only.
bool isLinearZone(int located)
{
    return (located & (LBF_ONED | LBF_GS1_DATABAR)) != 0;
}

// Without a contour image there is no exit signal, and the loops run to their natural end.
bool isTimedOut(VTContourImg* contour)
{
    return contour && contour->IsNeedExiting();
}

// The minimum width-to-height ratio of the zone's located format; this road
// has no task setting to take it from.
bool passesWidthToHeight(const KJQ_CodeArea& zone, const CImageParameters* params)
{
    // A format that has no entry in the parameters gives a minimum of 0, which a zone of any width
    // passes as long as its height is above zero.
    std::uint64_t format = 0;
    GetFormatByLocateType(zone.formatContainer, format);
    const CFormatParameters* entry = params ? params->getFormatParametersByFormat(format) : nullptr;
    // The setting is in percent: 150 becomes 1.5, so a zone 300 wide and 200 high just passes and
    // one 290 wide does not.
    const double r = entry ? entry->getMinRatioOfBarcodeZoneWidthToHeight() / 100.0 : 0.0;
    const VTPoint_<int> a = zone.GetVertex(0), b = zone.GetVertex(1), c = zone.GetVertex(2);
    const double width = std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
    const double height = std::hypot(static_cast<double>(b.x - c.x), static_cast<double>(b.y - c.y));
    // The height test comes first because it guards the division; a zone whose second side has no
    // length is refused.
    return height > 0 && r <= width / height;
}

void logStdImage(VTMatrix* image, const std::string& tag)
{
    if (!image || image->empty() || !AllowLogging(6, kLogModeImage))
        return;
    const int index = KJQBarcodeDecoder::imageIndex.load();
    WriteImgLog(VTMatrixWrite, image, 6, "[D390][%s]StdImg_%d.png", tag.c_str(), index);
    VTLog::m_instance.WriteTextLog(6, "[D390][%s]StdImg_%d.png", tag.c_str(), index);
}

// The zone's vertices and side records taken from a complemented copy.
void takeComplemented(KJQ_CodeArea& zone, const KJQ_CodeArea& done)
{
    // Only the geometry is taken over. The zone's format container and its other records stay as
    // they were, so the zone is still handled as the type it was located as.
    VTPoint_<int> v[4];
    done.GetVertices(v, 4);
    zone.SetVertices(v);
    std::copy(std::begin(done.sideFlags), std::end(done.sideFlags), std::begin(zone.sideFlags));
    std::copy(std::begin(done.sideValues), std::end(done.sideValues), std::begin(zone.sideValues));
    std::copy(std::begin(done.qrFinderPatterns), std::end(done.qrFinderPatterns), std::begin(zone.qrFinderPatterns));
    zone.moduleSize = done.moduleSize;
}

// Completes the finders or borders of a damaged QR or DataMatrix zone in
// the unit's grey image; the zone record and the unit take the result and
// the unit crops again.
void complementZone(CodeAreaDecodeUnit& unit, KJQ_CodeArea& zone, VTContourImg* contour)
{
    if (!unit.grayImage || !unit.codeArea)
        return;
    // The completion runs on a copy, so a failed one leaves both the zone and the unit untouched.
    // The copy is brought to the scale of the unit's grey image first and back by the inverse
    // factor afterwards: at scale 2 a corner at (50, 40) is worked on at (100, 80).
    KJQ_CodeArea work(*unit.codeArea);
    CodeAreaDecodeUnit::DealCodeAreaScaleUp(work, static_cast<float>(unit.scale), VTPoint_<int>(0, 0));
    const bool done = zone.formatContainer.locatedType == LBF_QR_CODE
                          ? QRComplement(unit.grayImage, &work, contour, 0).ComplementCode()
                          : DMComplement(unit.grayImage, &work, contour, work.moduleSize).ComplementCode();
    if (!done)
        return;
    CodeAreaDecodeUnit::DealCodeAreaScaleUp(work, 1.0f / static_cast<float>(unit.scale), VTPoint_<int>(0, 0));
    takeComplemented(zone, work);
    // The unit gets a clone of its own, and workArea is refreshed from it. Clearing
    // croppedInfoReady has to go with this, or the unit would go on with a crop made for the old
    // corners.
    unit.codeArea = zone.Clone();
    unit.workArea = *unit.codeArea;
    unit.croppedInfoReady = false;
}

}  // namespace

// Gives the binary crop on which a zone is judged a second time, with window set to the zone in
// the crop's coordinates and module to the module size times the zone scale. A null return means
// that no judgement is possible, and both callers then keep the zone.
VTRef<VTMatrix> KJQBarcodeDecoder::RejudgeCrop(const KJQ_CodeArea& zone, VTRef<KJQ_CodeArea>& window,
                                               float& module) const
{
    const int scale = ZoneScale();
    module = zone.moduleSize * static_cast<float>(scale);
    const int threads = m_imageParameters ? m_imageParameters->getMaxAlgorithmThreadCount() : 1;
    window = zone.Clone();
    VTRef<VTMatrix> toCrop = VTTransform::GetIdentityMatrix();
    VTRef<VTMatrix> binary;
    const VTMatrix* across = nullptr;
    // Small modules are binarized afresh from the source image at the zone scale; others are cut
    // from the contour image's own binary image. At scale 2 a module of 3 becomes 6 and takes the
    // first way, while a module of 6 becomes 12 and takes the second.
    if (scale > 1 && module < kRejudgeModuleLimit && m_srcImage) {
        CodeAreaDecodeUnit::DealCodeAreaScaleUp(*window, static_cast<float>(scale), VTPoint_<int>(0, 0));
        across = m_srcImage.get();
        binary = BinarizedZoneCrop(across, *window, module, toCrop.get(), threads);
    } else if (m_contourImg && m_contourImg->GetBinImg()) {
        // The binary image may be stored rotated against the zone's coordinates, so the corners
        // are turned into it before the cut.
        if (const VTMatrix* rotation = m_contourImg->GetBinImgRotateMatrix()) {
            VTPoint_<int> v[4], turned[4];
            window->GetVertices(v, 4);
            VTTransform::CalRotatePts(v, turned, 4, rotation);
            window->SetVertices(turned);
        }
        across = m_contourImg->GetBinImg();
        binary = PlainZoneCrop(across, *window, toCrop.get());
    }
    const auto sideFits = [](int n) { return n >= 1 && n <= kRejudgeMaxSide; };
    if (!binary || !across || !sideFits(binary->rows()) || !sideFits(binary->cols()))
        return VTRef<VTMatrix>();
    // The window follows the crop; its sides' lengths decide the closing.
    MapQuadVertices(*window, toCrop.get());
    window->moduleSize = module;
    return ClosedIfThin(binary, *across, *window, module);
}

// Returns whether the zone is still worth decoding. No crop, no locator or a confirmed linear
// block all answer true. If the block is not confirmed, the linear type is struck from the zone
// itself and the zone survives only by the types left.
bool KJQBarcodeDecoder::RejudgeOnedZone(KJQ_CodeArea& zone) const
{
    VTRef<KJQ_CodeArea> window;
    float module = 0.0f;
    VTRef<VTMatrix> binary = RejudgeCrop(zone, window, module);
    if (!binary)
        return true;
    const int threads = m_imageParameters ? m_imageParameters->getMaxAlgorithmThreadCount() : 1;
    VTContourImg contours(binary);
    VTRef<KJQ1DContourLocator> locator = KJQ1DContourLocator::Create(&contours, threads);
    if (!locator || locator->RejudgeOneDCodeBlock(-1))
        return true;
    // A reference, so the cleared bits are seen by the later gates and by the mode choice. A zone
    // located as both LBF_ONED and LBF_QR_CODE goes on as LBF_QR_CODE alone; one with just
    // LBF_ONED ends at 0 and is dropped.
    int& type = zone.formatContainer.locatedType;
    if (type & LBF_ONED) {
        type &= ~LBF_ONED;
    } else if (type & LBF_GS1_DATABAR) {
        // The sum of two opposite edges divided by 4 is half their mean length. Edges of 30 and 34
        // give 16: a recorded row height of 16 or less drops the zone outright, whatever other
        // types it has, and a larger one costs it only the DataBar type.
        const int rowHeight = (window->GetEdge(1).GetPixelLength() + window->GetEdge(3).GetPixelLength()) / 4;
        if (rowHeight >= zone.dataBarInfo.rowHeight)
            return false;
        type &= ~LBF_GS1_DATABAR;
    }
    return type != 0;
}

// Like the linear check, this answers true whenever it cannot judge. Unlike that check it changes
// nothing on the zone.
bool KJQBarcodeDecoder::ReJudgeMicroPdf417Area(VTRef<KJQCodeAreaUnit>& unit) const
{
    if (!unit || !unit->codeArea)
        return true;
    VTRef<KJQ_CodeArea> window;
    float module = 0.0f;
    VTRef<VTMatrix> binary = RejudgeCrop(*unit->codeArea, window, module);
    if (!binary)
        return true;
    // The two sides of the window may differ in height, so the search gets the larger of the two
    // vertical extents.
    const VTPoint_<int>* v = window->GetVertices();
    return HoldsPdf417Block(binary, window->angle, std::max(v[2].y - v[1].y, v[3].y - v[0].y));
}

// Never below 1, also without a contour image, so callers can multiply by it freely and invert it.
int KJQBarcodeDecoder::ZoneScale() const
{
    return m_contourImg && m_contourImg->GetScaleLevel() > 1 ? m_contourImg->GetScaleLevel() : 1;
}

// Runs the gates from cheap to costly before any decode unit is built. Each gate that refuses the
// zone returns with both result lists unchanged and no result set on the zone unit.
void KJQBarcodeDecoder::TryDecodeLocations(std::vector<VTRef<zxing::Result>>& results,
                                           std::vector<VTRef<zxing::Result>>& unrecognized,
                                           VTRef<KJQCodeAreaUnit> zoneUnit, int keepGoing, int,
                                           VTRef<CRunTimeParameter> runTimeParameter,
                                           const std::vector<DeblurMode>* deblurModes)
{
    FunctionLogScope log(1, "TryDecodeLocations");
    const auto begin = std::chrono::steady_clock::now();
    m_runTimeParameter = runTimeParameter;
    if (!zoneUnit || !zoneUnit->codeArea)
        return;
    KJQ_CodeArea& zone = *zoneUnit->codeArea;
    if (isLinearZone(zone.formatContainer.locatedType)) {
        if (!passesWidthToHeight(zone, m_imageParameters))
            return;
        // The order of the tests matters: flag1 is read before the costly re-judging, which can
        // also alter the located type. A score of 80 goes straight on with its type bits intact; a
        // score of 60 with flag1 clear is refused without a crop being made.
        if (zone.oneDInfo.score <= kOnedScoreTrusted && (!zone.oneDInfo.flag1 || !RejudgeOnedZone(zone)))
            return;
    }
    // A MicroPDF417 zone must still show PDF417 blocks on a closer look.
    if ((zone.formatContainer.locatedType & LBF_MICRO_PDF417) && zone.pdf417Info.value2 == 0 &&
        !ReJudgeMicroPdf417Area(zoneUnit))
        return;
    if (AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "Original loc codeArea %s, locatedType %d,", zone.toString().c_str(),
                                       zone.formatContainer.locatedType);
    // Stopping after localization is checked once the zone has been through the gates above, so
    // type bits struck by the re-judging are already gone from it.
    if (m_imageParameters && m_imageParameters->getTerminatePhase() == kTerminateAfterLocalization)
        return;
    // A zone with known bar states is decoded from them alone. It returns here even if there is no
    // hook or the hook reads nothing, so the image loops are not tried for it, and a read goes
    // into the results without passing through ChooseBestResult.
    if ((zone.formatContainer.locatedType & LBF_POSTALCODE) && zone.postalCodeCharacter == kBarStatesKnown &&
        !zone.postalBarStates.empty()) {
        const PostalBarStatesDecodeFunc decode = GetDecodeDriverHooks().decodePostalBarStates;
        VTRef<zxing::Result> result;
        if (decode)
            result = decode(m_contourImg, &zone, m_imageParameters, zone.postalBarStates);
        if (result) {
            results.push_back(result);
            zoneUnit->decodeResult = result;
        }
        return;
    }
    // The early returns of a refused zone lie inside TryDecodeLocation, so this log layer is
    // popped on each of its return paths.
    VTLog::m_instance.AddDirLayer(m_tag.c_str());
    TryDecodeLocation(results, unrecognized, zoneUnit, keepGoing, deblurModes);
    VTLog::m_instance.PopDirLayer();
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
    VTLog::m_instance.WriteTextLog(9, "TryDecodeLocations cost %d", static_cast<int>(spent.count()));
}

// Nests four loops: deformations, complements, scale-ups and deblur modes. A fresh decode unit is
// made for each deformation and shared by the three inner loops, so the best confidence and the
// results build up across them; the unit of the last deformation tried is the one that is stored
// at the end.
void KJQBarcodeDecoder::TryDecodeLocation(std::vector<VTRef<zxing::Result>>& results,
                                          std::vector<VTRef<zxing::Result>>& unrecognized,
                                          VTRef<KJQCodeAreaUnit>& zoneUnit, int keepGoing,
                                          const std::vector<DeblurMode>* deblurModes)
{
    FunctionLogScope log(1, "TryDecodeLocation");
    VTRef<KJQ_CodeArea> zone = zoneUnit->codeArea;
    const int scale = ZoneScale();
    // Dropped before the validity check, so a zone refused there does not leave the previous
    // zone's unit behind to be counted by GetCurrentDecodedResultCountnew.
    m_currentUnit = VTRef<CodeAreaDecodeUnit>();
    m_validFormats = 0;
    if (!JudgeisCodeAreaValid(zone, m_imageParameters, scale, m_validFormats))
        return;
    // Numbers the logged images. It advances after the validity check, so refused zones use up no
    // number.
    ++imageIndex;
    if (isTimedOut(m_contourImg))
        return;

    const int located = zone->formatContainer.locatedType;
    std::vector<DeformationResistingModeStruct> deformations;
    std::vector<BarcodeComplementModeStruct> complements;
    std::vector<VTLX_ScaleUpModeStruct> scaleUps;
    if (m_imageParameters) {
        deformations = m_imageParameters->getDeformationResistingModes();
        complements = m_imageParameters->getBarcodeComplementModes();
        scaleUps = m_imageParameters->getScaleUpModes();
    }
    const DeformationResistingModeStruct noDeformation(DRM_SKIP, DeformationResistingModeStruct::kDefaultLevel);
    // The test is for exactly one of the two matrix types; a zone with a further type bit gets the
    // neutral entry. The list must hold at least one entry, as an empty one would keep the loops
    // below from running at all. The same goes for the complements and the scale-ups.
    if ((located != LBF_DATAMATRIX && located != LBF_QR_CODE) || deformations.empty())
        deformations.assign(1, noDeformation);
    if ((located != LBF_DATAMATRIX && located != LBF_QR_CODE) || complements.empty())
        complements.assign(1, BarcodeComplementModeStruct(BCM_SKIP));
    if (scaleUps.empty()) {
        VTLX_ScaleUpModeStruct automatic;
        automatic.mode = SUM_AUTO;
        automatic.acuteAngleWithXThreshold = -1;
        automatic.moduleSizeThreshold = -1;
        automatic.targetModuleSize = 0;
        scaleUps.assign(1, automatic);
    }
    if (located == LBF_QR_CODE && m_imageParameters) {
        // One format entry that enables model 1 is enough, and a flag already set on the zone is
        // never cleared here.
        for (const CFormatParameters& entry : m_imageParameters->getFormatParametersArray())
            zone->qrModel1Enabled = zone->qrModel1Enabled || entry.getEnableQRCodeModel_1();
    }

    bool finished = false;
    for (std::size_t d = 0; d < deformations.size() && !finished; ++d) {
        const DeformationResistingModeStruct& deformation = deformations[d];
        VTLog::m_instance.WriteTextLog(9, "DFMode ID %d, Mode %d", static_cast<int>(d),
                                       static_cast<int>(deformation.mode));
        // On the first pass there is no unit yet. Later the test looks at the unit of the previous
        // deformation and keeps it if it was read well enough, before it would be replaced below.
        if (isTimedOut(m_contourImg) || (m_currentUnit && m_currentUnit->bestConfidence > m_stopConfidence))
            break;
        m_currentUnit = MakeRef<CodeAreaDecodeUnit>(m_contourImg, m_imageParameters, zone, scale, m_stopConfidence,
                                                    m_validFormats, m_tag);
        CodeAreaDecodeUnit& unit = *m_currentUnit;
        unit.deformationMode = static_cast<int>(deformation.mode);
        unit.CalcResistDeformImgInfo(deformation);
        // The preparation of the deformation may already have produced reads. If they beat the
        // stop confidence they become the unit's results and all further loops are skipped;
        // selection after the loops still runs on them.
        if (!unit.preparedResults.empty() && unit.splitConfidence > m_stopConfidence) {
            unit.results = unit.preparedResults;
            unit.bestConfidence = unit.splitConfidence;
            ProcessResultPoints(unit.results.front(), unit.workArea, unit.scale, DM_DIRECT_BINARIZATION);
            break;
        }
        for (std::size_t c = 0; c < complements.size() && !finished; ++c) {
            const int complement = static_cast<int>(complements[c].mode);
            VTLog::m_instance.WriteTextLog(9, "CPMode ID %d, Mode %d", static_cast<int>(c), complement);
            // This has to come before GetCroppedImage, because a successful completion moves the
            // zone's corners and marks the crop as outdated.
            if (complement == BCM_GENERAL)
                complementZone(unit, *zone, m_contourImg);
            // Can be set by the format judgement in InitBinParam during an earlier complement
            // pass. It ends the work on this unit only; the next deformation starts with a new
            // one.
            if (unit.notDecodable)
                break;
            unit.GetCroppedImage();
            if (unit.preparationFailed)
                break;
            logStdImage(unit.stdImage.get(), m_tag);
            for (const VTLX_ScaleUpModeStruct& scaleUp : scaleUps) {
                if (finished || isTimedOut(m_contourImg))
                    break;
                // Each scale-up starts again from the plain crop and from the crop's own zone,
                // since the modes of the previous round worked on preProInfo and workArea.
                unit.croppedInfo.CopyTo(unit.preProInfo);
                if (unit.preProInfo.codeArea)
                    unit.workArea = *unit.preProInfo.codeArea;
                unit.scaleUpMode = scaleUp;
                unit.scaleUpDone = false;
                unit.scaledImageMade = false;
                std::vector<DeblurMode> modes;
                // Reads the type of the current unit when it falls back to the default modes, so
                // the unit must exist by now.
                InitDecodePrecess(modes, deblurModes);
                const int threads = m_imageParameters ? m_imageParameters->getMaxAlgorithmThreadCount() : 1;
                // At least one slot is made even for a thread count of zero or less. The slots'
                // number is also what TryDecode gets as its thread count.
                m_attemptSlots.assign(static_cast<std::size_t>(std::max(threads, 1)), VTRef<VTMatrix>());
                // Two attempts per thread go into a batch: 4 threads take 8 at a time. A single
                // thread goes one by one, so a good read stops the work at once.
                const std::size_t batchSize = threads <= 1 ? 1 : static_cast<std::size_t>(2 * threads);
                for (std::size_t m = 0; m < modes.size() && !finished && !unit.notDecodable; ++m)
                    finished = RunDeblurMode(modes[m], static_cast<int>(m), batchSize, keepGoing, zoneUnit);
                // Disagreeing PDF417 results get a deep-analysis re-run
                // unless that mode already ran; a PDF417 zone with results
                // is done.
                if (unit.isPdf417Area && std::find(modes.begin(), modes.end(), DM_DEEP_ANALYSIS) == modes.end())
                    DeblurForLowECLevelPDF417(zoneUnit, threads, finished, keepGoing);
                if (located == LBF_PDF417 && !unit.results.empty())
                    finished = true;
            }
        }
    }
    // Stored whether or not anything was read. It is null only if the time ran out before the
    // first unit was made.
    if (m_currentUnit)
        m_decodeUnits.push_back(m_currentUnit);
    ChooseBestResult(results);
    SetResult(zoneUnit, unrecognized);
}

// Scaling comes first, as the filters take their input from preProInfo.image.
// DM_DIRECT_BINARIZATION and DM_THRESHOLD_BINARIZATION have no filter of their own and stop after
// the scaling.
void KJQBarcodeDecoder::PrepareModeImage(DeblurMode mode)
{
    CodeAreaDecodeUnit& unit = *m_currentUnit;
    unit.GetScaleUpImage(mode);
    switch (mode) {
    case DM_GRAY_EQUALIZATION:
        CalEqualizedGrayImg(&unit.workArea, unit.codeArea, unit.preProInfo.image, unit.equalizedImage,
                            unit.scaleUpRatio, unit.preProInfo.operateMatrix);
        break;
    case DM_SMOOTHING:
        CalSmoothedImg(&unit.workArea, unit.preProInfo.image, unit.smoothedImage, false);
        break;
    case DM_MORPHING:
        CalMorphImg(&unit.workArea, unit.preProInfo.image, unit.morphedImage);
        break;
    case DM_SHARPENING:
        CalSharppenGrayImg(&unit.workArea, unit.preProInfo.image, unit.sharpenedImage);
        break;
    case DM_SHARPENING_SMOOTHING:
        CalSharppenSmoothGrayImg(&unit);
        break;
    case DM_DEEP_ANALYSIS:
        PrepareDeblurGrayImg(&unit);
        break;
    case DM_BASED_ON_LOC_BIN:
        CalBasedOnLocBinImg(unit.scaleUpMode, &unit);
        break;
    default:
        break;
    }
}

// Returns true when the loops over the current unit should end, either for time or because the
// best confidence is above the stop value. A mode that does not suit the zone returns false, so
// that the next one gets its turn.
bool KJQBarcodeDecoder::RunDeblurMode(DeblurMode mode, int modeIndex, std::size_t batchSize, int keepGoing,
                                      VTRef<KJQCodeAreaUnit>& zoneUnit)
{
    CodeAreaDecodeUnit& unit = *m_currentUnit;
    const int located = unit.workArea.formatContainer.locatedType;
    if (mode == DM_SKIP)
        return false;
    if (located == LBF_MAXICODE && mode != DM_DIRECT_BINARIZATION && mode != DM_THRESHOLD_BINARIZATION &&
        mode != DM_SMOOTHING)
        return false;
    if (mode == DM_DEEP_ANALYSIS && (located & LBF_POSTALCODE))
        return false;
    // A negative extended format means its top bit is set, which is bit 63 of the joined mask.
    // Linear zones then skip this mode unless threshold values are in use.
    if (mode == DM_THRESHOLD_BINARIZATION && !unit.useThresholdValues && (located & LBF_ONED) && m_imageParameters &&
        m_imageParameters->getExtendedBarcodeFormat() < 0)
        return false;
    if (isTimedOut(m_contourImg))
        return true;
    // Pushed after the last early return, so the pop near the end matches it on every path.
    VTLog::m_instance.AddDirLayer(GetDeblurModeName(mode).c_str());
    // Has to be copied before PrepareModeImage, which is handed workArea and may change it.
    const KJQ_CodeArea restore = unit.workArea;
    PrepareModeImage(mode);
    std::vector<MultiThreadUnit> units;
    // Leaves the list empty when the zone turns out not to be decodable; the batch loop is then
    // passed over.
    InitBinParam(mode, units, &unit);
    VTLog::m_instance.WriteTextLog(9, "try idx %d, try type %d, toHandleAllUnits size %d", modeIndex,
                                   static_cast<int>(mode), static_cast<int>(units.size()));
    bool decoded = false;
    VTContourImg* contour = m_contourImg;
    // Ten attempts in batches of 4 run as 0 to 3, 4 to 7 and 8 to 9. Binary images are made for
    // one batch at a time, so a read in an early batch spares the binarizations of the rest.
    for (std::size_t k = 0; k < units.size() && !decoded; k += batchSize) {
        if (isTimedOut(contour))
            break;
        const std::size_t end = std::min(units.size(), k + batchSize);
        std::vector<MultiThreadUnit> batch(units.begin() + static_cast<long>(k),
                                           units.begin() + static_cast<long>(end));
        for (std::size_t i = 0; i < batch.size(); ++i) {
            MultiThreadUnit& attempt = batch[i];
            attempt.batchIndex = static_cast<int>(k / batchSize);
            // Mode index 2 with attempt 5 gives 517. The ids stay distinct as long as a mode has
            // no more than 256 attempts.
            attempt.unitId = modeIndex * 256 + static_cast<int>(k + i);
            // These pointers lead into the shared unit, so attempts see what others have reached.
            // The unit must outlive them, which it does because m_currentUnit holds it until the
            // next deformation.
            attempt.bestConfidence = &unit.bestConfidence;
            attempt.recordedFormat = &unit.recordedFormat;
            attempt.pdf417DecodeInfos = &unit.pdf417DecodeInfos;
            attempt.dataMatrixDecodeInfos = &unit.dataMatrixDecodeInfos;
            attempt.settings.isDeformationResisted = unit.deformationResisted;
            attempt.settings.scaleUpMode = &unit.scaleUpMode;
            attempt.settings.scaleRatio = unit.scaleUpRatio;
            attempt.settings.contourImg = VTRef<VTObjectBase>(m_contourImg);
            // Comes last because the binarization is passed the attempt's settings, which are
            // filled in just above.
            SetBinairizeImg(mode, attempt);
        }
        TryDecode(batch, static_cast<int>(m_attemptSlots.size()), decoded, keepGoing, static_cast<int>(end), units,
                  m_attemptSlots.empty() ? nullptr : &m_attemptSlots.front());
        AdjustResult(mode, batch, zoneUnit);
        if (unit.bestConfidence > m_stopConfidence)
            break;
    }
    // Puts back the zone as it stood before the preparation, so the next mode does not start from
    // what these two did to it. After the other modes workArea stays as they left it.
    if (mode == DM_BASED_ON_LOC_BIN || mode == DM_DEEP_ANALYSIS)
        unit.workArea = restore;
    VTLog::m_instance.PopDirLayer();
    // Running out of time inside the batch loop is not reported here; the next call sees it and
    // returns true.
    return unit.bestConfidence > m_stopConfidence;
}

// Picks the modes from three sources in turn: the caller's list, the settings' list, and defaults
// by zone type and deblur level. The order of the list is the order in which the modes are tried.
void KJQBarcodeDecoder::InitDecodePrecess(std::vector<DeblurMode>& modes, const std::vector<DeblurMode>* explicitModes)
{
    modes.clear();
    static const std::vector<DeblurModeStruct> kNone;
    const std::vector<DeblurModeStruct>& listed = m_imageParameters ? m_imageParameters->getDeblurModes() : kNone;
    const auto listedHas = [&listed](DeblurMode mode) {
        return std::any_of(listed.begin(), listed.end(),
                           [mode](const DeblurModeStruct& s) { return s.GetMode() == mode; });
    };
    if (explicitModes) {
        for (DeblurMode mode : *explicitModes) {
            // The caller's modes are a wish, not an order: with modes in the settings only those
            // also listed there are kept, otherwise those that match the deblur level. The result
            // may be empty, and then nothing is tried.
            if (listed.empty() ? IsDeblurModeMatchLv(mode, m_deblurLevel) : listedHas(mode))
                modes.push_back(mode);
        }
        return;
    }
    if (!listed.empty()) {
        for (const DeblurModeStruct& s : listed)
            modes.push_back(s.GetMode());
        return;
    }
    const int located = m_currentUnit && m_currentUnit->codeArea ? m_currentUnit->codeArea->formatContainer.locatedType
                                                                 : 0;
    const int level = m_deblurLevel;
    modes = {DM_BASED_ON_LOC_BIN, DM_THRESHOLD_BINARIZATION};
    // PDF417 zones have a ladder of their own, with deep analysis last. At level 5 it gives
    // DM_BASED_ON_LOC_BIN, DM_THRESHOLD_BINARIZATION, DM_DIRECT_BINARIZATION and DM_SMOOTHING.
    if (located == LBF_PDF417) {
        if (level > 0)
            modes.push_back(DM_DIRECT_BINARIZATION);
        if (level > 3)
            modes.push_back(DM_SMOOTHING);
        if (level > 6)
            modes.push_back(DM_GRAY_EQUALIZATION);
        if (level > 8) {
            modes.push_back(DM_MORPHING);
            modes.push_back(DM_DEEP_ANALYSIS);
        }
        return;
    }
    if (located & LBF_ONED)
        modes.push_back(DM_THRESHOLD_BINARIZATION);
    if (level > 0)
        modes.push_back(DM_DIRECT_BINARIZATION);
    // Although it needs the highest level, deep analysis is placed ahead of smoothing,
    // equalization and morphing for all zones but PDF417 ones.
    if (level > 8)
        modes.push_back(DM_DEEP_ANALYSIS);
    if (level > 3)
        modes.push_back(DM_SMOOTHING);
    if (level > 6)
        modes.push_back(DM_GRAY_EQUALIZATION);
    if (level > 8)
        modes.push_back(DM_MORPHING);
}

// Decides how many attempts a mode gets and creates them. For linear zones it first narrows the
// candidate formats, and it gives up the whole unit if none are possible.
void KJQBarcodeDecoder::InitBinParam(DeblurMode mode, std::vector<MultiThreadUnit>& units, CodeAreaDecodeUnit* unit)
{
    if (!unit)
        return;
    int count = 1;
    const bool byThreshold = mode == DM_THRESHOLD_BINARIZATION && unit->useThresholdValues;
    // Deep analysis and the locator's binary image have no binarization to vary, so they keep the
    // single attempt. The others get one for each threshold value or block size.
    if (mode != DM_DEEP_ANALYSIS && mode != DM_BASED_ON_LOC_BIN)
        count = byThreshold ? unit->CalcThresholdValueInfo() : unit->CalcBinBlockSizeInfo(mode);
    KJQ_CodeArea& zone = unit->workArea;
    const int located = zone.formatContainer.locatedType;
    if (isLinearZone(located)) {
        VTRef<VTMatrix> image = mode == DM_BASED_ON_LOC_BIN ? unit->locBinImage : unit->ModeImage(mode);
        // The judgement works on a clone, and of its findings only the format list is taken back
        // into the zone. If there is no image the judgement is skipped and the list returns
        // unchanged.
        VTRef<KJQ_CodeArea> judged = zone.Clone();
        oneDAllDecodeRowInfo rowInfo = unit->rowInfo;
        if (image && !DeblurModeOperations::JudgeOnedPossibleFormats(
                         m_contourImg, mode, unit->blockSizes, unit->thresholds, image, judged,
                         unit->binImages, unit->rowInfos, rowInfo, unit->thresholdInfo, imageFormats(m_imageParameters),
                         unit->useThresholdValues, nullptr))
            unit->notDecodable = true;
        unit->rowInfo = rowInfo;
        if (unit->notDecodable)
            return;
        zone.oneDInfo.formats = judged->oneDInfo.formats;
        // As many candidates as binarizations, two more beside a strong one.
        std::vector<OnedFormatInfo>& formats = zone.oneDInfo.formats;
        const std::size_t first = static_cast<std::size_t>(std::max(count, 1));
        std::size_t kept = first;
        for (std::size_t i = 0; i < std::min(formats.size(), first); ++i) {
            // The better of the two directions counts, and it must be above 31. With 3
            // binarizations, a first candidate of 40 keeps the first 5 in play; without such a
            // score among the first 3, only those 3 stay.
            if (std::max(formats[i].directionScore[0], formats[i].directionScore[1]) > kStrongOnedFormatScore)
                kept = first + 2;
        }
        // The surplus candidates are marked with -1 in both directions instead of being removed,
        // so the list keeps its length.
        for (std::size_t i = kept; i < formats.size(); ++i)
            formats[i].directionScore[0] = formats[i].directionScore[1] = -1;
    }
    // The cap comes after the candidates were trimmed with the full count. A linear zone with 5
    // block sizes under smoothing keeps at least 5 candidates but gets 2 attempts. Zones with only
    // the DataBar type are not capped.
    if (mode == DM_THRESHOLD_BINARIZATION && !unit->useThresholdValues)
        count = 1;
    else if ((located & LBF_ONED) && mode != DM_DIRECT_BINARIZATION && mode != DM_THRESHOLD_BINARIZATION)
        count = std::min(count, 2);
    for (int i = 0; i < count; ++i)
        CreateDecodeUnit(units, mode, i, unit);
}

// Chooses the image an attempt works on and hands the rest to the overload. Deep analysis falls
// back to the scaled crop if its preparation made no image.
void KJQBarcodeDecoder::CreateDecodeUnit(std::vector<MultiThreadUnit>& units, DeblurMode mode, int index,
                                         CodeAreaDecodeUnit* unit)
{
    if (!unit)
        return;
    VTRef<VTMatrix> image;
    if (mode == DM_BASED_ON_LOC_BIN)
        image = unit->locBinImage;
    else if (mode == DM_DEEP_ANALYSIS)
        image = unit->deblurGrayImage ? unit->deblurGrayImage : unit->preProInfo.image;
    else
        image = unit->ModeImage(mode);
    CreateDecodeUnit(units, mode, index, image, &unit->workArea, unit->blockSizes, unit->thresholds,
                     unit->morphFlags, unit->useThresholdValues, m_validFormats, imageFormats(m_imageParameters),
                     nullptr);
}

void KJQBarcodeDecoder::SetBinairizeImg(DeblurMode mode, MultiThreadUnit& attempt)
{
    CodeAreaDecodeUnit* unit = m_currentUnit.get();
    if (mode == DM_BASED_ON_LOC_BIN) {
        // In this mode the attempt's image comes from the locator and is already binary, so it
        // serves as it is.
        attempt.binImage = VTRef<VTMatrix>(attempt.grayImage);
        return;
    }
    // An attempt that is deblur-decoded, has no positive binarization parameter or already holds a
    // binary image is left alone.
    if (!unit || attempt.tryDeblurDecode || attempt.binParam <= 0 || attempt.binImage || !attempt.codeArea)
        return;
    // Once the stop confidence is reached no more images are binarized, except for attempts marked
    // for a retry and for PDF417 zones, whose further results are still compared.
    if (unit->bestConfidence >= m_stopConfidence && !attempt.needRetry && !unit->isPdf417Area)
        return;
    if (!IsLocationTypeMatchOptionFormat(attempt.codeArea->formatContainer, m_imageParameters))
        return;
    attempt.binImage = unit->GetBinVTMatrix(attempt.binParam, mode, attempt.settings, attempt.morphFlag);
}

VTRef<zxing::Result> KJQBarcodeDecoder::DecodeOnedOrDatabar(MultiThreadUnit& attempt)
{
    if (!attempt.codeArea)
        return VTRef<zxing::Result>();
    DataBarInfo dataBar;
    // The row sets go in and come back through this array, so they must be written back to the
    // attempt afterwards, also when nothing was read.
    int rowSets[2] = {attempt.onedPrimaryRowSet, attempt.onedSecondaryRowSet};
    VTRef<zxing::Result> result;
    DecodeOneDAndDatabarNormal(result, m_contourImg, m_imageParameters,
                               attempt.settings.formatSpecifications, attempt.codeArea, attempt.binImage.get(),
                               attempt.onedFormatFlag != 0, dataBar, attempt.onedMaxRowScore, 100,
                               attempt.onedFormatInfoIndex, rowSets, attempt.settings);
    attempt.onedPrimaryRowSet = rowSets[0];
    attempt.onedSecondaryRowSet = rowSets[1];
    CodeAreaDecodeUnit* unit = m_currentUnit.get();
    // A failed DataBar read may still leave partial data. The unit keeps the record with the
    // largest decoderValue1 over its attempts; on a tie the earlier one stays.
    if (!result && unit && (attempt.barcodeFormat & BF_GS1_DATABAR) &&
        dataBar.decoderValue1 > unit->dataBarInfo.decoderValue1)
        unit->dataBarInfo = dataBar;
    return result;
}

// Counts units, not results: a unit with three reads above the stop confidence adds 1. The unit
// still being worked on is missing, since it joins the list only when TryDecodeLocation ends.
int KJQBarcodeDecoder::GetCurrentDecodedResultCount() const
{
    const int stop = m_stopConfidence;
    return static_cast<int>(std::count_if(m_decodeUnits.begin(), m_decodeUnits.end(), [stop](const auto& unit) {
        return unit && std::any_of(unit->results.begin(), unit->results.end(),
                                   [stop](const VTRef<zxing::Result>& r) { return r && r->getConfScore() > stop; });
    }));
}

// Covers just the current unit and gives 1 or 0, so it can answer while that unit's modes are
// still running.
int KJQBarcodeDecoder::GetCurrentDecodedResultCountnew() const
{
    if (!m_currentUnit)
        return 0;
    const int stop = m_stopConfidence;
    return std::any_of(m_currentUnit->results.begin(), m_currentUnit->results.end(),
                       [stop](const VTRef<zxing::Result>& r) { return r && r->getConfScore() > stop; })
               ? 1
               : 0;
}

}  // namespace kjq
}  // namespace veltrosan
