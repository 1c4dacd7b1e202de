// Decoding of consecutive characters between two runs of a row.
#include <algorithm>
#include <cstdlib>

#include "falvex/BarcodeFormats.h"
#include "oned/ContinousOnedUnit.h"
#include "oned/DeblurResultBar.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/PatternFormatInfo.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kBar = 255;
// Twice a pattern's elements, because an ITF or Industrial 2 of 5 step reads two table patterns'
// worth of runs. It sizes the stack arrays below, so DecodeFragment refuses a larger step.
constexpr int kMaxStepElements = 2 * OnedPattern::kMaxElements;

bool IsEanUpc(std::uint64_t format)
{
    // True only when at least one of the four mask bits is set and no other bit is: 0x60 passes,
    // 0x61 does not.
    return format != 0 && (format & ~0x1E0ULL) == 0;
}

// A fresh pool record for the next character: decoding into the pool saves
// copying every unit there. A record handed out again after a free is cleared.
int TakeFreshUnit(KJQOnedDecoderBase& decoder, int runId)
{
    int index = -1;
    bool blank = false;
    OnedUnit* unit = decoder.GetFirstFreeOnedUnit(index, &blank);
    static const OnedUnit kBlankUnit;
    // Clearing comes before the two ids are written, since the blank record would overwrite them.
    if (!blank)
        *unit = kBlankUnit;
    unit->poolIndex = index;
    unit->runId = runId;
    return index;
}

// The deblurred bar at row position r (counted from the end when reversed).
const DeblurResultBar* BarAt(const DecodeFragmentInfo& info, bool reversed, int r)
{
    const int nb = static_cast<int>(info.bars->size());
    const int b = reversed ? nb - 1 - r : r;
    // Reversed, with 10 bars, position 2 is bar 7. Positions beyond either end give null, which
    // callers must test.
    return b >= 0 && b < nb ? &(*info.bars)[static_cast<size_t>(b)] : nullptr;
}

// Adjacent-pair widths (tenths) of a Code 128 window from the deblurred
// bars, and the same pairs in modules of the window's span / 11; returns
// the window's module in tenths.
int Code128PairWidths(const DecodeFragmentInfo& info, bool reversed, int window, int e, int* barWidths,
                      float* pairWidths, int& count)
{
    // The span runs over the whole window. If either outer bar is missing it stays 0, which makes
    // the returned module and the pair widths in modules 0, while the tenths are still filled from
    // the bars that exist.
    const DeblurResultBar* lo = BarAt(info, reversed, window);
    const DeblurResultBar* hi = BarAt(info, reversed, window + e - 1);
    const float span = lo != nullptr && hi != nullptr ? hi->rightEdge - lo->leftEdge : 0.0f;
    count = 0;
    // Pairs overlap, so six bars give five. With a span of 22.0 the module is 2.0, and a pair 4.0
    // wide is stored as 40 tenths and as 2.0 modules. A pair with a missing bar is left out and
    // later ones move up; count tells how many were written.
    for (int r = window; r + 1 < window + e; ++r) {
        const DeblurResultBar* a = BarAt(info, reversed, r);
        const DeblurResultBar* b = BarAt(info, reversed, r + 1);
        if (a != nullptr && b != nullptr) {
            barWidths[count] = static_cast<int>((b->rightEdge - a->leftEdge) * 10.0f);
            pairWidths[count] = span > 0.0f ? (b->rightEdge - a->leftEdge) / (span / 11.0f) : 0.0f;
            ++count;
        }
    }
    return static_cast<int>(span * 10.0f / 11.0f);
}

void SetSpan(OnedUnit& unit, int from, int to)
{
    unit.startIdx = from;
    unit.endIdx = to;
    // Empty slots keep their indexes, as a score of 0 marks a slot without a candidate.
    for (int s = 0; s < 3; ++s)
        if (unit.candidates[s].score > 0) {
            unit.candidates[s].startIdx = from;
            unit.candidates[s].endIdx = to;
        }
}

}  // namespace

