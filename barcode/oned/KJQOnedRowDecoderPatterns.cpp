// Start and stop search of a row.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/DeblurResultBar.h"
#include "oned/GuardQuietZone.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/KJQOnedRowDecoder.h"
#include "oned/KJQOnedRowDecoderPatterns.h"
#include "oned/PatternFormatInfo.h"
#include "oned/ShortStableSort.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr std::uint64_t kExpandedFormats = 0x18000ULL;
constexpr std::uint64_t kQuietZoneFormats = 0x3007FFULL | BF_MATRIX_25 | BF_PHARMACODE_ONE_TRACK;
constexpr std::uint64_t kSpaceEndedFormats = 0x10000205E3ULL;
constexpr int kQuietModules = 4;
constexpr std::uint64_t kFullEanUpcFormats = BF_EAN_13 | BF_EAN_8 | BF_UPC_A;
// EAN/UPC: guards of one-module bars and spaces.
constexpr std::uint64_t kGuardGainFormats = BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E;
// Least score of such a guard found only with the row's gain evened out.
constexpr int kEvenedGuardScore = 75;
// A light run inside ITF under this many mean modules, with a bar after it
// in the zone, is no quiet zone.
constexpr float kWashedOutGapModules = 10.0f;
// ITF elements are narrow or wide, wide at most three modules: a guard run
// past this many mean modules is ground beside the code, not an element.
constexpr float kWidestItfGuardModules = 5.0f;
constexpr int kGuardSearchReach = 50;
// How far past a width vector's line an ITF guard at its end looks for the
// code's next bar, in the guard's narrow runs: a wide space and a bar.
constexpr int kPastVectorLineNarrows = 6;

// Per-thread candidate lists of the start and stop search (it never
// nests): a warm search allocates nothing.
struct CandidateLists {
    std::vector<int> start;
    std::vector<int> stop;
    std::vector<int> kept;
    std::vector<int> byScore;
    std::vector<OnedPattern> starts;  // start matches, made records when taken
    std::vector<int> startRecords;    // their records, -1 where none is made yet
    std::vector<OnedPattern> stops;   // stop matches not yet made records
    PatternFormatInfo startEntry;     // the start search's format record as it began
    // Found once with these lists, not at every search.
    StartStopLists* const startStopLists = &ThreadStartStopLists();
};

// The units of list, best first candidate score first and list order among
// equals (indices outside the pool last): list itself where it is in that
// order already, as a stable sort leaves it, else written to out.
const std::vector<int>& ByScore(const std::vector<int>& list, const std::vector<OnedUnit>& pool,
                                std::vector<int>& out)
{
    const auto score = [&pool](int idx) {
        return idx >= 0 && idx < static_cast<int>(pool.size()) ? pool[static_cast<size_t>(idx)].candidates[0].score
                                                               : INT_MIN;
    };
    const auto better = [&score](int a, int b) { return score(a) > score(b); };
    if (std::is_sorted(list.begin(), list.end(), better))
        return list;
    out.assign(list.begin(), list.end());
    ShortStableSort(out, 0, better);
    return out;
}

// The places of matches, best score first and in their order among equals,
// written to out; null where that is their own order, as a search mostly
// gives them.
const std::vector<int>* ByScore(const std::vector<OnedPattern>& matches, std::vector<int>& out)
{
    const auto higher = [](const OnedPattern& a, const OnedPattern& b) { return a.score > b.score; };
    if (std::is_sorted(matches.begin(), matches.end(), higher))
        return nullptr;
    out.resize(matches.size());
    for (size_t k = 0; k < matches.size(); ++k)
        out[k] = static_cast<int>(k);
    ShortStableSort(out, 0, [&matches, &higher](int a, int b) {
        return higher(matches[static_cast<size_t>(a)], matches[static_cast<size_t>(b)]);
    });
    return &out;
}

}  // namespace

