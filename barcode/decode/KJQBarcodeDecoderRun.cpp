// The decode driver running attempts: batches with early stops, one
// attempt handed to the reader of its zone's type, and the driver object
// of the legacy road.
#include <chrono>
#include <cmath>

#include "api/KJQModuleLoader.h"
#include "decode/CodeAreaDecodeUnit.h"
#include "decode/DecodeDriverHooks.h"
#include "decode/KJQBarcodeDecoder.h"
#include "decode/OnedEntryFunctions.h"
#include "decode/readers/MultiFormatReader.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTContourImg.h"
#include "ostrune/FunctionLogScope.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTLog.h"
#include "twod/common/ResultPoint.h"

namespace veltrosan {
namespace kjq {

namespace {

using Clock = std::chrono::steady_clock;

// Used as a mask: a format that has either add-on bit counts as an add-on reading, alone or joined
// with its host code.
constexpr std::uint64_t kAddOnPair = BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON;
constexpr std::size_t kAddOnMaxLength = 5;

int elapsedMs(Clock::time_point since)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

VTContourImg* contourOf(const DecodeUnitSettings& settings)
{
    // Null when the settings hold no contour image or an object of another type, so the result
    // must be tested before it is dereferenced.
    return dynamic_cast<VTContourImg*>(settings.contourImg.get());
}

// The confidence a result counts with in its batch; -1: not scored.
int scoreOf(const MultiThreadUnit& unit, const zxing::Result& result)
{
    int conf = result.getConfScore();
    const std::uint64_t format = result.getBarcodeFormat();
    const KJQ_CodeArea* zone = unit.codeArea;
    const zxing::Result::Points& points = result.getResultPoints();
    // In a linear zone the distance between the first two result points is compared with the
    // zone's first edge. DataBar and EAN-13 are exempt, and a result with fewer than two points
    // keeps its confidence.
    if (zone && (zone->formatContainer.locatedType & LBF_ONED) && !(format & BF_GS1_DATABAR) &&
        format != BF_EAN_13 && points.size() >= 2 && points[0] && points[1]) {
        const VTPoint_<int> a = zone->GetVertex(0), b = zone->GetVertex(1);
        const double edge = std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
        const double span = std::hypot(static_cast<double>(points[0]->getX() - points[1]->getX()),
                                       static_cast<double>(points[0]->getY() - points[1]->getY()));
        // A reading that covers too little of the edge is demoted. If the factor were 0.5, an edge
        // of 200 would need a span of at least 100. Just the local score changes; the result keeps
        // its own confidence.
        if (KJQBarcodeDecoder::kOnedSpanFactor * edge > span)
            conf = KJQBarcodeDecoder::kDemotedConfidence;
    }
    // A text this short is the add-on by itself, without its host code, so it must not steer the
    // batch.
    if ((format & kAddOnPair) && result.getText().size() <= kAddOnMaxLength)
        return -1;
    return conf;
}

// Turns a sampled-but-undecoded result into the zone's collected decode
// information; true when the result was one.
bool collectDecodeInfo(MultiThreadUnit& unit)
{
    const zxing::Result& result = *unit.result;
    if (VTRef<zxing::PDF417DecodeInfo> info = result.GetPDF417DecodeInfo()) {
        // PDF417 information from a zone of another type is refused and stays in the unit;
        // TryDecode then skips it if it is marked as decode information only.
        if (!unit.codeArea || unit.codeArea->formatContainer.locatedType != LBF_PDF417)
            return false;
        info->attemptIndex = unit.unitId;
        if (unit.pdf417DecodeInfos)
            unit.pdf417DecodeInfos->push_back(info);
    } else if (VTRef<zxing::DataMatrixDecodeInfo> info = result.GetDataMatrixInfo()) {
        if (unit.dataMatrixDecodeInfos)
            unit.dataMatrixDecodeInfos->push_back(info);
    } else {
        return false;
    }
    // Clearing both fields makes the attempt count as undecoded, so AdjustResult passes over it.
    // The information lives on in the shared list, if the unit has one.
    unit.result = VTRef<zxing::Result>();
    unit.isDecoded = false;
    return true;
}

// The formats a result shows the zone holds: a reading joined with its
// add-on is also one of its host symbology, whose later attempts stay open.
std::uint64_t recordedFormatOf(const zxing::Result& result)
{
    // TryDecode later skips attempts that share no bit with the recorded format. For an EAN-13
    // joined with a five-digit add-on, the add-on bit alone would shut out further EAN-13
    // attempts, so the parts' formats are added.
    std::uint64_t format = result.getBarcodeFormat();
    if (format & kAddOnPair)
        for (const VTRef<zxing::Result>& part : result.getCandidateResults())
            if (part)
                format |= part->getBarcodeFormat();
    return format;
}

// Marks the first attempt from index from onward that reads the format, and no more than one:
// marked carries over from the batch to the full list. A start beyond the end does nothing.
void markRetry(std::vector<MultiThreadUnit>& units, std::size_t from, std::uint64_t format, bool& marked)
{
    for (std::size_t k = from; k < units.size() && !marked; ++k) {
        if (units[k].settings.barcodeFormat & format) {
            units[k].needRetry = 1;
            marked = true;
        }
    }
}

}  // namespace

KJQBarcodeDecoder::KJQBarcodeDecoder(VTContourImg* contourImg, bool, CImageParameters* imageParameters,
                                     std::string tag, std::string resultTag)
    : m_contourImg(contourImg), m_imageParameters(imageParameters), m_tag(std::move(tag)),
      m_resultTag(std::move(resultTag))
{
    // Without a contour image m_srcImage stays empty, and ProcessResultPoints works with an empty
    // region.
    if (m_contourImg)
        m_srcImage = VTRef<VTMatrix>(m_contourImg->GetSrcImg());
}

KJQBarcodeDecoder::~KJQBarcodeDecoder() = default;

// Runs the attempts of a batch one after another and lets each reading decide which later ones
// still run. Control passes through zoneDecoded, the stop flags in the settings, and the best
// confidence and recorded format that the units point to.
void KJQBarcodeDecoder::TryDecode(std::vector<MultiThreadUnit>& batch, int, bool& zoneDecoded, int keepGoing,
                                  int nextIndex, std::vector<MultiThreadUnit>& allUnits, VTRef<VTMatrix>* outImage)
{
    FunctionLogScope scope(1, "KJQBarcodeDecoder::TryDecode");
    const Clock::time_point begin = Clock::now();
    VTRef<VTMatrix> spareImage;
    VTRef<VTMatrix>& slot = outImage ? *outImage : spareImage;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        MultiThreadUnit& unit = batch[i];
        if (VTContourImg* contour = contourOf(unit.settings)) {
            // An exit request ends the whole batch, while the checks below skip single attempts.
            // Results found so far stay in their units.
            if (contour->IsNeedExiting())
                return;
        }
        // A retry mark overrides an already decoded zone but not a stop request, nor the format
        // check that follows.
        if ((zoneDecoded && !unit.needRetry) || unit.settings.shouldStop())
            continue;
        // Once a format is recorded, attempts that cannot read it are skipped; 0 means nothing has
        // been recorded yet.
        if (unit.recordedFormat && *unit.recordedFormat != 0 && !(*unit.recordedFormat & unit.settings.barcodeFormat))
            continue;
        const Clock::time_point start = Clock::now();
        HandleDecodeUnit(unit, slot, true);
        VTLog::m_instance.WriteTextLog(9, "HandleDecodeUnit cost %d, to paralBegin cost %d", elapsedMs(start),
                                       elapsedMs(begin));
        // A deblurring attempt keeps its result but takes no part in the scoring or stopping
        // below.
        if (!unit.isDecoded || !unit.result || unit.tryDeblurDecode)
            continue;
        // The order of the two tests matters: when collectDecodeInfo returns true it has cleared
        // unit.result, and the short circuit keeps the second test from dereferencing it.
        if (collectDecodeInfo(unit) || unit.result->GetIsOnlyDecodeInfo())
            continue;
        const zxing::Result& result = *unit.result;
        const int conf = scoreOf(unit, result);
        if (conf < 0)
            continue;
        const std::uint64_t format = result.getBarcodeFormat();
        if (conf > kStopOthersConfidence) {
            VTLog::m_instance.WriteTextLog(9, "ConfScore > StopMultiThreadMinConf");
            for (std::size_t k = 0; k < batch.size(); ++k) {
                if (k == i)
                    continue;
                // Industrial 2 of 5 can be a misreading of Code 39, so attempts that include Code
                // 39 go on, and ChooseBestResult can weigh both readings.
                if (format == BF_INDUSTRIAL_25 && (batch[k].settings.barcodeFormat & BF_CODE_39))
                    continue;
                batch[k].settings.needToStop = true;
            }
        }
        const int best = unit.bestConfidence ? *unit.bestConfidence : 0;
        if (conf > best) {
            const bool linearZone = unit.codeArea && (unit.codeArea->formatContainer.locatedType & LBF_ONED);
            // A middling reading of a linear zone asks for one more opinion: the next attempt with
            // the same format is marked, first in the rest of this batch, then in the full list
            // from nextIndex, with a negative index taken as 0. This happens just when the reading
            // improves on the best so far.
            if (conf >= kRetryLow && conf <= kRetryHigh && linearZone && !(format & BF_GS1_DATABAR)) {
                bool marked = false;
                markRetry(batch, i + 1, format, marked);
                markRetry(allUnits, static_cast<std::size_t>(std::max(nextIndex, 0)), format, marked);
            }
            if (unit.bestConfidence)
                *unit.bestConfidence = conf;
        }
        // Independent of the best confidence: each sufficiently confident reading replaces the
        // recorded format. A positive keepGoing leaves zoneDecoded as it was, so the remaining
        // attempts are not skipped on its account.
        if (conf > kRecordFormatConfidence) {
            if (unit.recordedFormat)
                *unit.recordedFormat = recordedFormatOf(result);
            if (keepGoing <= 0)
                zoneDecoded = true;
        }
    }
}

// Picks the reader by the zone's located type and stores what it returns. An attempt that is
// already decoded is not run again, and one without a result stays undecoded.
void KJQBarcodeDecoder::HandleDecodeUnit(MultiThreadUnit& unit, VTRef<VTMatrix>& outImage, bool)
{
    if (unit.isDecoded)
        return;
    VTLog::m_instance.WriteTextLog(9, "t_option %d, tryDeblurDecode %d", 0, unit.tryDeblurDecode ? 1 : 0);
    // Has to come before the branches, which hand unit.binImage to their readers.
    MakeDeferredBinImage(unit);
    const DecodeDriverHooks& hooks = GetDecodeDriverHooks();
    VTRef<zxing::Result> result;
    const int located = unit.codeArea ? unit.codeArea->formatContainer.locatedType : 0;
    // Deblurring takes precedence over the zone type, and a bound hook replaces the built-in
    // DeblurAttemptDecode.
    if (unit.tryDeblurDecode) {
        result = hooks.decodeDeblurAttempt ? hooks.decodeDeblurAttempt(unit, outImage)
                                           : DeblurAttemptDecode(unit, outImage);
    } else if (located & (LBF_ONED | LBF_GS1_DATABAR)) {
        // One-track Pharmacode has no fallback: without a binary image or a bound hook the attempt
        // ends with no result.
        if (unit.barcodeFormat == BF_PHARMACODE_ONE_TRACK) {
            if (unit.binImage && hooks.decodePharmacode)
                result = hooks.decodePharmacode(unit.binImage.get(), unit.codeArea, unit.settings);
        } else {
            result = DecodeOnedOrDatabar(unit, true);
        }
    } else if (located & LBF_POSTALCODE) {
        result = KJQModuleLoader::m_Instance.KJQ_DecodePostBarcode(
            contourOf(unit.settings), unit.codeArea, nullptr,
            unit.binImage.get(), &unit.settings);
    } else if (unit.codeArea) {
        // The reader gets a local copy of the zone, so anything it assigns to the zone's own
        // fields does not reach the unit's code area.
        KJQ_CodeArea zone(*unit.codeArea);
        result = DirectDecodeBinImg(unit.binImage, VTRef<VTMatrix>(unit.grayImage), outImage, nullptr, &zone,
                                    unit.settings);
    }
    if (result) {
        unit.isDecoded = true;
        unit.result = result;
    }
}

VTRef<zxing::Result> KJQBarcodeDecoder::DirectDecodeBinImg(VTRef<VTMatrix> binImage, VTRef<VTMatrix> grayImage,
                                                           VTRef<VTMatrix>& outImage,
                                                           CImageParameters* imageParameters, KJQ_CodeArea* zone,
                                                           DecodeUnitSettings& settings)
{
    FunctionLogScope scope(1, "DirectDecodeBinImg");
    // A missing or empty binary image yields no result, and no reader is built.
    if (!binImage || binImage->empty())
        return VTRef<zxing::Result>();
    // The reader exists for this one call and works with the caller's settings object, not a copy.
    // HandleDecodeUnit passes null image parameters.
    MultiFormatReader reader(imageParameters, zone, contourOf(settings), &settings);
    return reader.decodeVTMatrix(binImage, grayImage, outImage);
}

// Reads a linear or DataBar zone through the bound hook or the normal decoder; both receive the
// same row limits and settings. The DataBar details are gathered in a local object and dropped on
// return.
VTRef<zxing::Result> KJQBarcodeDecoder::DecodeOnedOrDatabar(MultiThreadUnit& unit, bool)
{
    if (!unit.codeArea)
        return VTRef<zxing::Result>();
    DataBarInfo dataBar;
    // The two row sets travel in and out through this array: they are loaded from the unit here
    // and written back after decoding, even when nothing was read.
    int rowSets[2] = {unit.onedPrimaryRowSet, unit.onedSecondaryRowSet};
    VTRef<zxing::Result> result;
    // The grey levels the attempt was handed (the localization's grey image
    // for its binary image, a grey image before equalizing) come first; a
    // binary image that is its own grey image shows nothing more.
    if (!unit.settings.grayImage && unit.grayImage != unit.binImage.get())
        unit.settings.grayImage = unit.grayImage;
    // A bound hook stands in for the linear decoders (tests, extensions).
    if (const OnedAndDatabarDecodeFunc decode = GetDecodeDriverHooks().decodeOnedAndDatabar)
        result = decode(nullptr, nullptr, unit.settings.formatSpecifications, unit.codeArea, unit.binImage.get(),
                        unit.onedFormatFlag, dataBar, unit.onedMaxRowScore, 100, unit.onedFormatInfoIndex, rowSets,
                        unit.settings);
    else
        DecodeOneDAndDatabarNormal(result, nullptr, nullptr, unit.settings.formatSpecifications, unit.codeArea,
                                   unit.binImage.get(), unit.onedFormatFlag != 0, dataBar, unit.onedMaxRowScore, 100,
                                   unit.onedFormatInfoIndex, rowSets, unit.settings);
    unit.onedPrimaryRowSet = rowSets[0];
    unit.onedSecondaryRowSet = rowSets[1];
    return result;
}

// Has a detector built by the bound hook and passes it to the module loader for decoding. The
// caller's result is replaced on success alone; without a hook, zone, detector or reading it keeps
// its former value.
void KJQBarcodeDecoder::TryDecodeDPM(VTRef<VTMatrix> grayImage, VTRef<VTMatrix> binImage, VTContourImg* contourImg,
                                     KJQ_CodeArea* zone, VTRef<zxing::Result>& result)
{
    FunctionLogScope scope(1, "TryDecodeDPM");
    const MarkMatrixBoundDetectorFunc make = GetDecodeDriverHooks().makeMarkMatrixBoundDetector;
    if (!make || !zone)
        return;
    VTRef<VTObjectBase> detector = make(binImage, grayImage, contourImg, zone);
    if (!detector)
        return;
    if (VTRef<zxing::Result> decoded = KJQModuleLoader::m_Instance.KJQ_DecodeDPM(detector))
        result = decoded;
}

}  // namespace kjq
}  // namespace veltrosan
