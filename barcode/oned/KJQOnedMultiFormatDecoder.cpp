/*
 * Judges which linear or DataBar symbologies a symbol may be, by scoring the start and stop
 * patterns of each table entry in both reading directions. One path builds its rows from the
 * image, measures modules and filters noise; the other takes lists of run widths and returns the
 * best three formats per direction. For an entry the format is set first, then the fragment
 * decoder, then CalFormatScore runs over the probe rows, as these steps share that state through
 * members. A strong score among the first three entries ends the search. The image path finally
 * checks for Pharmacode by its shape.
 */
#include "oned/KJQOnedMultiFormatDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "api/KJQ_BarcodeFormatSpecification.h"
#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTContourImg.h"
#include "oned/ContinousOnedUnit.h"
#include "oned/DataBarFragmentDecoders.h"
#include "oned/DeblurResultBar.h"
#include "oned/FragmentDecoderFamilies.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/PatternFormatInfo.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;

// UPC-E shares the width check of the EAN/UPC formats but is not part of the group below, which is
// scored as a single table entry.
constexpr std::uint64_t kEanUpcAll = BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E;
constexpr std::uint64_t kEanUpcGroup = BF_EAN_13 | BF_EAN_8 | BF_UPC_A;
constexpr std::uint64_t kAddOns = BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON;
// Add-ons are not looked for on rows this long.
constexpr int kAddOnMaxElements = 66;
// DecodeFragmentInfo stores the address of this empty list, so it has to outlive each call that
// uses it.
const std::vector<DeblurResultBar> kNoBars;

// Borrows two arrays without owning them; they have static storage, so a copy stays valid. Entry k
// of factors belongs to entry k of formats.
struct FormatTable {
    const std::uint64_t* formats;
    const float* factors;
    int count;
};

// Scoring order; a harder symbology's start and stop patterns are easier to
// match by chance, so its score is weighted up.
const std::uint64_t kOnedFmType[] = {0x1, 0x4, 0x2, 0x8, 0x100, 0xE0, 0x10, 0x200, 0x20000, 0x100000, 0x200000,
                                     0x1000000000ULL, 0xC00000};
// Same formats as above with 0x8 moved behind 0xE0. The factors go by position, so here 0x100 is
// weighted 1.08, 0xE0 1.02 and 0x8 1.0; reordering a list changes weights too.
const std::uint64_t kOnedFmType1[] = {0x1, 0x4, 0x2, 0x100, 0xE0, 0x8, 0x10, 0x200, 0x20000, 0x100000, 0x200000,
                                      0x1000000000ULL, 0xC00000};
const float kOnedDifficultFactor[] = {1.15f, 1.08f, 1.08f, 1.08f, 1.02f, 1.0f, 1.0f,
                                      1.0f,  1.0f,  1.0f,  1.0f,  1.0f,  1.0f};
const std::uint64_t kOnedAndDatabarFmType[] = {0x1,     0x4,    0x2,      0x8,    0x100,
                                               0xE0,    0x10,   0x200,    0x20000, 0x100000,
                                               0x800,   0x8000, 0x200000, 0x1000000000ULL, 0xC00000};
const float kOnedAndDatabarDifficultFactor[] = {1.15f, 1.08f, 1.08f, 1.08f, 1.02f, 1.0f, 1.0f, 1.0f,
                                                1.0f,  1.0f,  1.0f,  1.0f,  1.0f,  1.0f, 1.0f};
const std::uint64_t kDatabarFmType[] = {0x800, 0x4000, 0x8000, 0x10000};
const float kDatabarDifficultFactor[] = {1.0f, 1.0f, 1.0f, 1.0f};

// One N for both arrays makes a list and a factor table of different lengths fail to compile.
template <std::size_t N>
FormatTable Table(const std::uint64_t (&formats)[N], const float (&factors)[N])
{
    return {formats, factors, static_cast<int>(N)};
}

// A group other than the two named ones gets the combined table, and widthLists matters for
// BF_ONED alone.
FormatTable TableFor(std::uint64_t group, bool widthLists)
{
    if (group == BF_GS1_DATABAR)
        return Table(kDatabarFmType, kDatabarDifficultFactor);
    if (group == BF_ONED)
        return widthLists ? Table(kOnedFmType1, kOnedDifficultFactor) : Table(kOnedFmType, kOnedDifficultFactor);
    return Table(kOnedAndDatabarFmType, kOnedAndDatabarDifficultFactor);
}

