// The decode driver's attempt records: which formats a zone is tried as,
// for one binarization parameter of one deblur mode, and the binary image
// each attempt reads.
#include <algorithm>
#include <bitset>
#include <utility>

#include "decode/CodeAreaDecodeUnit.h"
#include "decode/DeblurModeNames.h"
#include "decode/KJQBarcodeDecoder.h"
#include "decode/ThresholdBinarizationInfo.h"
#include "falvex/BarcodeFormats.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace kjq {

namespace {

// Two flags held as one value. The code tests f == kAddOnPair to recognise the add-on attempt, so
// both bits have to travel together; masking one of them off would make it look like an ordinary
// format.
constexpr std::uint64_t kAddOnPair = BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON;
// Added to the request when BF_GS1_COMPOSITE is asked for, so that these formats pass the "f &
// requested" test in skippedOutright without the caller naming them.
constexpr std::uint64_t kCompositeComponents = 0x20bf9e2ULL;
constexpr std::uint64_t kEanUpcIds = 0x1e0ULL;
// One postal attempt reads all requested formats of this group together, instead of one attempt
// per format.
constexpr std::uint64_t kPostalFormats = BF_USPSINTELLIGENTMAIL | BF_AUSTRALIANPOST | BF_RM4SCC | BF_POSTNET |
                                         BF_PLANET | BF_PHARMACODE_TWO_TRACK | BF_KIX;
// The order matters in fitToZone, where the first type found in a zone's located bits decides the
// only two-dimensional format the zone can take.
constexpr int kTwoDTypes[] = {LBF_PDF417, LBF_DATAMATRIX, LBF_QR_CODE, LBF_AZTEC, LBF_MAXICODE, LBF_MICRO_QR,
                              LBF_MICRO_PDF417};

// Expects exactly one LBF bit; a combination of bits falls to the default and gives 0.
std::uint64_t twoDFormatOf(int type)
{
    switch (type) {
    case LBF_PDF417:
        return BF_PDF417;
    case LBF_DATAMATRIX:
        return BF_DATAMATRIX;
    case LBF_QR_CODE:
        return BF_QR_CODE;
    case LBF_AZTEC:
        return BF_AZTEC;
    case LBF_MAXICODE:
        return BF_MAXICODE;
    case LBF_MICRO_QR:
        return BF_MICRO_QR;
    case LBF_MICRO_PDF417:
        return BF_MICRO_PDF417;
    default:
        return 0;
    }
}

// The mask of the single deep-analysis attempt of a zone.
std::uint64_t deepAnalysisMask(const KJQ_CodeArea& zone, std::uint64_t requested)
{
    // Several type bits may be set at once, so the order of the tests decides. DotCode excludes
    // deep analysis whatever else is set, and the pure linear case is compared with == so that
    // mixed zones go on to the later tests.
    const int located = zone.formatContainer.locatedType;
    if (located & LBF_DOTCODE)
        return 0;
    if (located == LBF_ONED)
        return requested & 0x14813207ffULL;
    if (located & LBF_GS1_DATABAR) {
        // The narrower mask applies only to a stacked DataBar zone that has no linear bit. With
        // the linear bit set, the wider mask is used even when the zone is stacked.
        if (!(located & LBF_ONED) && zone.dataBarInfo.isStacked)
            return requested & 0x8003f800ULL;
        return requested & 0x108133ffffULL;
    }
    static const std::pair<int, std::uint64_t> kMasks[] = {
        {LBF_PDF417, 0x82000000ULL},     {LBF_QR_CODE, BF_QR_CODE},       {LBF_DATAMATRIX, BF_DATAMATRIX},
        {LBF_AZTEC, BF_AZTEC},           {LBF_MICRO_QR, BF_MICRO_QR},     {LBF_MICRO_PDF417, 0x80080000ULL},
        {LBF_MAXICODE, BF_MAXICODE},
    };
    // First match wins: a zone with both the PDF417 and the QR Code bit gets the PDF417 mask
    // alone.
    for (const auto& entry : kMasks) {
        if (located & entry.first)
            return requested & entry.second;
    }
    return 0;
}

bool isOneOf(std::uint64_t f, std::initializer_list<std::uint64_t> list)
{
    return std::find(list.begin(), list.end(), f) != list.end();
}

// The linear formats a one-dimensional zone is read as: as they are, and
// those that go through the mapping.
bool isPlainLinear(std::uint64_t f)
{
    return isOneOf(f, {BF_CODE_39, BF_CODE_128, BF_CODE_93, BF_CODABAR, BF_ITF, BF_EAN_13, BF_CODE_39_EXTENDED,
                       BF_GS1_DATABAR_LIMITED, BF_PHARMACODE_ONE_TRACK});
}

// Formats here pass through mapFormat, which may replace or reject them; those it has no case for
// come back unchanged.
bool isMappedLinear(std::uint64_t f)
{
    return isOneOf(f, {BF_EAN_8, BF_UPC_A, BF_UPC_E, BF_INDUSTRIAL_25, BF_GS1_COMPOSITE, BF_NONSTANDARD_BARCODE,
                       BF_MSI_CODE, BF_CODE_11, BF_CODE_32, BF_MATRIX_25, BF_TWO_DIGIT_ADD_ON});
}

// True when at least one specification covering an EAN/UPC format has add-on codes enabled. Null
// entries in the list are skipped, and a null list means no add-ons.
bool addOnsEnabled(const std::vector<KJQ_BarcodeFormatSpecification*>* specifications)
{
    if (!specifications)
        return false;
    return std::any_of(specifications->begin(), specifications->end(), [](const KJQ_BarcodeFormatSpecification* s) {
        return s && (s->GetBarcodeFormatIds() & kEanUpcIds) && s->GetEnableAddOnCode();
    });
}

// f as the attempt reads it; 0 when rejected.
std::uint64_t mapFormat(std::uint64_t f, std::uint64_t requested,
                        const std::vector<KJQ_BarcodeFormatSpecification*>* specifications)
{
    // The truncated and stacked DataBar formats are read as their omnidirectional counterparts.
    // When the counterpart is requested too, its own table entry already makes that attempt, so 0
    // is returned here to avoid a duplicate.
    switch (f) {
    case BF_TWO_DIGIT_ADD_ON:
        return addOnsEnabled(specifications) ? kAddOnPair : 0;
    case BF_GS1_DATABAR_TRUNCATED:
        return (requested & BF_GS1_DATABAR_OMNIDIRECTIONAL) ? 0 : std::uint64_t{BF_GS1_DATABAR_OMNIDIRECTIONAL};
    case BF_GS1_DATABAR_STACKED:
        return (requested & BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL) ? 0
                                                                    : std::uint64_t{BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL};
    // Code 32 is carried by Code 39 symbols, so it is read as Code 39; CreateDecodeUnit then adds
    // the Code 32 bit to the attempt's settings.
    case BF_CODE_32:
        return BF_CODE_39;
    default:
        return f;
    }
}

// f fitted to the zone's located type: the format the attempt reads, 0
// when the zone cannot hold f.
std::uint64_t fitToZone(std::uint64_t f, int located, std::uint64_t requested,
                        const std::vector<KJQ_BarcodeFormatSpecification*>* specifications)
{
    // Compared with == because a zone that also has the DataBar bit must reach the next branch,
    // which accepts the DataBar formats as well as the linear ones.
    if (located == LBF_ONED) {
        if (isPlainLinear(f))
            return f;
        return isMappedLinear(f) ? mapFormat(f, requested, specifications) : 0;
    }
    if (located & LBF_GS1_DATABAR) {
        const bool fits = isPlainLinear(f) || isMappedLinear(f) || (f & BF_GS1_DATABAR);
        return fits ? mapFormat(f, requested, specifications) : 0;
    }
    if (located & LBF_POSTALCODE) {
        if (isOneOf(f, {BF_RM4SCC, BF_KIX, BF_USPSINTELLIGENTMAIL, BF_POSTNET, BF_PLANET, BF_AUSTRALIANPOST}))
            return mapFormat(f, requested, specifications);
        return f == BF_PHARMACODE_TWO_TRACK ? f : 0;
    }
    // Returns at the first type bit found, so a zone with the PDF417 bit rejects every other
    // format, even if further type bits are set.
    for (int type : kTwoDTypes) {
        if (located & type)
            return f == twoDFormatOf(type) ? f : 0;
    }
    return (located & LBF_DOTCODE) && f == BF_DOTCODE ? f : 0;
}

int largerScore(const OnedFormatInfo& info)
{
    return std::max(info.directionScore[0], info.directionScore[1]);
}

// Code 39 Extended has to match an entry that is exactly Code 39. Any other format matches on a
// shared bit, so the add-on pair is satisfied by an entry holding either add-on.
bool evidenceMatches(const OnedFormatInfo& info, std::uint64_t f)
{
    return f == BF_CODE_39_EXTENDED ? info.format == BF_CODE_39 : (info.format & f) != 0;
}

// Whether the zone's linear format list holds enough evidence for f.
bool hasEvidence(const std::vector<OnedFormatInfo>& infos, std::uint64_t f, bool single)
{
    // With a single requested format there are no rivals to compare with, so the first matching
    // entry is enough unless both its direction scores are negative. A score of 0 passes here but
    // fails the test below, which needs at least 1.
    if (single) {
        const auto first =
            std::find_if(infos.begin(), infos.end(), [f](const OnedFormatInfo& i) { return evidenceMatches(i, f); });
        return first != infos.end() && largerScore(*first) >= 0;
    }
    // The add-on entry scores a short pattern that the rows of its main
    // symbol hold too; it sets no bar for the symbols themselves.
    int largest = 0;
    const OnedFormatInfo* last = nullptr;
    for (const OnedFormatInfo& info : infos) {
        if (info.format != kAddOnPair)
            largest = std::max(largest, largerScore(info));
        if (evidenceMatches(info, f))
            last = &info;
    }
    // The bar is 30 percent of the best score, cut to an integer, and never below 1. With a best
    // score of 45 it is 13, so 13 passes and 12 fails; with a best of 2 the product cuts to 0 and
    // the bar is 1. If several entries match, the last one counts.
    return last && largerScore(*last) >= std::max(1, static_cast<int>(0.3 * largest));
}

bool isSingleFormat(std::uint64_t requested)
{
    if (requested == BF_ALL || requested == BF_ONED || requested == BF_DEFAULT)
        return false;
    // Only the low eight bits are counted. A composite request never counts as single, because the
    // added kCompositeComponents has four bits set there (0xe2).
    return std::bitset<8>(requested & 0xff).count() == 1;
}

// Works on the raw table entry, before any mapping. It drops group values and entries whose
// reading another requested format's attempt already covers.
bool skippedOutright(std::uint64_t f, std::uint64_t requested)
{
    if (isOneOf(f, {BF_NULL, BF_ALL, BF_ONED, BF_DEFAULT, BF_GS1_DATABAR, BF_POSTALCODE, BF_PHARMACODE,
                    BF_FIVE_DIGIT_ADD_ON}))
        return true;
    // A UPC-A symbol is an EAN-13 with a leading zero, so the EAN-13 attempt reads it as well.
    if (f == BF_UPC_A && (requested & BF_EAN_13))
        return true;
    if (f == BF_CODE_39_EXTENDED && (requested & BF_CODE_39))
        return true;
    if (f == BF_CODE_32 && (requested & (BF_CODE_39 | BF_CODE_39_EXTENDED)))
        return true;
    // The two-digit add-on entry passes even when it is not requested, because mapFormat decides
    // it from the specifications. It also stands for the five-digit one, whose own entry is
    // dropped above.
    return !(f & requested) && f != BF_TWO_DIGIT_ADD_ON;
}

bool passesRestriction(std::uint64_t f, std::uint64_t restriction)
{
    // Zero means the zone carries no restriction. A restriction to Code 39 Extended also lets Code
    // 39 through, since the attempt made for Code 39 is the one that covers both; only the local
    // copy is widened.
    if (restriction == 0)
        return true;
    if (restriction & BF_CODE_39_EXTENDED)
        restriction |= BF_CODE_39;
    return (restriction & f) != 0;
}

// The zone's first format-list entry for f, or null.
const OnedFormatInfo* firstEvidence(const std::vector<OnedFormatInfo>& infos, std::uint64_t f)
{
    // The pointer returned points into infos and holds only while that list is unchanged;
    // takeLinearEvidence subtracts the list's start from it to get an index.
    const auto found =
        std::find_if(infos.begin(), infos.end(), [f](const OnedFormatInfo& i) { return evidenceMatches(i, f); });
    return found == infos.end() ? nullptr : &*found;
}

// The direction the zone's rows scored higher in is read first: the
// decoder gives its second direction fewer rows. DataBar Expanded's score
// saturates on long symbols; on a tie the end its first finder was seen
// at tells the direction, when asked.
void readBetterDirectionFirst(MultiThreadUnit& unit, const OnedFormatInfo& info, bool byFirstFinder)
{
    const int* score = info.directionScore;
    const bool* first = info.expandedFirstFinderAtStart;
    // On a tie, a first finder seen at both ends or at neither says nothing about the direction,
    // so the order is left as it is.
    const bool tieTurned = byFirstFinder && score[1] == score[0] && first[1] && !first[0];
    if (score[1] > score[0] || tieTurned) {
        unit.onedPrimaryRowSet = 1;
        unit.onedSecondaryRowSet = 0;
    }
}

// Fills the record's linear fields from the zone's format list; false
// when the list holds no entry for the format.
bool takeLinearEvidence(MultiThreadUnit& unit, const std::vector<OnedFormatInfo>& infos, std::uint64_t f)
{
    const OnedFormatInfo* found = firstEvidence(infos, f);
    if (!found)
        return false;
    unit.onedFormatInfoIndex = static_cast<int>(found - infos.data());
    unit.onedFormatFlag = found->noStartStopBetter;
    unit.onedMaxRowScore = largerScore(*found);
    // EAN-13, EAN-8 and UPC-A keep the row sets the record was built with: neither the better
    // direction nor the half-score rule below is applied to them.
    if (isOneOf(f, {BF_EAN_13, BF_EAN_8, BF_UPC_A}))
        return true;
    readBetterDirectionFirst(unit, *found, false);
    // Runs after the reordering, while both sets still hold 0 or 1, as they index directionScore.
    // A direction with a negative score, or less than half the better one, is replaced by 2, which
    // names neither direction. For scores 10 and 30 the order becomes 1, 0, and the second is then
    // dropped because 10 is below 15; a score of 20 would have stayed.
    for (int* set : {&unit.onedPrimaryRowSet, &unit.onedSecondaryRowSet}) {
        const int score = found->directionScore[*set];
        if (score < 0 || score < 0.5 * unit.onedMaxRowScore)
            *set = 2;
    }
    return true;
}

}  // namespace

