/*
 * Prepares the decode attempts of one deblur mode and gathers what they read. InitBinParam picks
 * the binarization parameters, may have JudgeOnedPossibleFormats score the linear formats of the
 * zone, then has the driver create the attempts and puts them in trying order. AdjustResult runs
 * on attempts that have been decoded and turns their results into packs. The zone's
 * oneDInfo.formats and the caller's rowInfo carry the judgement from one mode to the next, so the
 * order in which modes are run affects the scores.
 */
#include "sections/DeblurModeOperations.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "decode/ResultZonePoints.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/DataProcessHashIds.h"
#include "falvex/ModeHashValue.h"
#include "ostrune/VTLog.h"
#include "sections/DecodeChainDriver.h"
#include "sections/ZoneFormatChecks.h"
#include "twod/common/DecoderResult.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr std::uint64_t kUpcEan = BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E;
// Linear formats whose results remember their pack.
constexpr std::uint64_t kPackedFormats = BF_ONED | BF_CODE_32 | BF_MATRIX_25;

bool isUpcEan(const MultiThreadUnit& unit)
{
    // One shared bit is enough, so an attempt for several formats counts as UPC/EAN as soon as one
    // of them is.
    return (unit.barcodeFormat & kUpcEan) != 0;
}

// AjustUPCEANOrder on a list of items that stand for attempts: unit(item)
// is the attempt an item stands for.
template <typename T, typename Unit>
void adjustUpcEanOrder(std::vector<T>& items, int first, int last, Unit unit)
{
    // Spreads out runs of UPC/EAN attempts by pulling the items after a run in between its
    // members. With E for UPC/EAN and C for others, E1 E2 E3 C1 C2 becomes E1 C1 E2 C2 E3. A run
    // that reaches last has nothing after it to pull in and stays as it is.
    last = std::min(last, static_cast<int>(items.size()) - 1);
    int runFirst = -1;
    int runLast = -1;
    for (int a = std::max(first, 0); a <= last; ++a) {
        if (isUpcEan(unit(items[static_cast<std::size_t>(a)]))) {
            if (runFirst < 0)
                runFirst = a;
            runLast = a;
            continue;
        }
        if (runFirst < 0)
            continue;
        if (runLast > runFirst && runLast < last) {
            // Taking an item out and putting it back further left leaves the places behind it
            // unchanged, so runLast + j is still the next item to pull. For a run at 0 to 2, item
            // 3 goes to place 1, then item 4 to place 3.
            for (int j = 1; j <= runLast - runFirst && runLast + j <= last; ++j) {
                T moved = std::move(items[static_cast<std::size_t>(runLast + j)]);
                items.erase(items.begin() + runLast + j);
                items.insert(items.begin() + runFirst + 2 * j - 1, std::move(moved));
            }
        }
        runFirst = runLast = -1;
    }
    // This covers the whole list, whatever first and last are. Only attempts for one-track
    // Pharmacode alone go to the end; one that combines it with other formats keeps its place.
    std::stable_partition(items.begin(), items.end(),
                          [&unit](const T& item) { return unit(item).barcodeFormat != BF_PHARMACODE_ONE_TRACK; });
}

// The binarization parameter the judgement reads with; false when the
// list it comes from is empty.
bool firstBinParameter(DeblurMode mode, bool useThresholdValues, const std::vector<int>& blockSizes,
                       const std::vector<int>& thresholds, float moduleSize, int& parameter)
{
    if (mode == DM_THRESHOLD_BINARIZATION && useThresholdValues) {
        if (thresholds.empty())
            return false;
        parameter = thresholds[0];
        return true;
    }
    if (blockSizes.empty())
        return false;
    parameter = blockSizes[0];
    // Block sizes are held as exponents of two, and the first block wider than a module is taken.
    // For {2, 4, 5} and a module size of 6, 4 is too small and 16 fits, so the parameter is 4. If
    // none fits, the first entry stays. The range test keeps the shift of an int defined.
    for (int exponent : blockSizes) {
        if (exponent >= 0 && exponent < 31 && static_cast<float>(1 << exponent) > moduleSize) {
            parameter = exponent;
            break;
        }
    }
    return true;
}