int KJQIFragmentDecoder::MatchedWidth(const VT_BinaryImageProbeLine::SegmentInfo& run, const PatternFormatInfo& f,
                                      float averModule)
{
    if (run.color != kBar)
        return run.normalizedLength - f.spaceCorrection;
    // The test uses the raw length, the amendment the normalized one. With a correction of -3 and
    // a mean module of 2.0, a bar of length 1 keeps its normalized 10, while one of length 3 goes
    // from 30 to 27. This keeps thin bars from being shrunk away.
    const bool amend = f.barCorrection >= 0 || static_cast<float>(run.length) >= averModule;
    return run.normalizedLength + (amend ? f.barCorrection : 0);
}

bool KJQIFragmentDecoder::PrepareTwoWidthScoring(PatternFormatInfo& f, const VT_BinaryImageProbeLine::SegmentInfo& first)
{
    if (f.narrowWidth <= 0 || f.wideWidth <= 0)
        return false;
    f.fixedWidthMode = 1;
    // Divides by the run's length, so the caller must rule out an empty first run; DecodeFragment
    // does so before calling.
    f.pixelScale = first.normalizedLength / first.length;
    return true;
}

int KJQIFragmentDecoder::StepElements(const PatternTable& table, std::uint64_t format)
{
    return table.elementCount * (format == BF_ITF || format == BF_INDUSTRIAL_25 ? 2 : 1);
}