// Walks the format table and puts each entry through skippedOutright, fitToZone, the zone's format
// filter and the zone's score list; what survives becomes one attempt, so the table order is the
// attempt order. Nothing is appended for a null zone, and units already in the list are left
// alone.
void KJQBarcodeDecoder::CreateDecodeUnit(std::vector<MultiThreadUnit>& units, DeblurMode mode, int paramIndex,
                                         const VTRef<VTMatrix>& image, KJQ_CodeArea* zone,
                                         const std::vector<int>& blockSizes, const std::vector<int>& thresholds,
                                         const std::vector<char>& morphFlags, bool useThresholds,
                                         std::uint64_t& allowedFormats, std::uint64_t requestedFormats,
                                         const std::vector<KJQ_BarcodeFormatSpecification*>* specifications)
{
    if (!zone)
        return;
    const int located = zone->formatContainer.locatedType;
    // Deep analysis ignores paramIndex and both parameter lists: it adds at most one attempt,
    // whose mask holds all formats still possible. A null image does not stop it, as only the size
    // of an existing image is checked.
    if (mode == DM_DEEP_ANALYSIS) {
        const std::uint64_t mask = deepAnalysisMask(*zone, requestedFormats) & allowedFormats;
        const bool fits = !image || std::max(image->rows(), image->cols()) <= kDeepAnalysisMaxSide;
        if (mask == 0 || !fits)
            return;
        MultiThreadUnit unit(zone, false, 0, true, mode);
        unit.grayImage = image.get();
        unit.settings.barcodeFormat = mask;
        units.push_back(std::move(unit));
        return;
    }

    std::uint64_t requested = requestedFormats;
    // Widened before isSingleFormat and the table loop, so that the component formats count as
    // requested in both.
    if (requested & BF_GS1_COMPOSITE)
        requested |= kCompositeComponents;
    const bool single = isSingleFormat(requested);
    // Thresholds are used only when both the mode and the flag ask for them; in all other cases
    // paramIndex selects a block size.
    const bool thresholdList = mode == DM_THRESHOLD_BINARIZATION && useThresholds;
    const std::vector<int>& params = thresholdList ? thresholds : blockSizes;
    const bool linearZone = located == LBF_ONED || (located & LBF_GS1_DATABAR);
    const bool postal = !linearZone && (located & LBF_POSTALCODE);
    const std::vector<OnedFormatInfo>& infos = zone->oneDInfo.formats;

    for (int t = 0; t < PARAEXPORT_BARCODE_FORMAT_COUNT; ++t) {
        const std::uint64_t entry = PARAEXPORT_iVTBarcodeFormats[t];
        if (skippedOutright(entry, requested))
            continue;
        // From here on the mapped format f is tested, not the table entry. A Code 32 entry, for
        // example, is checked against the zone's filter and scores as Code 39.
        const std::uint64_t f = fitToZone(entry, located, requested, specifications);
        if (f == 0 || !passesRestriction(f, zone->formatFilter))
            continue;
        // The add-on pair is spared the score bar, but takeLinearEvidence below still requires an
        // entry for it in the zone's list.
        if (linearZone && f != kAddOnPair && !hasEvidence(infos, f, single))
            continue;

        MultiThreadUnit unit(zone, false, 0, false, mode);
        // For a postal zone f only shows that some postal format fits; the attempt itself gets all
        // requested postal formats.
        unit.settings.barcodeFormat = postal ? (requested & kPostalFormats) : f;
        // An index outside the list does not drop the attempt; it is still added, with the
        // binarization parameter and index it was built with.
        if (paramIndex >= 0 && static_cast<std::size_t>(paramIndex) < params.size()) {
            unit.binParam = params[static_cast<std::size_t>(paramIndex)];
            unit.binIndex = paramIndex;
            // The flags run parallel to the threshold list and may be shorter; a parameter without
            // a flag keeps the record's initial one.
            if (thresholdList && static_cast<std::size_t>(paramIndex) < morphFlags.size())
                unit.morphFlag = static_cast<std::int8_t>(morphFlags[static_cast<std::size_t>(paramIndex)]);
        }
        unit.grayImage = image.get();
        // The pair is exempt from the zone's open formats here and again below, because masking
        // could remove one of its bits and leave a value the pair tests no longer recognise.
        unit.barcodeFormat = f == kAddOnPair ? kAddOnPair : (f & allowedFormats);
        const bool linear = isPlainLinear(f) || isMappedLinear(f) || f == kAddOnPair;
        if (linear && !takeLinearEvidence(unit, infos, f))
            continue;
        // A DataBar symbol lying turned reads only from its far end, so the
        // rows' better direction goes first; both are still read. In a
        // stacked zone a single row read with all the rows may pass for a
        // short Expanded symbol: there the tie keeps the forward order.
        const OnedFormatInfo* dataBar = !linear && (f & BF_GS1_DATABAR) ? firstEvidence(infos, f) : nullptr;
        if (dataBar)
            readBetterDirectionFirst(unit, *dataBar, !zone->dataBarInfo.isStacked);
        if (f == BF_CODE_39) {
            // With both formats requested, the table entry for the extended one was skipped, so
            // this single attempt carries both in its settings and is filed under the extended
            // one.
            if (requested & BF_CODE_39_EXTENDED) {
                unit.barcodeFormat = BF_CODE_39_EXTENDED & allowedFormats;
                unit.settings.barcodeFormat = (requested & BF_CODE_39) ? (BF_CODE_39 | BF_CODE_39_EXTENDED)
                                                                       : BF_CODE_39_EXTENDED;
            }
        }
        if ((f == BF_CODE_39 || f == BF_CODE_39_EXTENDED) && (requested & BF_CODE_32))
            unit.settings.barcodeFormat |= BF_CODE_32;
        // Has to follow the Code 39 and Code 32 additions above, so that formats already closed
        // for the zone cannot come back through them.
        if (f != kAddOnPair)
            unit.settings.barcodeFormat &= allowedFormats;
        if (unit.barcodeFormat == 0)
            continue;
        units.push_back(std::move(unit));
        // Reached only once an attempt has been added. If the first fitting postal format is
        // closed for the zone, the loop goes on to the next one.
        if (postal)
            return;
    }
}