// Folds what earlier modes read for the candidates into the new scores of
// the zone's scan direction d.
void mergeWithPrevious(std::vector<OnedFormatInfo>& candidates, const std::vector<OnedFormatInfo>& previous, int d)
{
    // Without earlier scores, or with a direction other than 0 or 1, the new scores stay as judged
    // in both directions.
    if (previous.empty() || (d != 0 && d != 1))
        return;
    for (OnedFormatInfo& n : candidates) {
        if (n.directionScore[0] < 0 && n.directionScore[1] < 0)
            continue;
        // Every earlier entry is applied in turn, so the blends build on each other. A new score
        // of 100 and an earlier 50 give 60 for UPC/EAN, which leans on the past, and 90 for other
        // formats, which lean on the new reading.
        for (const OnedFormatInfo& o : previous) {
            if (n.format == o.format || (n.format & o.format) != 0) {
                if (n.format & kUpcEan)
                    n.directionScore[d] = static_cast<int>(n.directionScore[d] * 0.2 + o.extraScore * 0.8);
                else
                    n.directionScore[d] = static_cast<int>(n.directionScore[d] * 0.8 + o.extraScore * 0.2);
            } else {
                // An earlier entry of another format moves the better score to direction d, with
                // one point more on a tie: 40 and 40 become 41 and -1. A second such entry then
                // leaves 41 unchanged, since the tie is gone.
                n.directionScore[d] = std::max(n.directionScore[0], n.directionScore[1]) + (n.directionScore[0] == n.directionScore[1] ? 1 : 0);
            }
            n.directionScore[1 - d] = -1;
        }
    }
}

// Fast-scan zones keep at most three candidates, or five when one of the
// first three is UPC/EAN.
void limitFastScanCandidates(KJQ_CodeArea& zone)
{
    std::vector<OnedFormatInfo>& candidates = zone.oneDInfo.formats;
    if (zone.locationMode != LM_ONED_FAST_SCAN || candidates.size() <= 3)
        return;
    bool upcEan = false;
    for (std::size_t i = 0; i < 3; ++i)
        upcEan = upcEan || (candidates[i].format & (BF_EAN_13 | BF_EAN_8 | BF_UPC_A)) != 0;
    // Dropped candidates stay in the list with both scores at -1, so its size does not shrink. The
    // list must already be sorted best first. Of seven candidates with EAN-13 second, those at
    // indices 5 and 6 are dropped.
    const std::size_t kept = upcEan ? 5 : 3;
    for (std::size_t i = kept; i < candidates.size(); ++i)
        candidates[i].directionScore[0] = candidates[i].directionScore[1] = -1;
}

}  // namespace

std::string DeblurModeOperations::DeblurModesHashId(int deblurLevel, const std::vector<DeblurModeStruct>& modes)
{
    // A given list decides the id alone: the level counts only when the list is empty, so two
    // levels with the same list share an id.
    if (!modes.empty())
        return "DeblurModes_" + CalcHashValueOfModesVec(modes);
    return GenerateHashId("DeblurLevel_" + std::to_string(deblurLevel));
}

bool DeblurModeOperations::IsOriginalCodeAreaBinImg(VTRef<VTMatrix> image, VTRef<KJQ_CodeArea> area)
{
    // With nothing to look at, the answer is true, the same as for an image that holds only black
    // and white.
    if (!image || !area || image->GetMat().empty())
        return true;
    int left = area->GetVertex(0).x, right = left, top = area->GetVertex(0).y, bottom = top;
    for (int k = 1; k < 4; ++k) {
        left = std::min(left, area->GetVertex(k).x);
        right = std::max(right, area->GetVertex(k).x);
        top = std::min(top, area->GetVertex(k).y);
        bottom = std::max(bottom, area->GetVertex(k).y);
    }
    // Clipping to the image keeps the row pointers below in range. An area wholly outside leaves
    // the loops empty, which also gives true.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image->cols() - 1);
    bottom = std::min(bottom, image->rows() - 1);
    // Only about sixteen rows are sampled: a height of 100 gives a step of 6 and 17 rows, and a
    // height below 32 reads each row. Grey pixels on skipped rows go unseen, so true is an
    // estimate. Pixels are read as one byte each.
    const int step = std::max(1, (bottom - top) / 16);
    const cv::Mat& pixels = image->GetMat();
    for (int y = top; y < bottom; y += step) {
        const unsigned char* row = pixels.ptr<unsigned char>(y);
        for (int x = left; x < right; ++x) {
            if (row[x] != 0 && row[x] != 255)
                return false;
        }
    }
    return true;
}