// Moves a window of one step's runs across the range. A step takes pool records, decodes into
// them, sets their spans and adds their indexes to run, or gives the records back and ends the
// loop. Characters decoded before a failing step are kept, so the result is true as soon as one
// was appended.
bool KJQIFragmentDecoder::DecodeFragment(DecodeFragmentInfo& info, bool reversed, int first, int last,
                                         ContinousOnedUnit& run, int direction, int stopCount,
                                         bool continueAfterFirst)
{
    Segments* runs = info.segments;
    PatternFormatInfo* f = info.formatInfo;
    KJQOnedDecoderBase* decoder = info.decoder;
    if (runs == nullptr || info.table == nullptr || f == nullptr || decoder == nullptr)
        return false;
    const int runCount = static_cast<int>(runs->size());
    if (first < 0 || first >= runCount || last <= 0 || last >= runCount ||
        (*runs)[static_cast<size_t>(first)].length == 0)
        return false;
    const auto seg = [runs](int r) -> const VT_BinaryImageProbeLine::SegmentInfo& { return (*runs)[static_cast<size_t>(r)]; };

    const std::uint64_t format = decoder->mBarcodeFormat;
    f->format = format;
    if ((format & kTwoWidthFormats) && !PrepareTwoWidthScoring(*f, seg(first)))
        return false;
    const bool pairs = format == BF_ITF;
    const int e = StepElements(*info.table, format);
    if (e <= 0 || e > kMaxStepElements)
        return false;
    const bool gap = (format & kGapFormats) != 0;
    const bool addOn = (format & kAddOnFormats) != 0 && (format & ~kAddOnFormats) == 0;
    // Runs between characters that belong to no pattern: one for a gap, two for the separator
    // between add-on digits.
    const int skip = gap ? 1 : (addOn ? 2 : 0);
    int window = 0;
    int step = 0;
    if (direction == 1) {
        window = first;
        step = e + skip;
    } else if (direction == -1) {
        // Leaves room for the skipped runs after the last character. With 9 elements, a gap and
        // last = 50, the window covers 41 to 49 with the gap at 50, and the next window starts at
        // 31.
        window = last - e + 1 - skip;
        step = -(e + skip);
    } else {
        return false;
    }

    // The thread's match lists looked up once for all the characters, and
    // the average module, which no character changes.
    struct ListsForCall {
        DecodeFragmentInfo& info;
        FragmentMatchLists* const entry;
        const bool moduleKnown;
        const float module;
        ListsForCall(DecodeFragmentInfo& i, float averModule)
            : info(i), entry(i.matchLists), moduleKnown(i.averModuleKnown), module(i.averModule)
        {
            // The info may already carry lists from an outer caller; those are kept, and the
            // thread's are looked up only when there are none.
            if (entry == nullptr)
                info.matchLists = &ThreadFragmentMatchLists();
            info.averModuleKnown = true;
            info.averModule = averModule;
        }
        // Restores the caller's info on every way out of DecodeFragment, so the lists and module
        // set here do not leak into later calls.
        ~ListsForCall()
        {
            info.matchLists = entry;
            info.averModuleKnown = moduleKnown;
            info.averModule = module;
        }
        // A copy would run the restoring destructor a second time.
        ListsForCall(const ListsForCall&) = delete;
        ListsForCall& operator=(const ListsForCall&) = delete;
    } listsForCall(info, info.averModuleKnown ? info.averModule : decoder->GetAverModuleSize(2, -1));

    const int entryModule = f->moduleSize;
    const float averModule = info.averModule;
    const bool withBars = info.bars != nullptr && !info.bars->empty();
    // Only these formats rebuild a failed character from the deblurred bars and have their units
    // verified at the end.
    const bool regenerates = withBars && (format == BF_CODE_128 || IsEanUpc(format));
    int previous = 100;
    int charCount = 0;
    OnedUnit& spare = info.matchLists->spare;
    bool appended = false;
    const size_t firstAppended = run.units.size();
    std::vector<int> fallbacks;  // pool indexes of units regenerated from the bars

    while (window >= first && window + e - 1 <= last) {
        int widths[kMaxStepElements];
        int count = 0;
        // A correction can take a thin run to zero or below. Such a width is dropped, the count
        // then falls short of e, and decoding ends here with the earlier characters kept.
        for (int r = window; r < window + e; ++r) {
            const int w = MatchedWidth(seg(r), *f, averModule);
            if (w > 0)
                widths[count++] = w;
        }
        if (count < e)
            break;

        // Read only with deblurred bars.
        int barWidths[kMaxStepElements];
        float pairWidths[kMaxStepElements];
        if (withBars) {
            // Bars without a positive width are skipped below and later ones move up, so the zero
            // fill is what the unused tail holds.
            std::fill(barWidths, barWidths + kMaxStepElements, 0);
            std::fill(pairWidths, pairWidths + kMaxStepElements, 0.0f);
            int nbw = 0;
            if (format == BF_CODE_128) {
                f->deblurModuleSize = Code128PairWidths(info, reversed, window, e, barWidths, pairWidths, nbw);
            } else {
                for (int r = window; r < window + e; ++r) {
                    const DeblurResultBar* b = BarAt(info, reversed, r);
                    const int w = b != nullptr ? static_cast<int>((b->rightEdge - b->leftEdge) * 10.0f) : 0;
                    if (w > 0)
                        barWidths[nbw++] = w;
                }
            }
        }

        // Fresh records for this step; given back when the step adds nothing.
        // The step's decoding must take no pool records itself: these
        // references would not survive the pool growing.
        const int unitIndex = TakeFreshUnit(*decoder, run.positionCode);
        const int secondIndex = pairs ? TakeFreshUnit(*decoder, run.positionCode) : -1;
        // FreeOnedUnit is not told which record to free, so the number of calls must match the
        // number of records taken in this step.
        const auto release = [&]() {
            if (pairs)
                decoder->FreeOnedUnit();
            decoder->FreeOnedUnit();
        };
        // Looked up only after both records are taken, since taking the second may grow the pool
        // as well.
        OnedUnit& unit = decoder->mUnitPool[static_cast<size_t>(unitIndex)];
        OnedUnit& second = pairs ? decoder->mUnitPool[static_cast<size_t>(secondIndex)] : spare;
        bool parity = false;
        bool moduleEstimated = false;
        bool fallback = false;
        if (!DecodeFragmentInner(info, withBars ? barWidths : nullptr, widths, parity, moduleEstimated, charCount,
                                 unit, second)) {
            // Second chance for a character the table match refused: candidates are built from the
            // bars with a default score of 30, and the best ones fill the unit's slots. Without
            // candidates the step is released and the loop ends.
            if (regenerates) {
                std::vector<OnedPattern> candidates;
                updateAllCandidatePatterns(candidates, info, *info.bars, widths, e, 30, nullptr, pairWidths,
                                           reversed);
                if (!candidates.empty()) {
                    SortPatternsByScore(candidates);
                    for (size_t s = 0; s < candidates.size() && s < OnedUnit::kCandidateSlots; ++s) {
                        unit.candidates[s] = candidates[s];
                        unit.candidates[s].startIdx = window;
                        unit.candidates[s].endIdx = window + e - 1;
                    }
                    unit.status = OUS_CHARACTER;
                    unit.score = candidates.front().score;
                    fallback = true;
                }
            }
            if (!fallback) {
                release();
                break;
            }
        }
        // A step that reports estimating its own module must not pass it on: the next character
        // starts from the module size found on entry.
        if (moduleEstimated)
            f->moduleSize = entryModule;

        const int from = window;
        int to = window + e - 1;
        if (gap) {
            // A gapped character needs its gap inside the range. With last = 18, a character on
            // runs 10 to 18 would have its gap at 19 and is given back.
            if (to + 1 > last) {
                release();
                break;
            }
            ++to;
        } else if (addOn) {
            // The unit takes in the separator after it, which may lie past last. At the end of the
            // row, where two more runs do not exist, it ends on its own last element.
            to = to + 2 < runCount ? to + 2 : to;
        }

        if (pairs) {
            // Both digits are interleaved over the same runs, so they share one span and one
            // score: 80 and 71 give 75 for both. That mean is also the previous score for the next
            // pair.
            SetSpan(unit, window, window + e - 1);
            SetSpan(second, window, window + e - 1);
            const int mean = (unit.score + second.score) / 2;
            unit.score = second.score = mean;
            SetOneUnitAndCandidatePatternsInfo(unit, previous, true, false, false);
            SetOneUnitAndCandidatePatternsInfo(second, previous, false, true, false);
            run.units.push_back(unitIndex);
            run.units.push_back(secondIndex);
            appended = true;
            previous = mean;
        } else {
            SetSpan(unit, from, to);
            unit.score = unit.candidates[0].score;
            SetOneUnitAndCandidatePatternsInfo(unit, previous, false, false, parity);
            if (unit.endIdx > last + (addOn ? 2 : 0)) {
                release();
                break;
            }
            run.units.push_back(unitIndex);
            appended = true;
            previous = unit.score;
            // Remembered so that VerifyDeblurredUnits leaves these units alone, as they already
            // come from the bars.
            if (fallback)
                fallbacks.push_back(unitIndex);
        }

        if (!continueAfterFirst)
            break;
        window += step;
        // The count is changed by DecodeFragmentInner, not here, and is tested for equality after
        // a step; a stopCount it does not hit leaves the range as the only limit.
        if (charCount == stopCount)
            break;
    }
    if (regenerates && appended)
        VerifyDeblurredUnits(info, reversed, run, firstAppended, fallbacks);
    return appended;
}