void KJQBarcodeDecoder::SetBinairizeImg(DeblurMode mode, MultiThreadUnit& unit,
                                        ThresholdBinarizationInfo& thresholdInfo,
                                        std::map<int, VTRef<VTMatrix>>& binImages,
                                        std::map<int, oneDAllDecodeRowInfo>& rowInfos)
{
    // In this mode the attempt's grey image already is the binary one, so it is shared and none of
    // the checks below apply.
    if (mode == DM_BASED_ON_LOC_BIN) {
        unit.binImage = VTRef<VTMatrix>(unit.grayImage);
        return;
    }
    // An existing binary image is never replaced, so calling this again for the same attempt does
    // no further work.
    if (unit.tryDeblurDecode || unit.binParam <= 0 || unit.binImage || !unit.codeArea)
        return;
    const int best = unit.bestConfidence ? *unit.bestConfidence : 0;
    // At a best confidence of 30 or more the zone counts as read and the image would be wasted,
    // except for an attempt marked for a retry.
    if (best >= kBinarizeBelowConfidence && !unit.needRetry)
        return;
    const int located = unit.codeArea->formatContainer.locatedType;
    // The whole type value is compared, so a zone with a QR Code bit and a linear bit is not
    // single and gets its image at once.
    const bool single2D = std::find(std::begin(kTwoDTypes), std::end(kTwoDTypes), located) != std::end(kTwoDTypes);
    if (!single2D && !(located & (LBF_ONED | LBF_GS1_DATABAR | LBF_POSTALCODE | LBF_DOTCODE)))
        return;
    // A single 2D zone's image depends on its parameter alone: no row
    // records compare it with the others, and each parameter has one
    // attempt, so it can wait until its attempt runs.
    const bool deferred = single2D && unit.grayImage && CodeAreaDecodeUnit::BinarizesModeImage(mode) &&
                          binImages.find(unit.binParam) == binImages.end();
    // Only a reference is stored: thresholdInfo is kept by address, so it must outlive the
    // attempt's run. A parameter already present in binImages is not deferred, and a deferred
    // image is not entered in that map.
    if (deferred) {
        unit.deferredBinarization = {unit.grayImage, mode, &thresholdInfo};
    } else {
        VTRef<VTMatrix> gray(unit.grayImage);
        unit.binImage = CodeAreaDecodeUnit::GetBinVTMatrix(unit.binParam, mode, unit.settings, gray, binImages,
                                                           rowInfos, VTRef<KJQ_CodeArea>(unit.codeArea),
                                                           thresholdInfo, true, unit.morphFlag);
    }
    if (AllowLogging(2, kLogModeImage)) {
        char name[64];
        std::snprintf(name, sizeof name, "%s_bs%d", GetTryDecodeTypeName(mode).c_str(), unit.binParam);
        unit.name = name;
    }
}

// Does nothing for an attempt without a pending record, so it can be called for any attempt before
// its image is read.
void KJQBarcodeDecoder::MakeDeferredBinImage(MultiThreadUnit& unit)
{
    MultiThreadUnit::DeferredBinarization& pending = unit.deferredBinarization;
    if (!pending.gray)
        return;
    // Without a zone or threshold record no image is made and binImage stays as it was; the
    // pending record is cleared all the same.
    if (unit.codeArea && pending.info)
        unit.binImage = CodeAreaDecodeUnit::MakeBinImage(unit.binParam, pending.mode, VTRef<VTMatrix>(pending.gray),
                                                         *unit.codeArea, *pending.info, true, unit.morphFlag);
    // Clearing the record makes a second call return early, so the image is built at most once per
    // deferral.
    pending = MultiThreadUnit::DeferredBinarization();
}

}  // namespace kjq
}  // namespace veltrosan