void DeblurModeOperations::AdjustResult(DeblurMode mode, std::vector<MultiThreadUnit>& units,
                                        std::vector<ResultPack>& packs, bool eanToUpcA,
                                        const VTRef<VTMatrix>& transform)
{
    for (MultiThreadUnit& unit : units) {
        if (!unit.isDecoded || !unit.result)
            continue;
        zxing::Result& result = *unit.result;
        const std::string& text = result.getText();
        if (result.getBarcodeFormat() == BF_EAN_13 && eanToUpcA && !text.empty() && text[0] == '0') {
            const std::string upcA = text.substr(1);
            result.setText(upcA);
            result.setRawBytes(zxing::textBytes(upcA));
            result.setBarcodeFormat(BF_UPC_A);
        }
        // Deep analysis results get their points from the zone, unless they are decode information
        // only. Linear and DataBar zones are left out, and so is a zone located as Aztec and
        // nothing else.
        if (unit.codeArea && !result.GetIsOnlyDecodeInfo() && mode == DM_DEEP_ANALYSIS) {
            const int located = unit.codeArea->formatContainer.locatedType;
            if ((located & (LBF_ONED | LBF_GS1_DATABAR)) == 0 && located != LBF_AZTEC)
                PlaceResultOnZone(result, *unit.codeArea, 1, unit.codeArea->moduleSize);
        }
        // The place of the binarization in its list becomes the priority, which ties a result to
        // the parameter it was read with.
        result.setResultPriority(unit.binIndex);
        packs.push_back(ResultPack{unit.result, VTRef<VTMatrix>(unit.grayImage), transform});
        // The index is taken after the push, so it names the pack just added: with four packs
        // already there, the next gets 4. It holds only while the packs before it stay in place.
        if (result.getBarcodeFormat() & kPackedFormats)
            result.setPackIndex(static_cast<int>(packs.size()) - 1);
    }
}