// Not static, as the EAN/UPC guard pairs read it too.
bool GuardRanges(KJQIFragmentDecoder* fragment, const KJQOnedRowDecoder& row, std::uint64_t f, int* start, int* stop)
{
    const long long a = fragment->GetStartOrEndPatternRange(row.segments, row.firstSeg, row.lastSeg, true, f, 4);
    start[0] = KJQIFragmentDecoder::RangeLow(a);
    start[1] = KJQIFragmentDecoder::RangeHigh(a);
    // The ranges read the runs alone: a row refused for its start (most
    // refused rows hold too few runs for either) needs no stop range.
    if (start[0] < 0 || start[1] < 0)
        return false;
    const long long b = fragment->GetStartOrEndPatternRange(row.segments, row.firstSeg, row.lastSeg, false, f, 4);
    stop[0] = KJQIFragmentDecoder::RangeLow(b);
    stop[1] = KJQIFragmentDecoder::RangeHigh(b);
    if (stop[0] < 0 || stop[1] < 0)
        return false;
    start[1] = std::min(start[1], kGuardSearchReach);
    stop[0] = std::max(stop[0], stop[1] - kGuardSearchReach);
    return true;
}

// The start search run again over every place, from the format record it
// began with, for starts that stand in for stops: a width vector's search
// left out the places the quiet test refuses. A start made a record keeps it.
static void FindAllStarts(KJQIFragmentDecoder* fragment, KJQOnedRowDecoder& row,
                          const std::vector<DeblurResultBar>& bars, const PatternFormatInfo& entry,
                          PatternFormatInfo& pf, const int* range, std::vector<OnedPattern>& starts,
                          std::vector<int>& records)
{
    const PatternFormatInfo now = pf;
    pf = entry;
    DecodeFragmentInfo info;
    info.decoder = row.decoder;
    info.segments = &row.segments;
    info.bars = &bars;
    info.formatInfo = &pf;
    info.table = &row.decoder->mPatternTable;
    row.decoder->SetNonStandardBarcodeInfo(info);
    std::vector<int> units;
    std::vector<OnedPattern> all;
    fragment->FindStartOrEndMatches(info, range[0], range[1], units, true, false, all);
    pf = now;
    std::vector<int> kept(all.size(), -1);
    for (size_t k = 0; k < starts.size(); ++k) {
        if (records[k] < 0)
            continue;
        const OnedPattern& m = starts[k];
        for (size_t a = 0; a < all.size(); ++a)
            if (all[a].startIdx == m.startIdx && all[a].endIdx == m.endIdx && all[a].charIdx == m.charIdx) {
                kept[a] = records[k];
                break;
            }
    }
    starts = std::move(all);
    records = std::move(kept);
}