OnedFormatInfo Candidate(std::uint64_t format)
{
    OnedFormatInfo c;
    c.format = format;
    return c;
}

// A pattern that was not found has index -1 and scores 0. A score other than 0 therefore proves
// that the index is valid, which CalFormatScore relies on before it looks up the unit.
int PatternScore(const std::vector<OnedUnit>& pool, int index)
{
    return index >= 0 && index < static_cast<int>(pool.size()) ? pool[static_cast<size_t>(index)].candidates[0].score
                                                                 : 0;
}

}  // namespace

KJQOnedMultiFormatDecoder::KJQOnedMultiFormatDecoder(VTContourImg* contour, const CImageParameters* params,
                                                     int rowLimit)
    : KJQOnedDecoderBase(contour, params, nullptr), mRowLimit(rowLimit)
{
}

KJQOnedMultiFormatDecoder::KJQOnedMultiFormatDecoder(VTContourImg* contour, const KJQ_CodeArea* area,
                                                     const CImageParameters* params, int rowLimit)
    : KJQOnedDecoderBase(contour, area, params, nullptr), mRowLimit(rowLimit)
{
}

// Puts higher scores first. The strict comparison leaves equal scores to the stable sort, which
// keeps them in table order.
bool KJQOnedMultiFormatDecoder::compareScore0(const OnedFormatInfo& a, const OnedFormatInfo& b)
{
    return a.directionScore[0] > b.directionScore[0];
}

bool KJQOnedMultiFormatDecoder::compareScore1(const OnedFormatInfo& a, const OnedFormatInfo& b)
{
    return a.directionScore[1] > b.directionScore[1];
}

// DataBar decoders are asked for first, then the family of the format. After a null result
// CalFormatScore returns 0 without touching the candidate.
KJQIFragmentDecoder* KJQOnedMultiFormatDecoder::SetFragmentDecoder(std::uint64_t format)
{
    // The judge scores Code 39 and its extended form as one entry; the pair
    // value itself has no decoder here, nor has a single add-on.
    if (format == (BF_CODE_39 | BF_CODE_39_EXTENDED) || format == BF_TWO_DIGIT_ADD_ON ||
        format == BF_FIVE_DIGIT_ADD_ON)
        return nullptr;
    if (KJQIFragmentDecoder* dataBar = DataBarFragmentDecoderOf(format))
        return dataBar;
    return GetFamilyFragmentDecoder(FragmentDecoderFamilyOf(format));
}

// Uses the contour given at construction, else the one in the decode settings if it is of that
// type. With neither there is no time limit.
bool KJQOnedMultiFormatDecoder::TimedOut() const
{
    VTContourImg* contour = mContourImg;
    if (contour == nullptr && mDecodeUnitSettings != nullptr)
        contour = dynamic_cast<VTContourImg*>(mDecodeUnitSettings->contourImg.get());
    return contour != nullptr && contour->IsNeedExiting();
}

// True if the best candidate of some unit has value 0; indices outside the pool are passed over.
bool KJQOnedMultiFormatDecoder::HasExpandedFirstFinder(const std::vector<int>& units) const
{
    for (int index : units)
        if (index >= 0 && index < static_cast<int>(mUnitPool.size()) &&
            mUnitPool[static_cast<size_t>(index)].candidates[0].value == 0)
            return true;
    return false;
}

// Four or more start units are accepted as evidence even if none of them has value 0.
bool KJQOnedMultiFormatDecoder::FindDatabarExpandedStart(const std::vector<int>& startUnits) const
{
    return HasExpandedFirstFinder(startUnits) || startUnits.size() > 3;
}