bool DeblurModeOperations::JudgeOnedPossibleFormats(
    VTContourImg* contour, DeblurMode mode, std::vector<int>& blockSizes, std::vector<int>& thresholds,
    VTRef<VTMatrix>& image, const VTRef<KJQ_CodeArea>& zone, std::map<int, VTRef<VTMatrix>>& binImages,
    std::map<int, oneDAllDecodeRowInfo>& rowInfos, oneDAllDecodeRowInfo& rowInfo,
    ThresholdBinarizationInfo& thresholdInfo, std::uint64_t formats, bool useThresholdValues,
    const std::vector<KJQ_BarcodeFormatSpecification*>* specifications)
{
    // False comes back only when the driver's judgement asks to stop. Every other early exit
    // returns true and means that nothing was judged, so the caller goes on with the candidates
    // the zone has.
    if (!zone)
        return true;
    const int located = zone->formatContainer.locatedType;
    if ((located & (LBF_ONED | LBF_GS1_DATABAR)) == 0)
        return true;
    int parameter = 0;
    // The zone's own binary image needs no parameter: it is judged as it is.
    if (!firstBinParameter(mode, useThresholdValues, blockSizes, thresholds, zone->moduleSize, parameter) &&
        mode != DM_BASED_ON_LOC_BIN)
        return true;
    if (parameter < 1 && mode != DM_BASED_ON_LOC_BIN)
        return true;
    DecodeChainDriver* driver = DecodeChainDriver::Get();
    if (!driver)
        return true;
    VTRef<VTMatrix> binary = image;
    if (mode != DM_BASED_ON_LOC_BIN) {
        DecodeUnitSettings settings;
        settings.barcodeFormat = formats;
        binary = driver->GetBinVTMatrix(parameter, mode, settings, image, binImages, rowInfos, zone, thresholdInfo,
                                        useThresholdValues, 0);
    }
    if (!binary)
        return true;
    // The list shrinks to the block size being judged, {3, 4, 5} to {4} for instance. InitBinParam
    // makes a single pass for this mode, and it must use the same block size as the judgement.
    if (mode == DM_THRESHOLD_BINARIZATION && !useThresholdValues) {
        const bool present = std::find(blockSizes.begin(), blockSizes.end(), parameter) != blockSizes.end();
        blockSizes.assign(present ? 1 : 0, parameter);
    }
    // The lookup has to follow GetBinVTMatrix: InitBinParam empties the map for binarizing modes,
    // so an entry can only have come from that call. A missing entry gives default row
    // information.
    const auto stored = rowInfos.find(parameter);
    const oneDAllDecodeRowInfo last = stored != rowInfos.end() ? stored->second : oneDAllDecodeRowInfo();
    // An image whose rows resemble those judged last brings nothing new, so the zone's candidates
    // stand. Smoothing is judged regardless. rowInfo is assigned only at the end, so a skipped
    // mode does not become the one later modes are compared with.
    if (driver->CheckBinImgProbeInfoSimilarity(rowInfo, last, zone) && mode != DM_SMOOTHING)
        return true;
    // Once cleared, the earlier candidates cannot be blended in below: mergeWithPrevious finds an
    // empty list and the new scores stand alone.
    if (rowInfo.count != 0)
        zone->oneDInfo.formats.clear();

    std::vector<OnedFormatInfo> candidates;
    VTRef<KJQ_CodeArea> copy = zone->Clone();
    int judgedType = 0;
    if (located == LBF_ONED)
        judgedType = LBF_ONED;
    else if (located & LBF_GS1_DATABAR)
        judgedType = located == LBF_GS1_DATABAR ? LBF_GS1_DATABAR : (LBF_ONED | LBF_GS1_DATABAR);
    // A zone located as linear plus other classes, but without DataBar, leaves the type at 0. It
    // is not judged, and its candidate list ends up empty.
    if (judgedType != 0) {
        bool stop = false;
        driver->JudgeMultiFormatOneDandDatabar(candidates, contour, copy.get(), specifications, binary,
                                               BarcodeFormatContainer(judgedType), formats, &stop);
        if (stop)
            return false;
    }
    // A UPC/EAN candidate is tried as each of the three.
    const auto upcEan = std::find_if(candidates.begin(), candidates.end(),
                                     [](const OnedFormatInfo& c) { return (c.format & 0xE0) != 0; });
    if (upcEan != candidates.end()) {
        // The copy is needed because erase invalidates the iterator. The three replacements differ
        // only in format and go to the end of the list; this happens before the merge so that each
        // can match its own earlier score.
        const OnedFormatInfo found = *upcEan;
        candidates.erase(upcEan);
        for (std::uint64_t format : {BF_EAN_13, BF_EAN_8, BF_UPC_A}) {
            OnedFormatInfo expanded = found;
            expanded.format = format;
            candidates.push_back(expanded);
        }
    }
    mergeWithPrevious(candidates, zone->oneDInfo.formats, zone->oneDInfo.value3);
    // Candidates that compare equal keep the order they have here, which makes the outcome
    // repeatable.
    std::stable_sort(candidates.begin(), candidates.end(),
              [driver](const OnedFormatInfo& a, const OnedFormatInfo& b) { return driver->CompareFormatInfo(a, b); });
    zone->oneDInfo.formats = candidates;
    rowInfo = last;
    return true;
}