void KJQOnedRowDecoder::SeekBarcodeStartEndPattern(bool seekStart, bool seekEnd, int* out,
                                                   KJQIFragmentDecoder* fragment, unsigned long long askedFormat,
                                                   bool rankByRun, bool tolerateOneElement,
                                                   const std::vector<DeblurResultBar>& deblurBars, bool barsReversed,
                                                   int fallbackNarrow)
{
    const std::uint64_t f = askedFormat != 0 ? askedFormat : format;
    if (fragment == nullptr || segments.empty() || firstSeg < 0 || lastSeg >= static_cast<int>(segments.size()))
        return;
    // The ranges read only the row's runs. A row too short to hold a guard
    // (a blank border row) is refused before its record is filled, leaving
    // the statistics as filling it would.
    int startRange[2], stopRange[2];
    if (!GuardRanges(fragment, *this, f, startRange, stopRange)) {
        CompleteFormatStatistics();
        return;
    }
    const bool vectorData = decoder->mFromVectorData;
    PatternFormatInfo pf;
    FillPatternFormatInfo(pf, f);
    // Printing gain of the two halves, where the start and the stop lie.
    // Two-width patterns need it: their elements are told apart by the row's
    // narrow and wide widths, which a gain moves apart for bars and spaces.
    // So do the EAN/UPC guards, whose one-module bars and spaces a pixel a
    // side of gain at 3-4 px a module puts one to three modules apart.
    float gain[2] = {0.0f, 0.0f};
    if (!vectorData) {
        const float* amend = static_cast<const float*>(decoder->GetBlackWhiteAmendedVal(false));
        pf.spaceCorrection = static_cast<int>(amend[0]);
        pf.barCorrection = static_cast<int>(amend[1]);
        if ((f & (kTwoWidthFormats | kGuardGainFormats)) != 0) {
            gain[0] = amend[0];
            gain[1] = amend[1];
        }
    }
    if (!deblurBars.empty())
        pf.barsReversed = barsReversed;
    const KJQ_CodeArea* area = decoder->mCodeArea;
    const float q = area != nullptr ? area->moduleSize : 0.0f;
    if (area == nullptr) {
        pf.allowOneOutlier = tolerateOneElement;
        pf.deblurred = !deblurBars.empty();
        if (vectorData) {
            if (pf.narrowWidth < 1)
                pf.narrowWidth = fallbackNarrow;
            if (pf.wideWidth < 1)
                pf.wideWidth = 3 * fallbackNarrow;
            pf.deblurred = false;
        } else {
            pf.narrowWidth = 10;
            pf.wideWidth = 30;
            if (!deblurBars.empty())
                pf.moduleSize = 10;
        }
    }

    if (askedFormat != 0)
        decoder->CalQuietAreaFactor(askedFormat);

    const bool rightToLeft = startPt.x > endPt.x;
    CandidateLists& lists = PerThread<CandidateLists>();
    std::vector<int>& startList = lists.start;
    std::vector<int>& stopList = lists.stop;
    std::vector<OnedPattern>& starts = lists.starts;
    std::vector<int>& startRecords = lists.startRecords;
    std::vector<OnedPattern>& stops = lists.stops;
    startList.clear();
    stopList.clear();
    starts.clear();
    startRecords.clear();
    stops.clear();
    // Only the best start and the best stop that pass are taken: the others
    // need no records, unless the starts stand in for stops when none is
    // found. The searches that rank by runs keep a record for every match;
    // so do those that decode in place of the guards, and the DataBar ones,
    // whose fragments search in their own way.
    const bool guardsAsMatches = !rankByRun && !decoder->mIgnoreStartStop &&
                                 ((f | decoder->mBarcodeFormat) & BF_GS1_DATABAR) == 0;
    // The record of start match k, made once when first needed.
    const auto startRecord = [&](size_t k) {
        if (startRecords[k] < 0)
            startRecords[k] = KJQIFragmentDecoder::AddGuardUnit(*decoder, starts[k], true);
        return startRecords[k];
    };
    // Searches kept for rows that repeat are kept whole. (A UPC-E search
    // raises the score factor at the places it scores.)
    const bool screenGuards = vectorData && guardsAsMatches && (f & kQuietZoneFormats) != 0 && !pf.deblurred &&
                              (f & ~kFullEanUpcFormats) == 0 && decoder->mBarcodeFormat == f &&
                              !decoder->mGuardMatches.rowsRepeat;
    // The module statistics stay as they are over both searches and their
    // candidates: their average is taken once, when first asked for.
    float averModule = 0.0f;
    bool averKnown = false;
    const auto averModuleSize = [&]() {
        if (!averKnown) {
            averModule = decoder->GetAverModuleSize(-1, -1);
            averKnown = true;
        }
        return averModule;
    };
    const float quietFloor = screenGuards ? kQuietModules * averModuleSize() : 0.0f;
    // The quiet zone a candidate needs beside it, the same for every one.
    const bool quietTest = (f & kQuietZoneFormats) != 0 && !pf.deblurred;
    const float quietScale = vectorData ? -1.0f : static_cast<float>(kQuietModules);
    const float quietReach = quietTest && f != BF_INDUSTRIAL_25 ? averModuleSize() * quietScale : 0.0f;
    // The start search's format record as it began: the starts it left out
    // are found again from it when they stand in for stops, which only a
    // screened search does.
    PatternFormatInfo& startEntry = lists.startEntry;
    // The searches leave their arguments as they found them: one set serves
    // both.
    DecodeFragmentInfo info;
    info.decoder = decoder;
    info.segments = &segments;
    info.bars = &deblurBars;
    info.formatInfo = &pf;
    info.table = &decoder->mPatternTable;
    decoder->SetNonStandardBarcodeInfo(info);
    // The quiet test below refuses a guard of a width vector with a short
    // run outside it: the search leaves those places out.
    info.guardQuietFloor = quietFloor;
    info.startStopLists = lists.startStopLists;
    for (int pass = 0; pass < 2; ++pass) {
        const bool isStart = pass == 0;
        if (isStart ? !seekStart : !seekEnd)
            continue;
        int lo = isStart ? startRange[0] : stopRange[0];
        int hi = isStart ? startRange[1] : stopRange[1];
        if (decoder->mIgnoreStartStop) {
            if (isStart) {
                int b = firstSeg;
                while (b <= lastSeg && segments[static_cast<size_t>(b)].color != 255)
                    ++b;
                if (b + 9 > lastSeg)
                    continue;
                lo = b;
                hi = b + 9;
            } else {
                const int colour = (f & kSpaceEndedFormats) != 0 ? 0 : 255;
                int k = (f & (BF_CODE_39 | BF_CODE_39_EXTENDED)) != 0 ? lastSeg : lastSeg - 1;
                while (k >= firstSeg && segments[static_cast<size_t>(k)].color != colour)
                    --k;
                if (k - 9 < firstSeg)
                    continue;
                lo = k - 9;
                hi = k;
            }
        }

        // Runs as measured first; only where they show no pattern that can
        // end the code are the bars and spaces evened out by the gain: bars
        // grown or thinned by print or light then match their pattern again.
        // Measured, a thinned EAN/UPC guard is missed while like runs inside
        // the code are found, and no quiet zone lies beside those.
        const float g = gain[isStart ? 0 : 1];
        std::vector<int>& kept = lists.kept;
        for (int attempt = 0; attempt < 2; ++attempt) {
            (isStart ? pf.startSpread : pf.stopSpread) = attempt == 0 ? 0.0f : g;
            if (isStart) {
                if (attempt > 0) {
                    startList.clear();
                    starts.clear();
                }
                if (guardsAsMatches) {
                    if (screenGuards)
                        startEntry = pf;
                    fragment->FindStartOrEndMatches(info, lo, hi, startList, true, false, starts);
                    startRecords.assign(starts.size(), -1);
                } else {
                    fragment->FindStartOrEnd(info, lo, hi, startList, stopList, true, false);
                }
                if ((f & kExpandedFormats) != 0 && !startList.empty() && startList.front() == -1)
                    startList.clear();
            } else if (stopList.empty() || attempt > 0) {
                stopList.clear();
                stops.clear();
                if (guardsAsMatches)
                    fragment->FindStartOrEndMatches(info, lo, hi, stopList, false, false, stops);
                else
                    fragment->FindStartOrEnd(info, lo, hi, stopList, startList, false, false);
            }
            pf.startSpread = pf.stopSpread = 0.0f;
            const bool fromStarts = !isStart && stopList.empty() && stops.empty();
            if (fromStarts && startList.empty() && screenGuards && seekStart)
                FindAllStarts(fragment, *this, deblurBars, startEntry, pf, startRange, starts, startRecords);
            // Starts standing in for stops are tried as records, all made in
            // the order of their matches, as the starts found them.
            if (fromStarts && startList.empty())
                for (size_t k = 0; k < starts.size(); ++k)
                    startList.push_back(startRecord(k));
            // Matches not yet made records are tried by their place in their list.
            const std::vector<OnedPattern>& pending = isStart ? starts : stops;
            const bool asMatches = !pending.empty() && (isStart || !fromStarts);
            const std::vector<int>& list = isStart || !stopList.empty() ? (isStart ? startList : stopList) : startList;

            // Candidates that can be an end of the code.
            kept.clear();
            // Unless runs rank them, only the best candidate kept is taken (the
            // first of equals): tried best first, the first kept is that one and
            // the rest need no quiet zone test.
            const std::vector<int>* tried = asMatches ? ByScore(pending, lists.byScore)
                                            : rankByRun ? &list
                                                        : &ByScore(list, decoder->mUnitPool, lists.byScore);
            const size_t triedCount = asMatches ? pending.size() : list.size();
            RangeLengths beyondGuard(segments);
            // The runs and the pool stay as they are until a candidate is
            // taken, which ends the walk unless runs rank them: their sizes
            // are read once.
            const int runCount = static_cast<int>(segments.size());
            const int poolSize = static_cast<int>(decoder->mUnitPool.size());
            for (size_t t = 0; t < triedCount; ++t) {
                const int idx = tried != nullptr ? (*tried)[t] : static_cast<int>(t);
                if (!asMatches && (idx < 0 || idx >= poolSize))
                    continue;
                const OnedPattern* match = asMatches ? &pending[static_cast<size_t>(idx)] : nullptr;
                const int guardStart = match != nullptr ? match->startIdx : Unit(idx).startIdx;
                const int guardEnd = match != nullptr ? match->endIdx : Unit(idx).endIdx;
                const int guardScore = match != nullptr ? match->score : Unit(idx).candidates[0].score;
                if (guardStart < 0 || guardEnd >= runCount)
                    continue;
                // A stop taken from the start list is never the row's own start
                // pattern: cut down to it, the row and the stops its neighbours
                // take from it would end the code at its start.
                if (fromStarts && idx == startUnitIdx && (f & kTwoWidthFormats) != 0)
                    continue;
                // The gain holds along the whole row: evened out by it, a
                // guard's elements come back to a module each. A loose fit
                // is runs the gain does not explain.
                if (attempt > 0 && (f & kGuardGainFormats) != 0 && guardScore < kEvenedGuardScore)
                    continue;
                if (isStart && !startFree &&
                    std::abs(segments[static_cast<size_t>(guardStart)].startPixel.x - startPt.x) > q)
                    continue;
                if (!isStart && !endFree &&
                    std::abs(CalcSegmentEndPos(segments[static_cast<size_t>(guardEnd)], rightToLeft) - endPt.x) > q)
                    continue;
                // A deblurred row runs from the code's first bar to its last, as
                // a width vector does: a pattern with an element beside it and
                // more of the code beyond, with no quiet width between, is inside
                // the code. Glare that erased a code's far end leaves such a
                // pattern last, and ITF has no check digit to catch the shortened
                // reading.
                if (pf.deblurred && (f & kQuietZoneFormats) != 0) {
                    const size_t beside = static_cast<size_t>(isStart ? guardStart - 1 : guardEnd + 1);
                    const bool moreBeyond = isStart ? guardStart >= 2 : guardEnd + 2 < runCount;
                    if (moreBeyond && beside < deblurBars.size() && deblurBars[beside].barSize > 0 &&
                        deblurBars[beside].barSize < kQuietModules)
                        continue;
                }
                // A width vector cut inside an ITF code can end on a bar, space
                // and bar that pass for a guard, with whole pairs beside it; past
                // its line the image shows the code's next bars, no quiet zone.
                if (vectorData && f == BF_ITF && (isStart ? guardStart == 0 : guardEnd + 1 == runCount)) {
                    const int narrow = ShortestRun(segments, guardStart, guardEnd);
                    ++zoneTests;
                    if (!decoder->QuietPastVectorLine(*this, isStart, kPastVectorLineNarrows * narrow, narrow))
                        continue;
                }
                // Read with spaces for bars, a light-on-dark ITF puts its dark
                // quiet zone into a guard, the whole reading one element off; the
                // mod-10 check passes one such reading in ten.
                if (f == BF_ITF && quietReach > 0.0f &&
                    RunsLongerThan(segments, guardStart, guardEnd, kWidestItfGuardModules * quietReach / quietScale))
                    continue;
                // Only stops: a start found in a grainy margin is left to the tests
                // below, which rank it among the others.
                if (f == BF_ITF && !isStart && quietReach > 0.0f && area != nullptr &&
                    GuardPastZoneUnseenQuiet(*area, segments, guardStart, guardEnd, isStart, startPt, endPt, quietReach,
                                             quietReach / quietScale, zoneTests, beyondGuard))
                    continue;
                if (quietTest) {
                    const int from = isStart ? 0 : guardEnd + 1;
                    const int to = isStart ? guardStart - 1 : runCount - 1;
                    if (to - from + 1 >= 2) {
                        const auto& nearest = segments[static_cast<size_t>(isStart ? to : from)];
                        // A width vector runs from the code's first bar to its
                        // last, so what lies beside a pattern in it belongs to the
                        // located code: with no quiet width there, the pattern is
                        // inside the code and no end of it.
                        if (vectorData &&
                            static_cast<float>(nearest.length) < kQuietModules * averModuleSize())
                            continue;
                        float r = 0.0f;
                        if (f == BF_INDUSTRIAL_25) {
                            const auto& a = segments[static_cast<size_t>(guardStart)];
                            const auto& b = segments[static_cast<size_t>(guardEnd)];
                            const int span = std::abs(b.startPixel.x - a.startPixel.x) + b.length - 1;
                            r = std::max(static_cast<float>(span) * quietScale / 14.0f, GetWideBarLength(2, -1, false));
                        } else {
                            r = quietReach;
                        }
                        // Grain in the zone drags the row's narrow width down to a
                        // pixel or so; the pattern's own narrow element still
                        // gives a module, so an ITF end sees the wide bar after it.
                        if (f == BF_ITF && quietReach > 0.0f) {
                            r = std::max(r, quietScale * static_cast<float>(ShortestRun(segments, guardStart, guardEnd)));
                        }
                        const VTPoint_<int> point = isStart ? nearest.startPixel : nearest.endPixel;
                        const bool wideMargin = RunsWiderThan(segments, from, to, !isStart, r);
                        // A row that ends inside the quiet reach cannot show the
                        // zone, but a bar in what it does show ends it: the code
                        // runs on past the located zone. An ITF guard recurs
                        // inside its data; other patterns turn up amid the bars
                        // where a zone's rows slant across them, and there a bar
                        // is one no narrower than the pattern's own, not grain.
                        if (!wideMargin &&
                            HoldsBar(segments, from, to,
                                     f == BF_ITF ? 1 : ShortestRun(segments, guardStart, guardEnd)))
                            continue;
                        // A light run no wider than an element of the pattern
                        // itself, with more bars past it, is a gap inside a code,
                        // wherever the located zone ends: a row whose module
                        // narrows along it finds guard-like runs amid the data.
                        if (wideMargin && nearest.color != 255 &&
                            RunsLongerThan(segments, guardStart, guardEnd, nearest.length - 0.5f) &&
                            BarsGoOnPast(segments, isStart ? to : from, isStart ? -1 : 1, r,
                                         ShortestRun(segments, guardStart, guardEnd)))
                            continue;
                        if (wideMargin && static_cast<float>(nearest.length) < r) {
                            if (area == nullptr)
                                continue;
                            ++zoneTests;
                            if (f == BF_ITF ? BetweenZoneEnds(*area, point, startPt, endPt)
                                            : area->CalcPointPositionRelation(point, 1) == VT_Quad::kPositionInside)
                                continue;
                        }
                        // Where the module narrows along the row, a few thin bars
                        // wash out into one light run that passes for a quiet
                        // zone; the bar after it, still inside the zone, shows the
                        // code goes on. ITF has no check digit to catch the
                        // shortened reading.
                        if (f == BF_ITF && area != nullptr && quietReach > 0.0f && wideMargin &&
                            static_cast<float>(nearest.length) < kWashedOutGapModules * quietReach / quietScale) {
                            const auto& bar = segments[static_cast<size_t>(isStart ? to - 1 : from + 1)];
                            ++zoneTests;
                            if (BetweenZoneEnds(*area, isStart ? bar.startPixel : bar.endPixel, startPt, endPt))
                                continue;
                        }
                    }
                }
                // The match taken is made a record now, as it would have been.
                kept.push_back(match == nullptr ? idx
                               : isStart ? startRecord(static_cast<size_t>(idx))
                                         : KJQIFragmentDecoder::AddGuardUnit(*decoder, *match, false));
                if (!rankByRun)
                    break;
            }
            if (!kept.empty() || g == 0.0f)
                break;
        }

        int result = -1;
        int bestScore = -1;
        for (int idx : kept)
            if (Unit(idx).candidates[0].score > bestScore) {
                bestScore = Unit(idx).candidates[0].score;
                result = idx;
            }
        if (rankByRun && result >= 0) {
            std::vector<int> ranked;
            for (int idx : kept)
                if (vectorData || static_cast<float>(Unit(idx).candidates[0].score) > 0.8f * bestScore)
                    ranked.push_back(idx);
            if (ranked.size() == 1) {
                result = ranked.front();
            } else if (ranked.size() > 1) {
                int bestCount = -1;
                for (int idx : ranked) {
                    SeekUnitStartPt pt;
                    pt.frontierUnit = idx;
                    pt.direction = isStart ? 1 : 0;
                    const int count = SeekContinousUnits(pt, false);
                    if (count <= bestCount)
                        continue;
                    bestCount = count;
                    result = idx;
                    if (f == BF_EAN_13 || f == BF_UPC_A)
                        DropStrayMiddleGuards();
                }
            }
        }

        triedMarkers[isStart ? 0 : 3] = result;
        if (result < 0)
            continue;
        const bool sameRange = startRange[0] == stopRange[0] && startRange[1] == stopRange[1] &&
                               (f & kExpandedFormats) == 0;
        (isStart ? startUnitIdx : endUnitIdx) = result;
        if (sameRange)
            (isStart ? endUnitIdx : startUnitIdx) = result;
        const bool keepStartInstead = !isStart && f == BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL && startUnitIdx >= 1 &&
                                      startUnitIdx != result && Unit(startUnitIdx).score >= Unit(result).score;
        if (!keepStartInstead)
            InsertOnedUnitToCurDecodeUnitSet(decoder, result, 0);
    }

    int pair[2] = {startUnitIdx, endUnitIdx};
    SeekFindPattern(pair, pf);
    if (out != nullptr) {
        out[0] = pair[0];
        out[1] = pair[1];
    }
}