// Scores the data element next to the start pattern, so that MSI is not judged by its short start
// and stop patterns alone. Without a start unit, or with too few runs after it, the score is 0.
int KJQOnedMultiFormatDecoder::MsiDataScore(KJQOnedRowDecoder& row, int startUnit, int endUnit, bool reversed)
{
    if (mFragmentDecoder == nullptr)
        return 0;
    // The info below only points to the segments, the table and the local format entry, so the
    // table is filled first and all of them must live until the decode calls return.
    mFragmentDecoder->GetPatternTab(mPatternTable, false, false);
    PatternFormatInfo pf;
    pf.format = BF_MSI_CODE;
    DecodeFragmentInfo info;
    info.decoder = this;
    info.segments = &row.segments;
    info.bars = &kNoBars;
    info.formatInfo = &pf;
    info.table = &mPatternTable;
    if (!mProbeRows.empty())
        mNormalizeLength = std::max(mNormalizeLength, mProbeRows.front()->lastSeg - mProbeRows.front()->firstSeg + 1);
    const int last = static_cast<int>(row.segments.size()) - 1;
    int score = 0;
    if (startUnit > 0) {
        const int from = mUnitPool[static_cast<size_t>(startUnit)].endIdx + 1;
        if (from + 8 <= last) {
            ContinousOnedUnit run;
            mFragmentDecoder->DecodeFragment(info, reversed, from, from + 8, run, 1, -1, true);
            if (!run.units.empty())
                score = PatternScore(mUnitPool, run.units.front());
        }
    }
    if (endUnit > 0) {
        const int to = mUnitPool[static_cast<size_t>(endUnit)].startIdx - 1;
        if (to - 8 >= 0) {
            ContinousOnedUnit run;
            mFragmentDecoder->DecodeFragment(info, reversed, to - 8, to, run, 1, -1, true);
        }
    }
    return score;
}

// Adds up the start and stop scores of all rows and stores their mean per pattern in
// directionScore. Ten rows of 80 + 90 at factor 1.08 add 183 each, and 1830 / 20 gives 91. The sum
// starts from the value already in the candidate, so a caller that scores the same direction twice
// has to set it to 0 in between.
int KJQOnedMultiFormatDecoder::CalFormatScore(bool withoutStartStop, OnedFormatInfo& candidate,
                                              std::uint64_t format, float factor, bool reversed)
{
    const int d = reversed ? 1 : 0;
    if (mFragmentDecoder == nullptr)
        return 0;
    // Needed for the width check of EAN/UPC only; -1 switches that check off.
    const float averModule = (candidate.format & kEanUpcAll) ? GetAverModuleSize(-1, -1) : -1.0f;
    // This stays set after the return; JudgeOnedBarcodeFormat clears it once its table is done.
    mIgnoreStartStop = withoutStartStop;
    std::vector<int> expandedStarts, expandedEnds;
    for (VTRef<KJQOnedRowDecoder>& rowRef : mProbeRows) {
        KJQOnedRowDecoder& row = *rowRef;
        if (candidate.format == kAddOns && static_cast<int>(row.segments.size()) >= kAddOnMaxElements)
            continue;
        row.startUnitIdx = row.endUnitIdx = -1;
        int startEnd[2] = {-1, -1};
        row.SeekBarcodeStartEndPattern(true, true, startEnd, mFragmentDecoder, format, false, true, kNoBars, false,
                                       10);
        const int su = startEnd[0], eu = startEnd[1];
        // For this format the rows only collect their units, which are scored together after the
        // loop.
        if (candidate.format == BF_GS1_DATABAR_EXPANDED) {
            if (su >= 0)
                expandedStarts.push_back(su);
            if (eu >= 0)
                expandedEnds.push_back(eu);
            continue;
        }
        int ms = 0;
        if (candidate.format == BF_MSI_CODE)
            ms = MsiDataScore(row, su, eu, reversed);
        int gs = PatternScore(mUnitPool, su);
        int ge = PatternScore(mUnitPool, eu);
        if (row.segments.empty() || row.firstSeg < 0 || row.lastSeg >= static_cast<int>(row.segments.size()))
            continue;
        // A pattern with a score marks the edge of the symbol; without one, the delimited range of
        // the row takes its place.
        const SegmentInfo& first =
            row.segments[static_cast<size_t>(gs != 0 ? mUnitPool[static_cast<size_t>(su)].startIdx : row.firstSeg)];
        const SegmentInfo& last =
            row.segments[static_cast<size_t>(ge != 0 ? mUnitPool[static_cast<size_t>(eu)].endIdx : row.lastSeg)];
        const int h = first.startPixel.x;
        // In a reversed row x falls along the runs, so the outer edge lies on the other side: a
        // start of 100 and a length of 4 give 97, against 103 in a forward row.
        const int o = reversed ? last.startPixel.x - last.length + 1 : last.startPixel.x + last.length - 1;
        // A complete EAN-13 has 59 elements and an EAN-8 has 43, so patterns 44 apart fit neither
        // and count half.
        if ((candidate.format & BF_EAN_13) && gs != 0 && ge != 0 &&
            mUnitPool[static_cast<size_t>(eu)].candidates[0].endIdx -
                    mUnitPool[static_cast<size_t>(su)].candidates[0].startIdx ==
                44) {
            gs /= 2;
            ge /= 2;
        }
        // For MSI this comes to 0.4 times both pattern scores plus the data score: 100, 100 and 90
        // give 170.
        const float t = candidate.format == BF_MSI_CODE
                            ? (static_cast<float>(gs) * 0.8f + static_cast<float>(ms)) * 0.5f +
                                  (static_cast<float>(ge) * 0.8f + static_cast<float>(ms)) * 0.5f
                            : static_cast<float>(gs + ge);
        // The limit comes after the weighting, so a factor cannot lift a row above 100 per
        // pattern.
        int w = std::min(static_cast<int>(t * factor), 200);
        // An EAN-13 is 95 modules wide. Ends 900 pixels apart at a module of 6 make 150 modules,
        // too wide for one symbol, so the row counts half.
        if (h >= 0 && o >= 0 && (candidate.format & kEanUpcAll) && averModule > 0.0f &&
            static_cast<int>(static_cast<float>(std::abs(h - o)) / averModule) > 130)
            w /= 2;
        candidate.directionScore[d] += w;
    }

    // The divisor is the row limit, not the number of rows that matched, so rows without a pattern
    // pull the score down. For width lists it stays 0 and the actual row count is used below.
    int n = 0;
    if (!mFromVectorData) {
        n = mRowLimit;
        if (mCodeArea != nullptr) {
            const VTPoint_<int> v0 = mCodeArea->GetVertex(0), v1 = mCodeArea->GetVertex(1);
            const VTPoint_<int> v2 = mCodeArea->GetVertex(2), v3 = mCodeArea->GetVertex(3);
            const int y0 = (v0.y + v1.y) / 2, y2 = (v2.y + v3.y) / 2;
            // In an area more than 64 pixels high, probe rows above or below the band between the
            // two edge midpoints are not held against the format: a limit of 20 with 4 such rows
            // divides by 16.
            const int a = std::min(y0, y2), b = std::max(y0, y2);
            if (b - a > 64)
                for (const VTRef<KJQOnedRowDecoder>& row : mProbeRows)
                    if (row->GetRowNo() > b || row->GetRowNo() < a)
                        --n;
        }
    }

    if (candidate.format == BF_GS1_DATABAR_EXPANDED) {
        const int s = CalDatabarExpandedScore(expandedStarts, n);
        const int e = CalDatabarExpandedScore(expandedEnds, n);
        candidate.expandedStartBonus[d] = 0;
        candidate.expandedFirstFinderAtStart[d] = HasExpandedFirstFinder(expandedStarts);
        // The start side counts only if its units are convincing. With 80 at the start, 90 at the
        // end and factor 1 the score is 85, without a credible start 45. The bonus is kept for
        // ScoreExpandedStacked.
        int startPart = 0;
        if (FindDatabarExpandedStart(expandedStarts)) {
            candidate.expandedStartBonus[d] = 20;
            startPart = s;
        }
        candidate.directionScore[d] = std::min(static_cast<int>(static_cast<float>(e + startPart) * factor) / 2, 100);
        return candidate.directionScore[d];
    }
    // Without rows to average over the score stays 0.
    const int rows = n > 0 ? n : static_cast<int>(mProbeRows.size());
    candidate.directionScore[d] = rows > 0 ? candidate.directionScore[d] / (2 * rows) : 0;
    return candidate.directionScore[d];
}

