/*
 * Decides in which ways a localized zone is worth decoding and runs those attempts. DecodeArea
 * gets a list of kinds from GetNeedTryDecodeFormatInfo, which compares the zone with the regions
 * already in the phase cache; an empty list ends the work. Each kind is tried on a copy of the
 * zone by TryDecodeLocation, which tests the copy, may correct it, and passes it to
 * decodeProcessor; the first result found is written back to the zone. The grey image and its
 * transform are fetched during an executed attempt and kept, so the tests of later zones can use
 * them while the earliest ones run without.
 */
#include "sections/KJQ_CodeAreaDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "decode/BarcodeImageProcess.h"
#include "decode/BarcodeZoneSettingChecks.h"
#include "falvex/DP_GrayTransformImage.h"
#include "falvex/PN_TransformedGrayscaleImage.h"
#include "falvex/SectionDependencyGraph.h"
#include "falvex/VTBlur.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTParameterTree.h"
#include "falvex/VTTransform.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "falvex/VT_ImageProcess.h"
#include "localization/KJQ1DContourLocator.h"
#include "ostrune/ExactTypeFirstCast.h"
#include "sections/LocBinDecodeFlag.h"
#include "sections/MapQuadVertices.h"
#include "sections/ZoneBinaryCrops.h"
#include "sections/ZoneFormatChecks.h"
#include "strigon/DecodedBarcodeElement.h"