// Works on the units appended since firstAppended, in two stages. First, candidates too far from
// the runs' module counts lose their score. Then a unit whose first candidate still differs is
// rebuilt from the near candidates and the deblurred bars. It needs non-null segments, bars, table
// and format info, which DecodeFragment has checked before calling.
void KJQIFragmentDecoder::VerifyDeblurredUnits(DecodeFragmentInfo& info, bool reversed, ContinousOnedUnit& run,
                                               size_t firstAppended, const std::vector<int>& fallbacks)
{
    const Segments& runs = *info.segments;
    KJQOnedDecoderBase& decoder = *info.decoder;
    const std::uint64_t format = decoder.mBarcodeFormat;
    const int runCount = static_cast<int>(runs.size());
    // Module counts of the runs a pattern spans against its widths.
    const auto difference = [&](const OnedPattern& p) {
        // Widths 2,1,2,2,2,2 against runs 2,1,3,1,2,2 differ by 2. Runs outside the row add
        // nothing.
        int d = 0;
        for (int k = 0; k < p.elementCount && k < OnedPattern::kMaxElements; ++k) {
            const int r = p.startIdx + k;
            if (r >= 0 && r < runCount)
                d += std::abs(p.widths[k] - runs[static_cast<size_t>(r)].length);
        }
        return d;
    };
    // The left half of a whole EAN-13 / UPC-A row is checked by its parity.
    const size_t skipped = (format & (BF_EAN_13 | BF_UPC_A)) != 0 && run.units.size() == 13 ? 7 : 0;
    for (size_t k = std::max(firstAppended, skipped); k < run.units.size(); ++k) {
        const int index = run.units[k];
        OnedUnit& unit = decoder.mUnitPool[static_cast<size_t>(index)];
        if (unit.status == OUS_MIDDLE || std::find(fallbacks.begin(), fallbacks.end(), index) != fallbacks.end())
            continue;
        int total = 0;
        for (int s = 0; s < 3; ++s) {
            OnedPattern& p = unit.candidates[s];
            if (p.score <= 0)
                continue;
            // The total runs on across the slots, which are thus judged in order. Differences of
            // 0, 1 and 1 add up to 0, 1 and 2, so the third slot is cleared although it is only
            // one module off by itself.
            total += difference(p);
            if (total > 1)
                p.score = 0;
        }
        if (difference(unit.candidates[0]) == 0)
            continue;

        // Re-rank: the slots close to the module counts, then every row near them.
        std::vector<OnedPattern> ranked;
        int existing[3] = {-1, -1, -1};
        total = 0;
        for (int s = 0; s < 3; ++s) {
            OnedPattern& p = unit.candidates[s];
            if (p.score <= 0)
                continue;
            total += difference(p);
            if (total >= 2)
                continue;
            // Survivors restart at an equal 50, so their earlier scores no longer rank them. As p
            // refers to the unit's own slot, the first slot's score changes here too.
            p.score = p.matchScore = 50;
            // Indexed before the push, so existing and ranked line up slot by slot, with -1 for
            // the unused entries.
            existing[ranked.size()] = p.charIdx;
            ranked.push_back(p);
        }
        int scaled[kMaxStepElements] = {};
        for (int e = 0; e < 6; ++e) {
            const int r = unit.startIdx + e;
            // Six runs are read whatever the format; the module sum below takes only as many as
            // the table has elements.
            scaled[e] = r >= 0 && r < runCount ? runs[static_cast<size_t>(r)].normalizedLength : 0;
        }
        float pairWidths[kMaxStepElements] = {};
        if (format == BF_CODE_128) {
            int barWidths[kMaxStepElements] = {};
            int count = 0;
            Code128PairWidths(info, reversed, unit.startIdx, 6, barWidths, pairWidths, count);
        }
        // The regeneration measures against the character's own module, as
        // when a character fails during the decode.
        const int elements = info.table->elementCount;
        int sum = 0;
        for (int e = 0; e < elements && e < 6; ++e)
            sum += scaled[e];
        const int entryModule = info.formatInfo->moduleSize;
        // A Code 128 character is 11 modules wide, an EAN or UPC digit 7. Four widths adding up to
        // 70 thus give a module of 10. The format info is shared, so the entry value goes back
        // right after the call.
        info.formatInfo->moduleSize = sum / (format == BF_CODE_128 ? 11 : 7);
        // The default score passed is the first slot's current one: 50 if it survived above, 0 if
        // it was cleared.
        updateAllCandidatePatterns(ranked, info, *info.bars, scaled, 6, unit.candidates[0].score, existing,
                                   format == BF_CODE_128 ? pairWidths : nullptr, reversed);
        info.formatInfo->moduleSize = entryModule;
        SortPatternsByScore(ranked);
        for (const OnedPattern& p : ranked) {
            bool exact = p.elementCount > 0;
            // Scaled widths are in tenths of a module, so 3,2,1,1 is exact against 30,20,10,10.
            // The first exact match in score order becomes the only candidate.
            for (int e = 0; e < p.elementCount && exact; ++e)
                exact = p.widths[e] * 10 == scaled[e];
            if (exact) {
                // Copied first, because p refers to an element of ranked, which assign overwrites.
                const OnedPattern only = p;
                ranked.assign(1, only);
                break;
            }
        }
        // Slots beyond the ranked patterns are blanked so that no old candidate remains; an empty
        // ranking blanks them all.
        for (int s = 0; s < OnedUnit::kCandidateSlots; ++s)
            unit.candidates[s] = s < static_cast<int>(ranked.size()) ? ranked[static_cast<size_t>(s)] : OnedPattern();
    }
}

}  // namespace kjq
}  // namespace veltrosan