// Derives the stacked score from the expanded one, which must already be scored for this
// direction. An expanded score of 70 with a bonus of 20 gives 50 for stacked and lifts expanded to
// 90; without the bonus stacked gets 0. Only the stacked score is capped at 100.
void KJQOnedMultiFormatDecoder::ScoreExpandedStacked(OnedFormatInfo& stacked, OnedFormatInfo& expanded, int d)
{
    int& score = stacked.directionScore[d];
    if (expanded.directionScore[d] < 1) {
        score = 0;
        return;
    }
    score = 100 - expanded.directionScore[d];
    if (score != 0) {
        const int bonus = expanded.expandedStartBonus[d];
        if (bonus == 0) {
            score = 0;
        } else {
            score += bonus;
            expanded.directionScore[d] += bonus;
        }
    }
    score = std::min(score, 100);
}

// True means the entry is finished and the caller goes on to the next. Otherwise it has set the
// barcode format, so it must run before the fragment decoder is chosen and the score is
// calculated.
bool KJQOnedMultiFormatDecoder::SettledWithoutScoring(std::vector<OnedFormatInfo>& candidates, int k,
                                                      std::uint64_t format, int p, int twoWidthFlag)
{
    OnedFormatInfo& c = candidates[static_cast<size_t>(k)];
    // Reads the entry directly before it as the expanded format, so a table has to list the two
    // side by side in this order.
    if (format == BF_GS1_DATABAR_EXPANDED_STACKED && k > 0) {
        ScoreExpandedStacked(c, candidates[static_cast<size_t>(k - 1)], p);
        return true;
    }
    SetBarcodeFormat(format);
    // Industrial 2 of 5 needs bars of two widths.
    if (format == BF_INDUSTRIAL_25 && twoWidthFlag == 0) {
        // Here -1 marks the format as ruled out. The flag itself starts at -1 for "not measured
        // yet", which rules nothing out.
        c.directionScore[0] = c.directionScore[1] = -1;
        return true;
    }
    return false;
}