namespace veltrosan {
namespace kjq {

namespace {

using intermediate_results::CDecodedBarcodeElement;

// Decoded localized zones of these formats (PatchCode and two more), and of
// any pharmacode, do not cover later zones either.
constexpr std::uint64_t kUncoveringLocalized[] = {0x40000ULL, 0x400000ULL, 0x800000ULL};
// Two format bits, so this is tested as a mask instead of being listed as one value above.
constexpr std::uint64_t kPharmacodes = 0xC00000000ULL;
// A decoded region must be larger than this to cover a zone.
constexpr int kMinCoveringArea = 19;
// Above this a handed-off zone's decode covers later zones.
constexpr int kMinCoveringConfidence = 15;
// A zone whose one-dimensional score is above this skips the re-judge.
constexpr int kSureOneDScore = 74;
// Linear and PDF417 modules under about this many pixels have the zone
// enlarged for decoding.
constexpr float kSmallBarModule = 2.0f;
// No linear or stacked symbology read here spends more modules a bar on
// average (bar and space): EAN/UPC about 3.2, Code 128 3.7, ITF 3.6 at wide
// 3, PDF417 rows 4.25, DataBar omnidirectional 4.2.
constexpr double kMostModulesPerBar = 5.0;

const CDecodedBarcodeElement* decodedElement(const VTObjectBase* object)
{
    return object ? dynamic_cast<const CDecodedBarcodeElement*>(object) : nullptr;
}

bool isInside(const VT_Quad& quad, const VTPoint_<int>& p)
{
    return quad.CalcPointPositionRelation(p, 1) != VT_Quad::kPositionOutside;
}

// One centre inside the other quad is enough: a small zone in the corner of a large one does not
// hold the large one's centre, but its own centre lies in the large one.
bool covers(const VT_Quad& a, const VT_Quad& b)
{
    return isInside(a, b.GetCentralPoint()) || isInside(b, a.GetCentralPoint());
}

// Located kinds of linear and stacked bar codes.
constexpr int kBarKinds = LBF_ONED | LBF_GS1_DATABAR | LBF_PDF417 | LBF_MICRO_PDF417;

// Whether a failed zone at about the same corners, or holding this one as a
// band, leaves this zone only the localization binary image to decode. Not
// for a QR Code zone of another locator: its finder records and bounds were
// measured anew, and in strong perspective the full decode of it reads where
// the earlier zone's failed.
// Nor for a bar code zone of another locator: its corners, their order and
// its module size were measured anew, and a pixel or an unknown module size
// decides whether a small or blurred symbol reads.
bool narrowedByFailedZone(const KJQ_CodeArea& zone, const KJQ_CodeArea& failed)
{
    if (zone.locationMode == failed.locationMode)
        return true;
    const int type = zone.formatContainer.locatedType;
    // Kinds are bits: the first test turns down a zone with no bar kind, the second one that mixes
    // bars with something else. The QR Code test below compares the whole value, so a zone located
    // as QR Code and another kind is still narrowed.
    const bool barsOnly = (type & kBarKinds) != 0 && (type & ~kBarKinds) == 0;
    return type != LBF_QR_CODE && !barsOnly;
}

// Share of [lo, hi] that [otherLo, otherHi] covers.
double coveredShare(double lo, double hi, double otherLo, double otherHi)
{
    // For 0 to 100 against 20 to 110 this gives 0.8. Ranges that do not meet give a negative share
    // (0 to 100 against 120 to 150 gives -0.2), which fails a positive threshold just as 0 does.
    return hi > lo ? (std::min(hi, otherHi) - std::max(lo, otherLo)) / (hi - lo) : 0.0;
}

// Whether a bar code zone is a band across a failed zone of its own locator:
// inside it, give or take two modules, and running from about the same end
// to the same end. The failed zone's decode read rows through that band
// already. A zone reaching past an end, or holding part of the length only,
// may be a symbol beside another and is no band.
bool bandOfFailedZone(const KJQ_CodeArea& zone, const KJQ_CodeArea& failed)
{
    const int type = zone.formatContainer.locatedType;
    if (zone.locationMode != failed.locationMode || (type & kBarKinds) == 0 || (type & ~kBarKinds) != 0)
        return false;
    const VTPoint_<int>* f = failed.GetVertices();
    const VTPoint_<int>* z = zone.GetVertices();
    // Two modules, but at least 3 pixels: module size 1 allows 3 pixels, module size 2.5 allows 5.
    const double tolerance = std::max(3.0, 2.0 * failed.moduleSize);
    // Distances to the edges come out positive inside on either turn.
    const double turn = static_cast<double>(f[1].x - f[0].x) * (f[2].y - f[1].y) -
                        static_cast<double>(f[1].y - f[0].y) * (f[2].x - f[1].x);
    const double sign = turn >= 0 ? 1.0 : -1.0;
    for (int e = 0; e < 4; ++e) {
        const VTPoint_<int>& a = f[e];
        const VTPoint_<int>& b = f[(e + 1) % 4];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length < 1)
            return false;
        for (int i = 0; i < 4; ++i) {
            // Divided by the edge length, the cross product is the corner's distance from the edge
            // line. For an edge from (0, 0) to (100, 0) with the zone below it and a corner at
            // (50, -4), cross is -400 and the distance -4, which a tolerance of 3 rejects.
            const double cross = static_cast<double>(b.x - a.x) * (z[i].y - a.y) -
                                 static_cast<double>(b.y - a.y) * (z[i].x - a.x);
            if (sign * cross / length < -tolerance)
                return false;
        }
    }
    // Extents along the failed zone, from the middle of its edge 3 to that of
    // edge 1, whatever order the zone's corners come in.
    const double ox = 0.5 * (f[0].x + f[3].x);
    const double oy = 0.5 * (f[0].y + f[3].y);
    const double ax = 0.5 * (f[1].x + f[2].x) - ox;
    const double ay = 0.5 * (f[1].y + f[2].y) - oy;
    const double length = std::hypot(ax, ay);
    if (length < 1)
        return false;
    // Projects four corners onto the axis of the failed zone and returns the smallest and largest
    // position, in pixels from the middle of edge 3. The first corner sets both bounds, so the
    // values passed in do not matter.
    auto extent = [&](const VTPoint_<int>* v, double& lo, double& hi) {
        for (int i = 0; i < 4; ++i) {
            const double t = ((v[i].x - ox) * ax + (v[i].y - oy) * ay) / length;
            lo = i == 0 ? t : std::min(lo, t);
            hi = i == 0 ? t : std::max(hi, t);
        }
    };
    double zoneLo = 0, zoneHi = 0, failedLo = 0, failedHi = 0;
    extent(z, zoneLo, zoneHi);
    extent(f, failedLo, failedHi);
    constexpr double kSameEnds = 0.9;
    // Both shares are needed. A zone from 0 to 150 in a failed one from 0 to 200 covers 0.75 of it
    // and is no band. With module size 3 the edge test lets a zone from -6 to 46 past a failed one
    // from 0 to 40; the first share is 1, but the second is 40 / 52, about 0.77, and rejects it.
    return coveredShare(failedLo, failedHi, zoneLo, zoneHi) >= kSameEnds &&
           coveredShare(zoneLo, zoneHi, failedLo, failedHi) >= kSameEnds;
}

// An entry the matrix does not hold counts as 1, so for isScaledDown an empty transform means no
// scaling. Every depth other than CV_64F is read as float, so callers must pass a matrix of one of
// these two types.
double matrixValue(const VTMatrix& m, int row, int col)
{
    const cv::Mat& mat = m.GetMat();
    if (mat.rows <= row || mat.cols <= col)
        return 1.0;
    return mat.depth() == CV_64F ? mat.at<double>(row, col) : mat.at<float>(row, col);
}

}  // namespace

KJQ_CodeAreaDecoder::KJQ_CodeAreaDecoder() = default;

KJQ_CodeAreaDecoder::~KJQ_CodeAreaDecoder() = default;

VTRef<SourceImagePhaseCache> KJQ_CodeAreaDecoder::phaseCache() const
{
    return SourceImagePhaseCache::GetFromCachePool(sourceImage.get());
}

// Tries the planned kinds in order until one decodes. Attempts are copies, so element changes only
// where a value is written back below; when nothing decodes it keeps its format container and gets
// no result.
void KJQ_CodeAreaDecoder::DecodeArea(VTRef<LocalizedBarcodeObject> element, VTRef<SectionResultUnitBase>& result)
{
    if (!element)
        return;
    VTRef<SourceImagePhaseCache> cache = phaseCache();
    std::vector<DecodeFormatInfo> attempts;
    GetNeedTryDecodeFormatInfo(element.get(), attempts);
    // Saved before the loop: each attempt starts again from the full container and has just its
    // located type narrowed to the planned kind.
    const BarcodeFormatContainer kept = element->formatContainer;
    for (const DecodeFormatInfo& planned : attempts) {
        std::uint64_t mask = 0;
        GetFormatByLocateType(element->formatContainer, mask);
        VTRef<LocalizedBarcodeObject> attempt = MakeRef<LocalizedBarcodeObject>(*element, mask, nullptr);
        attempt->formatContainer = kept;
        attempt->formatContainer.locatedType = planned.type;
        if (planned.basedOnLocBin)
            attempt->SetBasedOnLocBinAndDeepAnalysisFlag(planned.deepAnalysis ? LBDF_LOC_BIN_WITH_DEEP_ANALYSIS
                                                                              : LBDF_LOC_BIN_ONLY);
        TryDecodeLocation(attempt, cache, result);
        // Written back before the result test, so that level 2 reaches the element even when the
        // attempt decoded nothing; otherwise it would be left on the copy.
        if (element->locationMode == LM_ONED_FAST_SCAN && attempt->oneDInfo.level == 2)
            element->oneDInfo.level = 2;
        if (attempt->GetDecodeResult<VTObjectBase>()) {
            element->SetDecodeResult(attempt->GetDecodeResult<VTObjectBase>());
            element->formatContainer = attempt->formatContainer;
            return;
        }
    }
}

// Returns true when the zone needs no decoding of its own. Decoded regions are checked first, then
// localized ones with or without a result. For a zone that is still to be decoded, the masks
// collect the kinds of zones at the same place that gave no covering result. Bits are added to
// what the masks hold, so the caller must set them to 0 first; passing null for either skips this
// part. Without a phase cache nothing counts as a duplicate.
bool KJQ_CodeAreaDecoder::IsDuplicatedCodearea(LocalizedBarcodeObject* element, int* basedOnLocBinMask,
                                               int* sameImageMask)
{
    VTRef<SourceImagePhaseCache> cache = phaseCache();
    if (!element || !cache)
        return false;
    VTRegionObjectManager& regions = cache->GetRegionManager();
    const VTPoint_<int> centre = element->GetCentralPoint();
    for (VTRef<VTRegionObject>& decoded : regions.GetCertainTypeRegions(ROET_DECODED_BARCODE)) {
        const CDecodedBarcodeElement* facts = decodedElement(decoded.get());
        // A region that is no CDecodedBarcodeElement has no facts to test and goes straight on to
        // the geometry.
        if (facts && (!DecodedResultIsFound(setting, *facts) ||
                      DecodedResultNeverHidesZone(facts->GetFormat(), facts->GetText()) ||
                      ReadEndsShortOfZone(facts->GetFormat(), *decoded, *element)))
            continue;
        if (decoded->GetRegionHashId() == element->GetSameCodeRegionHashId())
            continue;
        // A region of 4 by 4 pixels (16) is too small to cover anything; one of 4 by 5 (20) can.
        if (decoded->GetArea() > kMinCoveringArea && (isInside(*decoded, centre) || isInside(*element, decoded->GetCentralPoint())))
            return true;
    }
    // The fast scan reads along lines others have located: never a repeat.
    if (element->locationMode == LM_ONED_FAST_SCAN)
        return false;
    for (VTRef<VTRegionObject>& region : regions.GetCertainTypeRegions(ROET_LOCALIZED_BARCODE)) {
        auto* localized = ExactTypeFirstCast<LocalizedBarcodeObject>(region.get());
        if (!localized)
            continue;
        const CDecodedBarcodeElement* facts = decodedElement(localized->GetDecodeResult<VTObjectBase>().get());
        if (facts) {
            const std::uint64_t format = facts->GetFormat();
            const bool excluded = std::find(std::begin(kUncoveringLocalized), std::end(kUncoveringLocalized), format) !=
                                      std::end(kUncoveringLocalized) ||
                                  (format & kPharmacodes) || ReadEndsShortOfZone(format, *localized, *element);
            // A zone with a result that passes these tests either covers this one or has no
            // further say. One whose result is excluded, not accepted under the setting, or of
            // confidence 15 or less falls through and is handled like a zone that failed.
            if (!excluded && facts->GetConfidence() > kMinCoveringConfidence &&
                DecodedResultIsFound(setting, *facts)) {
                if (covers(*localized, *element))
                    return true;
                continue;
            }
        }
        if (!basedOnLocBinMask || !sameImageMask || !isInside(*localized, centre))
            continue;
        // Carries the failed zone's corners but this element's formats, so a difference in formats
        // cannot enter the comparison; the kinds are compared separately below.
        KJQ_CodeArea handedOff(0, 0);
        handedOff.SetVertices(localized->GetVertices());
        handedOff.formatContainer = element->formatContainer;
        bool same = false;
        if (!BarcodeImageProcess::IsDuplicatedCodeArea(handedOff, *element, 5, 5, &same, true) &&
            !bandOfFailedZone(*element, *localized))
            continue;
        const int type = localized->formatContainer.locatedType;
        // The whole masks must match. A zone located as QR Code and DataMatrix is not dropped
        // because a QR Code zone failed here; it gets the QR Code bit in the mask, and DataMatrix
        // is still tried in full.
        if (same && type == element->formatContainer.locatedType)
            return true;
        if (!narrowedByFailedZone(*element, *localized))
            continue;
        *basedOnLocBinMask |= type;
        // Compares the image objects, not their pixels. For a kind marked here,
        // GetNeedTryDecodeFormatInfo leaves out the deep analysis.
        if (localized->GetLocalBinImage().get() == element->GetLocalBinImage().get())
            *sameImageMask |= type;
    }
    return false;
}

// Lists the attempts for a zone in the order they are to be made; an empty list means the zone is
// not decoded. Take a zone with the bits LBF_ONED and LBF_QR_CODE at level 1: QR Code comes first
// and linear last. If a QR Code zone failed there on another binary image, the QR Code attempt is
// limited to the localization binary with deep analysis, and the linear one stays a full decode.
void KJQ_CodeAreaDecoder::GetNeedTryDecodeFormatInfo(LocalizedBarcodeObject* element,
                                                     std::vector<DecodeFormatInfo>& out)
{
    out.clear();
    if (!element)
        return;
    int basedOnLocBinMask = 0;
    int sameImageMask = 0;
    if (IsDuplicatedCodearea(element, &basedOnLocBinMask, &sameImageMask))
        return;
    const int type = element->formatContainer.locatedType;
    std::vector<int> order;
    if (type & LBF_POSTALCODE)
        order.push_back(LBF_POSTALCODE);
    if (type & LBF_PDF417)
        order.push_back(LBF_PDF417);
    bool weakOneDLast = false;
    // Linear and DataBar together make one combined attempt, whatever the level; a linear zone is
    // put off to the end only when the DataBar bit is missing.
    if (type & LBF_GS1_DATABAR) {
        order.push_back((type & LBF_ONED) ? (LBF_ONED | LBF_GS1_DATABAR) : LBF_GS1_DATABAR);
    } else if (type & LBF_ONED) {
        // A weak linear zone is tried once everything else failed.
        if (element->oneDInfo.level == 1)
            weakOneDLast = true;
        else
            order.push_back(LBF_ONED);
    }
    for (int kind : {LBF_MICRO_PDF417, LBF_DATAMATRIX, LBF_QR_CODE, LBF_AZTEC, LBF_MAXICODE, LBF_MICRO_QR, LBF_DOTCODE}) {
        if (type & kind)
            order.push_back(kind);
    }
    if (weakOneDLast)
        order.push_back(LBF_ONED);
    for (int kind : order) {
        DecodeFormatInfo info;
        info.type = kind;
        // deepAnalysis is also set for kinds that are not in basedOnLocBinMask, but DecodeArea
        // reads it only together with basedOnLocBin.
        if (basedOnLocBinMask > 0) {
            info.basedOnLocBin = (basedOnLocBinMask & kind) != 0;
            info.deepAnalysis = !((sameImageMask & kind) > 0);
        }
        out.push_back(info);
    }
}

// Runs one attempt: border distance, linear tests, module size, MicroPDF417 test, then the decode.
// A zone that fails a test is left without a result and is not recorded anywhere.
void KJQ_CodeAreaDecoder::TryDecodeLocation(VTRef<LocalizedBarcodeObject> attempt, VTRef<SourceImagePhaseCache> cache,
                                            VTRef<SectionResultUnitBase>& result)
{
    if (!attempt)
        return;
    VTImageData* imageData = attempt->GetImageData();
    const int width = imageData ? imageData->GetWidth() : 0;
    const int height = imageData ? imageData->GetHeight() : 0;
    VTRef<KJQ_CodeArea> zone(attempt.get());
    if (!JudgeIsValidByBarcodeZoneMinDistanceToImageBorders(zone, setting, width, height))
        return;
    const int type = attempt->formatContainer.locatedType;
    // These tests can take a kind off the attempt: one made for linear and DataBar may go on as
    // DataBar alone. That is why the MicroPDF417 test below reads the located type again.
    if ((type & (LBF_ONED | LBF_GS1_DATABAR)) && !passesOneDTests(*attempt))
        return;
    // Has to happen before the zone is handed on, so that the decode gets the raised module size.
    // Attempts that include DataBar keep the size they were located with.
    if (type == LBF_ONED || type == LBF_PDF417 || type == LBF_MICRO_PDF417)
        floorModuleByBars(*attempt);
    if ((attempt->formatContainer.locatedType & LBF_MICRO_PDF417) && attempt->pdf417Info.value2 == 0 &&
        !ReJudgeMicroPdf417Area(attempt.get()))
        return;

    VTRef<VTRegionObject> region(attempt.get());
    // Recorded before decoding, so the zone is listed whether or not it reads, and even when there
    // is no decodeProcessor.
    if (localizationResult)
        localizationResult->AddElement(region);
    if (sectionOutput)
        sectionOutput->sectionRegions[section].push_back(region);
    if (!decodeProcessor)
        return;
    SectionDependencyGraph* graph =
        cache ? ExactTypeFirstCast<SectionDependencyGraph>(cache->GetSectionGraph()) : nullptr;
    decodeProcessor->AddPendingRegionToSection(graph, region);
    decodeProcessor->ExecuteSection(region, result, sectionOutput, false);
    // Asks the parameter tree for data of this same region, so it stands after the section has run
    // and before the region's cached data is cleaned up.
    CalcGrayImgBeforeScale(attempt.get());
    std::vector<VTRef<VTRegionObject>> none;
    decodeProcessor->CleanExeCacheData(region, result ? result->GetElementsVec() : none);
}

// How many times wider the grey image is than image, in whole numbers: 3000 columns over 1000 give
// 3, 1500 over 1000 give 1, and a narrower grey image gives 0. Callers treat 0 and 1 alike. Before
// the grey image has been fetched the answer is 1.
int KJQ_CodeAreaDecoder::scaleTo(const VTMatrix* image) const
{
    if (!grayImageBeforeScale || !image || image->cols() <= 0)
        return 1;
    return grayImageBeforeScale->cols() / image->cols();
}

// One axis below 1 is enough. Without a transform the image counts as not reduced.
bool KJQ_CodeAreaDecoder::isScaledDown() const
{
    if (!grayImageBeforeScaleTransMat)
        return false;
    return matrixValue(*grayImageBeforeScaleTransMat, 0, 0) < 1 || matrixValue(*grayImageBeforeScaleTransMat, 1, 1) < 1;
}

// The ratio test also fills in the bar limits; the bar count is checked only when both came back
// positive. Without an image to look at, the zone passes on its shape alone.
bool KJQ_CodeAreaDecoder::passesOneDTests(LocalizedBarcodeObject& attempt)
{
    int barMin = 0;
    int barMax = 0;
    if (!JudgeIsValidByMinRatioOfBarcodeZoneWidthToHeight(VTRef<KJQ_CodeArea>(&attempt), setting, barMin, barMax))
        return false;
    VTMatrix* image = attempt.locatedImage ? attempt.locatedImage.get() : binaryImage.get();
    if (!image)
        return true;
    // A score of 75 stands by itself; at 74 the zone is judged again, which may also change the
    // attempt's located type.
    if (attempt.oneDInfo.score <= kSureOneDScore && !rejudgeOneD(attempt, image))
        return false;
    if (barMin > 0 && barMax > 0 && !barCountFits(attempt, image, barMin, barMax))
        return false;
    return true;
}

// Looks for bars again in a crop of the zone and returns whether any kind is left to decode. Where
// no crop or locator can be had, the zone stays as it is.
bool KJQ_CodeAreaDecoder::rejudgeOneD(LocalizedBarcodeObject& attempt, VTMatrix* image)
{
    if (!attempt.oneDInfo.flag1)
        return false;
    const int scale = scaleTo(image);
    const bool scaledDown = isScaledDown();
    const float module = attempt.moduleSize;
    const int maxThreads = setting ? setting->GetMaxThreadsInOneTask() : 1;
    VTImageData* imageData = attempt.GetImageData();
    VTRef<KJQ_CodeArea> window = attempt.Clone();
    VTRef<VTMatrix> binary;
    // The grey image has at least twice the columns here, so small modules are binarized anew from
    // it. The window stays a plain clone in the zone's own coordinates.
    if (!scaledDown && scale > 1 && module < 10) {
        binary = BinarizedZoneCrop(grayImageBeforeScale.get(), *window, module, nullptr, maxThreads);
    } else {
        // The located image may have its own coordinates, so the window is converted to them
        // unless the image is unscaled and as wide as the zone's image data. A null local area
        // leaves binary null, and the zone is kept below.
        if (!(scale <= 1 && !scaledDown && imageData && image->cols() == imageData->GetWidth()))
            window = attempt.GetLocalCodeArea();
        if (window)
            binary = PlainZoneCrop(image, *window, nullptr);
    }
    if (!binary || !binary->IsValidColsRows() || !window)
        return true;
    binary = ClosedIfThin(binary, *image, *window, module);
    VTContourImg contours(binary);
    VTRef<KJQ1DContourLocator> locator = KJQ1DContourLocator::Create(&contours, maxThreads);
    // Without a locator nothing speaks against the zone.
    if (!locator || locator->RejudgeOneDCodeBlock(-1))
        return true;
    // A reference, so clearing a bit changes the attempt itself. The linear bit goes first: an
    // attempt with both kinds lives on as DataBar, while a purely linear one ends up with 0 and is
    // given up.
    int& type = attempt.formatContainer.locatedType;
    if (type & LBF_ONED) {
        type &= ~LBF_ONED;
    } else if (type & LBF_GS1_DATABAR) {
        // Half the mean length of edges 1 and 3: lengths 40 and 44 give 84 / 4 = 21. With a
        // dataBarInfo.rowHeight of 24 the DataBar bit is dropped, with 20 it stays.
        const int rowHeight = (window->GetEdge(1).GetPixelLength() + window->GetEdge(3).GetPixelLength()) / 4;
        if (rowHeight < attempt.dataBarInfo.rowHeight)
            type &= ~LBF_GS1_DATABAR;
    }
    return type != 0;
}

// Raises a module size that is too small for the number of bars counted. A zone 300 pixels long
// with 40 bars needs at least 300 / (5 * 40) = 1.5 pixels a module: 1.0 becomes 1.5, 1.8 stays.
// The size is never lowered, and one that is not above 0 is left alone.
void KJQ_CodeAreaDecoder::floorModuleByBars(LocalizedBarcodeObject& attempt) const
{
    VTMatrix* image = attempt.locatedImage ? attempt.locatedImage.get() : binaryImage.get();
    VTImageData* imageData = attempt.GetImageData();
    // Read where the zone's own corners lie: an image at another scale
    // merges or splits the thin bars this is about.
    if (!(attempt.moduleSize > 0) || attempt.moduleSize >= kSmallBarModule || !image || !imageData ||
        scaleTo(image) > 1 || isScaledDown() || image->cols() != imageData->GetWidth())
        return;
    int bars = 0;
    for (float t : {0.25f, 0.5f, 0.75f}) {
        VTPoint_<int> from;
        VTPoint_<int> to;
        attempt.CalcPointFromRelativeCoord(0, t, from);
        attempt.CalcPointFromRelativeCoord(1, t, to);
        VT_BinaryImageProbeLine line(VT_BinaryImageProbeLine::ParameterObject(image, from, to), 0);
        // The line with the most bars counts, which gives the lowest floor; a line that misses
        // bars would push the module size too high. Seven segments make 4 bars, as when bars and
        // spaces alternate with a bar at both ends.
        bars = std::max(bars, (static_cast<int>(line.GetSegmentInfoVector().size()) + 1) / 2);
    }
    // Also keeps the division below from dividing by zero.
    if (bars == 0)
        return;
    // From the middle of edge 3 to that of edge 1.
    const VTPoint_<int>* v = attempt.GetVertices();
    const double along = 0.5 * std::hypot(v[1].x + v[2].x - v[0].x - v[3].x, v[1].y + v[2].y - v[0].y - v[3].y);
    const float least = static_cast<float>(along / (kMostModulesPerBar * bars));
    attempt.moduleSize = std::max(attempt.moduleSize, least);
}

// Averages the bars on three lines across the zone, rounding down: 30, 31 and 31 give 92 / 3 = 30,
// which fails a barMin of 31. Both limits are inclusive. The lines are laid in the image's own
// coordinates, and a zone that has no local area fails.
bool KJQ_CodeAreaDecoder::barCountFits(LocalizedBarcodeObject& attempt, VTMatrix* image, int barMin, int barMax) const
{
    VTRef<KJQ_CodeArea> local = attempt.GetLocalCodeArea();
    if (!local)
        return false;
    int total = 0;
    for (float t : {0.25f, 0.5f, 0.75f}) {
        VTPoint_<int> from;
        VTPoint_<int> to;
        local->CalcPointFromRelativeCoord(0, t, from);
        local->CalcPointFromRelativeCoord(1, t, to);
        VT_BinaryImageProbeLine line(VT_BinaryImageProbeLine::ParameterObject(image, from, to), 0);
        total += (static_cast<int>(line.GetSegmentInfoVector().size()) + 1) / 2;
    }
    const int bars = total / 3;
    return bars >= barMin && bars <= barMax;
}

// Checks a MicroPDF417 zone for a PDF417 block in a crop, much as rejudgeOneD does for bars.
// Having no image fails the zone, whereas a crop that cannot be made lets it pass.
bool KJQ_CodeAreaDecoder::ReJudgeMicroPdf417Area(LocalizedBarcodeObject* element)
{
    if (!element)
        return false;
    VTMatrix* image = element->locatedImage ? element->locatedImage.get() : binaryImage.get();
    if (!image)
        return false;
    const int scale = scaleTo(image);
    const bool scaledDown = isScaledDown();
    const int module = element->GetModuleSize();
    const int maxThreads = setting ? setting->GetMaxThreadsInOneTask() : 1;
    VTRef<KJQ_CodeArea> window = element->Clone();
    // Starts as the identity and is passed to the crop call, so that the window's corners can be
    // mapped into the crop afterwards.
    VTRef<VTMatrix> toCrop = VTTransform::GetIdentityMatrix();
    VTRef<VTMatrix> binary;
    if (!scaledDown && scale >= 2 && module < 10) {
        binary = BinarizedZoneCrop(grayImageBeforeScale.get(), *window, static_cast<float>(module), toCrop.get(),
                               maxThreads);
    } else {
        if (scaledDown || scale >= 2)
            window = element->GetLocalCodeArea();
        if (window)
            binary = PlainZoneCrop(image, *window, toCrop.get());
    }
    if (!binary || !binary->IsValidColsRows() || !window)
        return true;
    // The block test works on the crop, so the corners must be moved there before they are used
    // below; window is a separate zone, and element keeps its own corners.
    MapQuadVertices(*window, toCrop.get());
    window->moduleSize = static_cast<float>(module);
    binary = ClosedIfThin(binary, *image, *window, static_cast<float>(module));

    const VTPoint_<int>* v = window->GetVertices();
    // The size passed on is the zone's extent across its rows. Corners (0, 0), (300, 0), (300,
    // 60), (0, 60) give 60 from the y difference; (0, 300), (0, 0), (60, 0), (60, 300) give 60
    // from the x difference.
    return HoldsPdf417Block(binary, window->angle, std::max(v[2].x - v[1].x, v[3].y - v[0].y));
}

// Fetches the grey image and its transform once; as long as no image has been obtained, each
// executed attempt tries again. The two are set together because scaleTo reads one and
// isScaledDown the other, and the crop choice in both re-judging methods relies on them describing
// the same image.
void KJQ_CodeAreaDecoder::CalcGrayImgBeforeScale(VTRegionObject* region)
{
    if (grayImageBeforeScale || !decodeProcessor || !decodeProcessor->GetTree())
        return;
    std::vector<ParameterNodeBase*>& nodes = decodeProcessor->GetTree()->GetNodesFromMap(IRUT_TRANSFORMED_GRAYSCALE_IMAGE);
    auto* node = nodes.empty() ? nullptr : dynamic_cast<PN_TransformedGrayscaleImage*>(nodes.front());
    if (!node)
        return;
    VTRef<DW_TransformedGrayscaleImage> unit = node->GetData(region, nullptr, true);
    DP_GrayTransformImage* processor = unit ? unit->GetData(false) : nullptr;
    if (!processor)
        return;
    grayImageBeforeScale = processor->GetEntityData(false);
    grayImageBeforeScaleTransMat = processor->GetTransformMatFromSourceImage();
}

}  // namespace kjq
}  // namespace veltrosan