void KJQOnedRowDecoder::SeekFindPattern(int* pair, PatternFormatInfo& pf)
{
    if ((format & kExpandedFormats) == 0 || pair == nullptr || (pair[0] >= 0) == (pair[1] >= 0))
        return;
    KJQIFragmentDecoder* fragment = decoder->mFragmentDecoder;
    if (fragment == nullptr)
        return;
    const bool startKnownHere = pair[0] >= 0;
    const OnedUnit known = Unit(startKnownHere ? pair[0] : pair[1]);
    const float reference = static_cast<float>(known.candidates[0].moduleSize);
    const int step = startKnownHere ? 21 : -21;
    DecodeFragmentInfo info;
    info.decoder = decoder;
    info.segments = &segments;
    info.formatInfo = &pf;
    info.table = &decoder->mPatternTable;
    decoder->SetNonStandardBarcodeInfo(info);
    int foundIdx = -1;
    for (int p = startKnownHere ? known.endIdx + 17 : known.startIdx - 21; p >= firstSeg && p <= lastSeg; p += step) {
        const int lo = std::max(p, 4) - 4;
        const int hi = std::min(p + 8, lastSeg);
        std::vector<int> units, other;
        fragment->FindStartOrEnd(info, lo, hi, units, other, !startKnownHere, false);
        for (int idx : units) {
            if (idx < 0)
                continue;
            const float size = static_cast<float>(Unit(idx).candidates[0].moduleSize);
            if (size >= 0.75f * reference && size <= 1.35f * reference)
                foundIdx = idx;
        }
    }
    if (foundIdx < 0)
        return;
    (startKnownHere ? endUnitIdx : startUnitIdx) = foundIdx;
    pair[startKnownHere ? 1 : 0] = foundIdx;
    InsertOnedUnitToCurDecodeUnitSet(decoder, foundIdx, 0);
}

}  // namespace kjq
}  // namespace veltrosan