// Fills the module statistics and the two-width flag. False means no average could be found, and
// the judge then gives up before scoring any format.
bool KJQOnedMultiFormatDecoder::MeasureModules(int& twoWidthFlag)
{
    int status = 0;
    StatisticOnedModuleSize(true, &status, true, &twoWidthFlag, true);
    // Bars and spaces measured apart: the start and stop searches even them
    // out by the gain, as the decode's rows do.
    mModuleSizeStatus |= status & 1;
    statisticsUnusable = GetAverModuleSize(-1, -1) <= 0.0f;
    return !statisticsUnusable;
}

// Scores the non-standard entry, which the caller keeps at the end of the list. Without usable
// settings the entry is dropped if it has no score in either direction; the format test keeps a
// second call from dropping a table entry in its place.
void KJQOnedMultiFormatDecoder::ScoreNonStandard(std::vector<OnedFormatInfo>& candidates,
                                                 const std::uint64_t* formats, const float* factors, int count,
                                                 int p)
{
    OnedFormatInfo& last = candidates.back();
    if (!SetNonStandardBarcodeInfo()) {
        if (last.format == BF_NONSTANDARD_BARCODE && last.directionScore[0] < 1 && last.directionScore[1] < 1)
            candidates.pop_back();
        return;
    }
    // The specification names the standard symbology the symbol bends.
    const std::uint64_t standard = mBarcodeFormat;
    SetBarcodeFormat(standard);
    mFragmentDecoder = SetFragmentDecoder(standard);
    // The comparison is for equality, so a standard format that the table holds only inside a
    // combined entry keeps the factor 1.
    float factor = 1.0f;
    for (int k = 0; k < count; ++k)
        if (formats[k] == standard)
            factor = factors[k];
    last.noStartStopBetter = false;
    CalFormatScore(false, last, standard, factor, p == 1);
    // The head and tail ratios apply to this one scoring; the passes over the standard formats
    // must not see them.
    mHasNonStandardInfo = false;
}