void DeblurModeOperations::InitBinParam(
    VTContourImg* contour, DeblurMode mode, std::vector<MultiThreadUnit>& units, std::vector<int>& blockSizes,
    std::vector<int>& thresholds, std::vector<char>& flags, KJQ_CodeArea* zone, VTRef<VTMatrix> image,
    std::map<int, VTRef<VTMatrix>>& binImages, std::map<int, oneDAllDecodeRowInfo>& rowInfos,
    oneDAllDecodeRowInfo& rowInfo, ThresholdBinarizationInfo& thresholdInfo, std::uint64_t& zoneFormats,
    std::uint64_t formats, const std::vector<KJQ_BarcodeFormatSpecification*>* specifications,
    bool useThresholdValues, bool judgeFormats, float scale)
{
    DecodeChainDriver* driver = DecodeChainDriver::Get();
    if (!driver || !zone)
        return;
    // The other two modes work on an image as it is, so they compute no parameters and make a
    // single attempt pass.
    const bool binarizing = mode != DM_DEEP_ANALYSIS && mode != DM_BASED_ON_LOC_BIN;
    int count = 1;
    if (binarizing) {
        // Both maps are keyed by the parameter alone. An entry left from an earlier mode would be
        // taken for this mode's image with the same parameter.
        binImages.clear();
        rowInfos.clear();
        if (mode == DM_THRESHOLD_BINARIZATION && useThresholdValues)
            count = driver->CalcThresholdValueInfo(image, zone, blockSizes, thresholds, flags, thresholdInfo);
        else
            count = driver->CalcBinBlockSizeInfo(mode, image, zone, blockSizes, scale);
        // A count of zero from the driver still gives one pass.
        count = std::max(count, 1);
    }
    if (judgeFormats) {
        VTRef<KJQ_CodeArea> judged(zone);
        const bool goOn = JudgeOnedPossibleFormats(contour, mode, blockSizes, thresholds, image, judged, binImages,
                                                   rowInfos, rowInfo, thresholdInfo, formats, useThresholdValues,
                                                   specifications);
        // Asked first: the call and its arguments cost more than the test.
        if (VTLog::m_instance.AllowLogging(9, kLogModeText))
            VTLog::m_instance.WriteTextLog(9, "JudgeOnedPossibleFormats result %d, possible count %d", goOn ? 1 : 0,
                                           static_cast<int>(zone->oneDInfo.formats.size()));
        // Stopping the judgement only marks the zone; the attempts are still created below.
        if (!goOn)
            zone->isBoundFound = true;
    }
    // This must come after the judgement, which writes the sorted candidates, and before the
    // attempts are created from the zone.
    limitFastScanCandidates(*zone);
    // These rules override the driver's count. For a linear zone, smoothing makes two passes
    // whether four block sizes were found or one, while direct binarization keeps the computed
    // count.
    if (mode == DM_THRESHOLD_BINARIZATION && !useThresholdValues)
        count = 1;
    else if ((zone->formatContainer.locatedType & LBF_ONED) && binarizing && mode != DM_DIRECT_BINARIZATION &&
             mode != DM_THRESHOLD_BINARIZATION)
        count = 2;
    for (int i = 0; i < count; ++i)
        driver->CreateDecodeUnit(units, mode, i, image, zone, blockSizes, thresholds, flags, useThresholdValues,
                                 zoneFormats, formats, specifications);
    // The attempts are ordered by their places, then moved once: an
    // attempt's settings are copied at each move. The order mixes keys, so
    // it is no strict weak order: a merge sort stays within the attempts
    // whatever it meets, and meets the same on places as on the attempts.
    // One attempt keeps its place: it needs no order (nor its buffer).
    if (units.size() < 2)
        return;
    // Each entry is the present place of the attempt that belongs there: {2, 0, 1} puts the third
    // attempt first. Attempts that were in units before this call are ordered along with the new
    // ones.
    std::vector<std::size_t> order(units.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&units](std::size_t a, std::size_t b) { return ThreadUnitCompare(units[a], units[b]); });
    adjustUpcEanOrder(order, 0, static_cast<int>(order.size()) - 1,
                      [&units](std::size_t place) -> const MultiThreadUnit& { return units[place]; });
    bool moved = false;
    for (std::size_t k = 0; k < order.size() && !moved; ++k)
        moved = order[k] != k;
    if (!moved)
        return;
    std::vector<MultiThreadUnit> ordered;
    ordered.reserve(units.size());
    // Each place occurs once in the order, so no attempt is moved from twice. The swap then
    // replaces the emptied ones.
    for (std::size_t place : order)
        ordered.push_back(std::move(units[place]));
    units.swap(ordered);
}

bool ThreadUnitCompare(const MultiThreadUnit& a, const MultiThreadUnit& b)
{
    // The higher row score goes first. On equal scores, attempts with the same parameter go by
    // format priority, lower first, and others by the place of their binarization.
    if (a.onedMaxRowScore != b.onedMaxRowScore)
        return a.onedMaxRowScore > b.onedMaxRowScore;
    if (a.binParam == b.binParam)
        return GetCodeFormatPriority(a.barcodeFormat) < GetCodeFormatPriority(b.barcodeFormat);
    return a.binIndex < b.binIndex;
}

void AjustUPCEANOrder(std::vector<MultiThreadUnit>& units, int first, int last)
{
    // Bounds outside the list are clamped, so an empty list or a last that is too large does no
    // harm.
    adjustUpcEanOrder(units, first, last, [](const MultiThreadUnit& unit) -> const MultiThreadUnit& { return unit; });
}

}  // namespace kjq
}  // namespace veltrosan