// Replaces the candidate list and scores it in two passes, forward into directionScore[0] and
// reversed into directionScore[1]. A timeout ends the loops early and leaves the scores reached so
// far.
void KJQOnedMultiFormatDecoder::JudgeOnedBarcodeFormat(std::vector<OnedFormatInfo>& candidates,
                                                       std::uint64_t enabledFormats, std::uint64_t formatGroup)
{
    mProbeLineRowNos.clear();
    mProbeLinePositions.clear();
    CalcAllProbeLineRowNo();
    const FormatTable table = TableFor(formatGroup, false);

    // Marks the entries that may be scored without start and stop characters because their
    // specification does not demand them. For the EAN/UPC group one demanding specification is
    // enough to forbid it, and an entry without a specification stays false.
    std::vector<bool> free(static_cast<size_t>(table.count), false);
    for (int k = 0; k < table.count; ++k) {
        const std::uint64_t f = table.formats[k];
        if (f == kEanUpcGroup) {
            bool any = false, required = false;
            for (std::uint64_t one : {BF_EAN_13, BF_EAN_8, BF_UPC_A})
                if (const KJQ_BarcodeFormatSpecification* spec = GetBarcodeFormatSpecificationByFormat(one)) {
                    any = true;
                    required = required || spec->GetRequireStartStopChars();
                }
            free[static_cast<size_t>(k)] = any && !required;
        } else if (const KJQ_BarcodeFormatSpecification* spec = GetBarcodeFormatSpecificationByFormat(
                       f == BF_CODE_39 ? (BF_CODE_39 | BF_CODE_39_EXTENDED) : f)) {
            free[static_cast<size_t>(k)] = !spec->GetRequireStartStopChars();
        }
    }

    candidates.clear();
    // Candidate k matches table entry k, which the loops depend on; extra candidates may only
    // follow behind.
    for (int k = 0; k < table.count; ++k)
        candidates.push_back(Candidate(table.formats[k]));
    const bool nonStandard = (enabledFormats & BF_NONSTANDARD_BARCODE) != 0;
    if (nonStandard)
        candidates.push_back(Candidate(BF_NONSTANDARD_BARCODE));

    int twoWidthFlag = -1;
    bool decided = false;
    for (int p = 0; p < 2 && !decided && !TimedOut(); ++p) {
        ResetAllDecodeInfo(true);
        CreateDecodeRows(p == 1, mRowLimit);
        // Filtering and measuring happen in the forward pass only; twoWidthFlag is declared
        // outside the loop so that the reversed pass still knows it.
        if (p == 0) {
            SetBarcodeFormat(formatGroup);
            if (JudgeIfSmallHoleImage())
                MorphologySmallHoleImage(false, mRowLimit);
            if (!MeasureModules(twoWidthFlag))
                return;
            const float m0 = GetAverModuleSize(0, -1), m1 = GetAverModuleSize(1, -1);
            long long elements = 0, noise = 0;
            for (VTRef<KJQOnedRowDecoder>& row : mProbeRows) {
                elements += static_cast<long long>(row->segments.size());
                // Runs are filtered against a third of the module size, separately for the two
                // kinds: a module of 6 gives a limit of 2.
                noise += row->FilterSegmentNoise(MathUtils::round(m0 / 3.0f), MathUtils::round(m1 / 3.0f));
            }
            // If more than 30 percent was noise, say 160 of 500 elements, the first statistic was
            // distorted by it. It is cleared and taken again from the filtered rows.
            if (static_cast<double>(noise) > 0.3 * static_cast<double>(elements)) {
                ClearModuleStatistics();
                if (!MeasureModules(twoWidthFlag))
                    return;
            }
        }
        for (int k = 0; k < table.count && !TimedOut(); ++k) {
            OnedFormatInfo& c = candidates[static_cast<size_t>(k)];
            const std::uint64_t e = table.formats[k];
            int& score = c.directionScore[p];
            if (e == BF_GS1_DATABAR_LIMITED && (enabledFormats & 0x80020000ULL) == 0)
                continue;
            if (SettledWithoutScoring(candidates, k, e, p, twoWidthFlag))
                continue;
            mFragmentDecoder = SetFragmentDecoder(e);
            const int s = CalFormatScore(false, c, e, table.factors[k], p == 1);
            // A weak result gets a second try without start and stop patterns. The score goes back
            // to 0 first because CalFormatScore adds to it. If the second try wins, its value is
            // already in place; on a tie or a loss the first is restored.
            if (s < 60 && free[static_cast<size_t>(k)] && (e & kEanUpcAll) == 0) {
                score = 0;
                const int s2 = CalFormatScore(true, c, e, table.factors[k], p == 1);
                c.noStartStopBetter = s < s2;
                if (!c.noStartStopBetter)
                    score = s;
            }
            if (score < 15 && e == BF_MSI_CODE)
                score = 0;
            // A score above 80 for one of the first three entries settles the matter: later table
            // entries get -1 in both directions and the reversed pass is skipped. A score won
            // without start and stop patterns does not count for this.
            if (k <= 2 && score > 80 && (c.format & BF_ONED) && !c.noStartStopBetter) {
                for (int later = k + 1; later < table.count; ++later)
                    candidates[static_cast<size_t>(later)].directionScore[0] =
                        candidates[static_cast<size_t>(later)].directionScore[1] = -1;
                decided = true;
                break;
            }
        }
        // The second try may have left the flag set, which would distort the non-standard scoring
        // and what follows.
        mIgnoreStartStop = false;
        if (nonStandard)
            ScoreNonStandard(candidates, table.formats, table.factors, table.count, p);
    }
    CheckPossibleFormat(candidates);
}

// Takes each row as a list of run widths and returns two lists, for the forward and the reversed
// direction, with at most three formats each, best first. Both are empty if nothing scores above
// 0.
std::pair<std::vector<std::uint64_t>, std::vector<std::uint64_t>>
KJQOnedMultiFormatDecoder::JudgeOnedBarcodeFormatByVecData(const std::vector<std::vector<int>>& rows,
                                                           std::uint64_t formatGroup)
{
    const FormatTable table = TableFor(formatGroup, true);
    // Add-ons are scored only if at least one EAN/UPC specification enables them.
    bool addOnsWanted = false;
    if (mFormatSpecifications != nullptr)
        for (const KJQ_BarcodeFormatSpecification* spec : *mFormatSpecifications)
            if (spec != nullptr && (spec->GetBarcodeFormatIds() & kEanUpcAll) != 0 && spec->GetEnableAddOnCode())
                addOnsWanted = true;

    std::vector<OnedFormatInfo> candidates;
    for (int k = 0; k < table.count; ++k)
        candidates.push_back(Candidate(table.formats[k]));

    int twoWidthFlag = -1;
    bool decided = false;
    for (int p = 0; p < 2 && !decided; ++p) {
        ResetAllDecodeInfo(false);
        // The probe rows are replaced by rows built from the widths. The flag set next makes
        // CalFormatScore average over these rows instead of the row limit.
        mProbeRows.clear();
        mRowsByRowNo.clear();
        mFromVectorData = true;
        mNormalizeLength = 0;
        for (const std::vector<int>& widths : rows) {
            // The reversal works on a copy, so the caller's widths stay in order for the next use.
            std::vector<int> w(widths);
            if (p == 1)
                std::reverse(w.begin(), w.end());
            VTRef<KJQOnedRowDecoder> row = CreateRowDecoder(w, false);
            mProbeRows.push_back(row);
            mRowsByRowNo.push_back(row);
        }
        for (int k = 0; k < table.count; ++k) {
            OnedFormatInfo& c = candidates[static_cast<size_t>(k)];
            const std::uint64_t e = table.formats[k];
            c.noStartStopBetter = false;
            if (e == kAddOns && !addOnsWanted)
                continue;
            if (SettledWithoutScoring(candidates, k, e, p, twoWidthFlag))
                continue;
            // The format tested here was set by SettledWithoutScoring just above. The flag
            // measured now decides about Industrial 2 of 5 further down the table.
            if (mBarcodeFormat & 0x219) {
                int status = 0;
                StatisticOnedModuleSize(true, &status, true, &twoWidthFlag, true);
            }
            mFragmentDecoder = SetFragmentDecoder(e);
            int& score = c.directionScore[p];
            CalFormatScore(false, c, e, table.factors[k], p == 1);
            if (e == BF_MSI_CODE && score < 30)
                score = 0;
            if (k <= 2 && score > 90 && (c.format & BF_ONED)) {
                for (int later = k + 1; later < table.count; ++later)
                    candidates[static_cast<size_t>(later)].directionScore[0] =
                        candidates[static_cast<size_t>(later)].directionScore[1] = -1;
                decided = true;
                break;
            }
        }
    }

    // The EAN/UPC group stands for EAN-8 on short rows, EAN-13 otherwise
    // (also when no row was given).
    const bool shortRows = !rows.empty() && rows.front().size() < 51;
    std::pair<std::vector<std::uint64_t>, std::vector<std::uint64_t>> lists;
    for (int d = 0; d < 2; ++d) {
        // Each direction sorts its own copy, as sorting the candidates themselves would change the
        // tie order of the second.
        std::vector<OnedFormatInfo> sorted(candidates);
        std::stable_sort(sorted.begin(), sorted.end(), d == 0 ? compareScore0 : compareScore1);
        std::vector<std::uint64_t>& out = d == 0 ? lists.first : lists.second;
        for (std::size_t i = 0; i < sorted.size() && i < 3; ++i)
            if (sorted[i].directionScore[d] > 0)
                out.push_back(sorted[i].format == kEanUpcGroup ? static_cast<std::uint64_t>(shortRows ? BF_EAN_8 : BF_EAN_13)
                                                               : sorted[i].format);
    }
    return lists;
}

// Tells whether one scan line looks like Pharmacode. The counted output is separate: it is false
// for lines of four runs or fewer, which the caller leaves out of its ratio.
bool PharmacodeLineShowsFeature(const std::vector<SegmentInfo>& segments, bool& counted)
{
    counted = false;
    if (segments.size() <= 4)
        return false;
    // A light run at either end is the margin, not a gap between bars, and would spoil the gap
    // statistic.
    std::size_t from = 0, to = segments.size();
    if (segments.front().color == 0)
        ++from;
    if (segments.back().color == 0)
        --to;
    int lo = 0, hi = 0, spaces = 0;
    long long sum = 0;
    for (std::size_t i = from; i < to; ++i)
        if (segments[i].color == 0) {
            const int l = segments[i].length;
            lo = spaces == 0 ? l : std::min(lo, l);
            hi = spaces == 0 ? l : std::max(hi, l);
            sum += l;
            ++spaces;
        }
    counted = true;
    // Without gaps there is no mean to divide by; the line still counts, as one that does not fit.
    if (spaces == 0)
        return false;
    const float mean = static_cast<float>(sum) / static_cast<float>(spaces);
    // Gaps are rejected when their spread exceeds their mean: 4, 5 and 6 pass with a spread of 2
    // and a mean of 5.
    const float range = static_cast<float>(hi - lo);
    // Even gaps between bars of two widths, each within a few gaps.
    if (range / mean > 0.5f && range > mean)
        return false;
    for (std::size_t i = from; i < to; ++i)
        if (segments[i].color == 255) {
            // With a mean gap of 8, bars from 1 to 24 pixels are accepted; the added pixel spares
            // very thin bars.
            const float l = static_cast<float>(segments[i].length);
            if (l > 3.0f * mean || 0.25f * mean > l + 1.0f)
                return false;
        }
    return true;
}

// Samples eight lines across the code area. At least 62.5 percent of the counted lines must fit,
// which is 5 of 8; the ratio is returned as well.
std::pair<bool, float> KJQOnedMultiFormatDecoder::CheckIfHavePharmacodeFeature() const
{
    const VTMatrix* image = GetCodeAreaBinImage();
    if (image == nullptr || mCodeArea == nullptr)
        return {false, 0.0f};
    const VTPoint_<int> v0 = mCodeArea->GetVertex(0), v1 = mCodeArea->GetVertex(1);
    const VTPoint_<int> v2 = mCodeArea->GetVertex(2), v3 = mCodeArea->GetVertex(3);
    // Maps u along the edge from vertex 0 to 1 and v from there to the edge from 3 to 2, so lines
    // follow a tilted or skewed area. For u = 0 and v = 0.5 this is the midpoint of vertices 0 and
    // 3.
    auto at = [&](float u, float v) {
        const float x = (1 - v) * ((1 - u) * v0.x + u * v1.x) + v * ((1 - u) * v3.x + u * v2.x);
        const float y = (1 - v) * ((1 - u) * v0.y + u * v1.y) + v * ((1 - u) * v3.y + u * v2.y);
        return VTPoint_<int>(MathUtils::round(x), MathUtils::round(y));
    };
    int counted = 0, shown = 0;
    for (int i = 1; i <= 8; ++i) {
        // The lines lie at 0.11 to 0.88 of the height, clear of both edges.
        const float y = 0.11f * static_cast<float>(i);
        VT_BinaryImageProbeLine line(VT_BinaryImageProbeLine::ParameterObject(image, at(0.0f, y), at(1.0f, y)), 0);
        bool lineCounted = false;
        if (PharmacodeLineShowsFeature(line.GetSegmentInfoVector(), lineCounted))
            ++shown;
        if (lineCounted)
            ++counted;
    }
    const float ratio = counted > 0 ? static_cast<float>(shown) / static_cast<float>(counted) : 0.0f;
    return {counted > 0 && ratio >= 0.625f, ratio};
}

// Adds Pharmacode with a full score of 100 in both directions if rows are short and the area shows
// its shape. It joins the other candidates and does not remove them.
void KJQOnedMultiFormatDecoder::CheckPossibleFormat(std::vector<OnedFormatInfo>& candidates)
{
    if (mProbeRows.empty())
        return;
    long long elements = 0;
    for (const VTRef<KJQOnedRowDecoder>& row : mProbeRows) {
        const std::vector<SegmentInfo>& s = row->segments;
        long long n = static_cast<long long>(s.size());
        // Light runs at the ends are margins and are not counted as elements.
        if (!s.empty() && s.front().color == 0)
            --n;
        if (!s.empty() && s.back().color == 0)
            --n;
        elements += n;
    }
    // A one-track Pharmacode has at most 16 bars, which with the 15 gaps between them makes 31
    // elements.
    if (elements / static_cast<long long>(mProbeRows.size()) > 31)
        return;
    if (!CheckIfHavePharmacodeFeature().first)
        return;
    OnedFormatInfo pharmacode = Candidate(BF_PHARMACODE_ONE_TRACK);
    pharmacode.directionScore[0] = pharmacode.directionScore[1] = 100;
    candidates.push_back(pharmacode);
}

}  // namespace kjq
}  // namespace veltrosan
