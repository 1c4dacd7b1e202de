// Start and stop search of the fragment framework.
#include <algorithm>
#include <limits>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/ContinousOnedUnit.h"
#include "oned/DeblurResultBar.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/OnedStartStopPatterns.h"
#include "oned/PatternFormatInfo.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

// Per-thread work lists of the start and stop search: a warm search
// allocates nothing.
struct StartStopLists {
    std::vector<int> widths;
    std::vector<int> distance;
    std::vector<int> barWidths;
    std::vector<OnedPattern> found;
    std::vector<OnedPattern> mapped;
    std::vector<char> places;
    // The thread's guard score memo, found at the first slide that scores
    // with it and then not again; a thread whose codes score none never
    // makes one.
    OwnModuleScoreMemo* scoreMemo = nullptr;
};

namespace {

constexpr int kBar = 255;

// Runs next to a guard that its own narrow and wide widths come from.
constexpr int kLocalWidthRuns = 12;

// Narrow and wide widths of the kLocalWidthRuns widths at one end of a
// searched stretch, split by two means; false unless they fall into two
// widths at least twice apart.
bool LocalTwoWidths(const int* widths, int count, bool atStart, int& narrow, int& wide)
{
    const int n = std::min(count, kLocalWidthRuns);
    if (n < 4)
        return false;
    const int* w = widths + (atStart ? 0 : count - n);
    const auto [low, high] = std::minmax_element(w, w + n);
    int cut = (*low + *high) / 2;
    long long total = 0;
    for (int k = 0; k < n; ++k)
        total += w[k];
    // Only the wide side is summed; the narrow side is the rest.
    long long sums[2] = {0, 0};
    int counts[2] = {0, 0};
    for (int round = 0; round < 4; ++round) {
        long long wideSum = 0;
        int wideCount = 0;
        for (int k = 0; k < n; ++k) {
            const bool isWide = w[k] > cut;
            wideSum += isWide ? w[k] : 0;
            wideCount += isWide ? 1 : 0;
        }
        sums[0] = total - wideSum;
        sums[1] = wideSum;
        counts[0] = n - wideCount;
        counts[1] = wideCount;
        if (counts[0] == 0 || counts[1] == 0)
            return false;
        const int next = static_cast<int>((sums[0] / counts[0] + sums[1] / counts[1]) / 2);
        // A cut that stays puts every width on the same side again.
        if (next == cut)
            break;
        cut = next;
    }
    narrow = static_cast<int>(sums[0] / counts[0]);
    wide = static_cast<int>(sums[1] / counts[1]);
    return narrow > 0 && wide >= 2 * narrow;
}

// The width of run s, a bar's grown and a space's shrunk by spread.
int SpreadWidth(const VT_BinaryImageProbeLine::SegmentInfo& s, int spread)
{
    return s.normalizedLength + (s.color == kBar ? spread : -spread);
}

// The widths of count runs written to out, and the narrowest of them. The
// two lists lie apart: the loop then needs no test of their overlap.
int SpreadWidths(const VT_BinaryImageProbeLine::SegmentInfo* __restrict runs, int count, int spread,
                 int* __restrict out)
{
    int narrowest = std::numeric_limits<int>::max();
    for (int r = 0; r < count; ++r) {
        const int w = spread == 0 ? runs[r].normalizedLength : SpreadWidth(runs[r], spread);
        out[r] = w;
        narrowest = std::min(narrowest, w);
    }
    return narrowest;
}

// The lists a search works in: the caller's where it holds them.
StartStopLists& ListsOf(const DecodeFragmentInfo& info)
{
    return info.startStopLists != nullptr ? *info.startStopLists : PerThread<StartStopLists>();
}

// The guard matches among a row's count widths, best first; false for none.
// Some searches rework the widths in place.
bool FindGuardMatches(KJQIFragmentDecoder& fragment, DecodeFragmentInfo& info, int* widths, int count,
                      int* barWidths, bool isStart, std::vector<OnedPattern>& found)
{
    PatternFormatInfo* f = info.formatInfo;
    OnedPattern pattern;
    pattern.refPattern = isStart ? &START_PATTERNS[0][0] : &END_PATTERNS[0][0];
    fragment.SetStartOrEndPattern(info, pattern, isStart);
    // The size tables are only read.
    int* sizes = const_cast<int*>(isStart ? allStartPatternSize : allEndPatternSize);
    int* rows = const_cast<int*>(isStart ? &START_PATTERNS[0][0] : &END_PATTERNS[0][0]);
    // The guard as set, for the second search below: only two-width formats
    // make one, and the first search moves the pattern onto its row.
    const bool twoWidth = (info.decoder->mBarcodeFormat & kTwoWidthFormats) != 0;
    OnedPattern guard;
    if (twoWidth)
        guard = pattern;
    bool hit = fragment.FindStartOrEndInner(info, widths, barWidths, count, pattern, found,
                                            isStart ? 1 : -1, isStart, sizes, rows);
    // A row seen at a slant has a module that changes along it: at its narrow
    // end the row's two widths miss the guard (or find a false one further
    // in), so the runs next to the end judge it as well.
    int narrow = 0, wide = 0;
    if (twoWidth && !f->deblurred && LocalTwoWidths(widths, count, isStart, narrow, wide) &&
        4 * std::abs(narrow - f->narrowWidth) > f->narrowWidth) {
        const int rowNarrow = f->narrowWidth;
        const int rowWide = f->wideWidth;
        const size_t rowMatches = found.size();
        f->narrowWidth = narrow;
        f->wideWidth = wide;
        fragment.FindStartOrEndInner(info, widths, barWidths, count, guard, found, isStart ? 1 : -1, isStart,
                                     sizes, rows);
        f->narrowWidth = rowNarrow;
        f->wideWidth = rowWide;
        const auto repeats = [&](const OnedPattern& m) {
            return std::any_of(found.begin(), found.begin() + static_cast<long>(rowMatches),
                               [&](const OnedPattern& r) { return r.startIdx == m.startIdx; });
        };
        found.erase(std::remove_if(found.begin() + static_cast<long>(rowMatches), found.end(), repeats), found.end());
        hit = hit || found.size() > rowMatches;
        // Best first over both searches, as each search gives its own.
        KJQIFragmentDecoder::SortPatternsByScore(found);
    }
    return hit;
}

// Every other place of a guard search over count kept widths, from the
// search's own end, left open only where the run outside a guard there can
// be a quiet zone: one no shorter than floor, or fewer than two runs out
// there. Kept width k is run first + k, or first + keptAt[k] where some runs
// were left out. Out of line, its loop keeps its few values in registers,
// where a store to a place (which may alias anything) would have the
// search's own values loaded again at every place.
[[gnu::noinline]] void ScreenGuardPlaces(const VT_BinaryImageProbeLine::SegmentInfo* runs, int runCount, int first,
                                         const int* keptAt, int count, bool isStart, float floor,
                                         std::vector<char>& places)
{
    // Sized, then filled: assign goes through the library's general fill.
    places.resize(static_cast<size_t>(count));
    char* const place = places.data();
    std::fill(place, place + count, char{1});
    for (int q = isStart ? 0 : (count - 1) % 2; q < count; q += 2) {
        const int at = first + (keptAt == nullptr ? q : keptAt[q]);
        const int outside = isStart ? at - 1 : at + 1;
        const int beyond = isStart ? at : runCount - outside;
        place[q] = beyond < 2 || !(static_cast<float>(runs[outside].length) < floor);
    }
}

}  // namespace

StartStopLists& ThreadStartStopLists()
{
    return PerThread<StartStopLists>();
}

int KJQIFragmentDecoder::AddGuardUnit(KJQOnedDecoderBase& decoder, const OnedPattern& match, bool isStart)
{
    int index = -1;
    OnedUnit* unit = decoder.GetFirstFreeOnedUnit(index);
    unit->candidates[0] = match;
    unit->poolIndex = index;
    unit->status = isStart ? OUS_START : OUS_STOP;
    unit->score = match.matchScore;
    unit->startIdx = match.startIdx;
    unit->endIdx = match.endIdx;
    return index;
}

bool KJQIFragmentDecoder::FindStartOrEnd(DecodeFragmentInfo& info, int first, int last, std::vector<int>& unitsOut,
                                         std::vector<int>&, bool isStart, bool reversed)
{
    std::vector<OnedPattern>& matches = ListsOf(info).mapped;
    matches.clear();
    if (!FindStartOrEndMatches(info, first, last, unitsOut, isStart, reversed, matches))
        return false;
    if (info.decoder->mIgnoreStartStop)
        return true;
    for (const OnedPattern& match : matches)
        unitsOut.push_back(AddGuardUnit(*info.decoder, match, isStart));
    return true;
}

bool KJQIFragmentDecoder::FindStartOrEndMatches(DecodeFragmentInfo& info, int first, int last,
                                                std::vector<int>& unitsOut, bool isStart, bool reversed,
                                                std::vector<OnedPattern>& mapped)
{
    Segments* runs = info.segments;
    PatternFormatInfo* f = info.formatInfo;
    KJQOnedDecoderBase* decoder = info.decoder;
    if (runs == nullptr || info.table == nullptr || f == nullptr || decoder == nullptr || first < 0 ||
        last >= static_cast<int>(runs->size()) || first > last)
        return false;
    const auto run = [runs](int r) -> const VT_BinaryImageProbeLine::SegmentInfo& { return (*runs)[static_cast<size_t>(r)]; };

    int j = first;
    while (j <= last && run(j).color != kBar)
        ++j;
    int i = last;
    while (i >= 1 && i >= first && run(i).color != kBar)
        --i;
    if (j > last || i < 1 || i < j)
        return false;

    const std::uint64_t format = decoder->mBarcodeFormat;
    f->estimateModule = true;
    f->format = format;
    int scaleRun = j;
    while (scaleRun <= i && run(scaleRun).length == 0)
        ++scaleRun;
    if (scaleRun > i)
        return false;
    f->pixelScale = run(scaleRun).normalizedLength / run(scaleRun).length;
    if (format & kTwoWidthFormats) {
        if (f->narrowWidth <= 0 || f->wideWidth <= 0)
            return false;
        f->fixedWidthMode = 1;
    }

    const int spread = static_cast<int>(f->pixelScale * (isStart ? f->startSpread : f->stopSpread));
    StartStopLists& lists = ListsOf(info);
    std::vector<int>& widths = lists.widths;
    std::vector<int>& distance = lists.distance;
    std::vector<int>& barWidths = lists.barWidths;
    std::vector<OnedPattern>& found = lists.found;
    found.clear();
    const int total = i - j + 1;
    // Filled through raw pointers: push_back on the per-thread lists reloads
    // their ends on every run. Only grown, never cleared or cut to the
    // widths kept: those are written below and counted, and nothing past
    // them is read, so a search seldom fills any growth.
    const size_t room = static_cast<size_t>(std::max(total, 0));
    if (widths.size() < room)
        widths.resize(room);
    int* widthOut = widths.data();
    const VT_BinaryImageProbeLine::SegmentInfo* runData = runs->data();
    // Each width is first written at its run's own place; the narrowest
    // tells whether every run is kept.
    const int narrowest = SpreadWidths(runData + j, total, spread, widthOut);
    int kept = total;
    // Mostly every run is kept, each width at its run's own place; only
    // where one is left out are the places of the others listed.
    const bool everyRunKept = narrowest >= 1;
    if (!everyRunKept) {
        if (distance.size() < room)
            distance.resize(room);
        int* distanceOut = distance.data();
        kept = 0;
        for (int r = j; r <= i; ++r) {
            const int w = SpreadWidth(runData[r], spread);
            widthOut[kept] = w;
            distanceOut[kept] = r - j;
            kept += w >= 1 ? 1 : 0;
        }
    }
    // The run of kept width k.
    const auto runOf = [&](int k) { return j + (everyRunKept ? k : distance[static_cast<size_t>(k)]); };
    if ((isStart && kept < total) || kept == 0)
        return false;
    const int count = kept;

    if (decoder->mIgnoreStartStop) {
        // The symbology's own table serves for this call only.
        PatternTable table;
        GetPatternTab(table, false, false);
        DecodeFragmentInfo local = info;
        local.table = &table;
        ContinousOnedUnit decoded;
        if (!DecodeFragment(local, reversed, first, last, decoded, isStart ? 1 : -1, 1, false))
            return false;
        for (int index : decoded.units) {
            decoder->mUnitPool[static_cast<size_t>(index)].status = isStart ? OUS_START : OUS_STOP;
            unitsOut.push_back(index);
        }
        return !decoded.units.empty();
    }

    const bool withBars = info.bars != nullptr && !info.bars->empty();
    if (withBars) {
        // Sized once, then filled through a pointer: a push_back
        // for each width goes out to the library's growth check.
        barWidths.resize(static_cast<size_t>(count));
        int* barOut = barWidths.data();
        const DeblurResultBar* const barData = info.bars->data();
        const int nb = static_cast<int>(info.bars->size());
        for (int k = 0; k < count; ++k) {
            const int pos = runOf(k);
            const int b = reversed ? nb - 1 - pos : pos;
            const DeblurResultBar* bar = b >= 0 && b < nb ? barData + b : nullptr;
            barOut[k] = bar != nullptr ? static_cast<int>((bar->rightEdge - bar->leftEdge) * 10.0f) : 0;
        }
    }

    // A search over the runs alone, none of them deblurred, depends on
    // nothing but the state kept with it; the UPC-E search also raises the
    // decoder's score factor, so it always runs.
    const bool reusable = decoder->mGuardMatches.rowsRepeat && !withBars && !f->deblurred &&
                          !info.useCustomPatterns && format != BF_UPC_E;
    // The state is made only for a search that may be kept: most are not.
    const GuardMatchesMemo::Search* searched = nullptr;
    GuardMatchesMemo::Search* keeping = nullptr;
    if (reusable) {
        GuardMatchesMemo::State state;
        state.fragment = this;
        state.decoderFormat = format;
        state.fromVectorData = decoder->mFromVectorData;
        state.areaModule = decoder->mCodeArea != nullptr ? decoder->mCodeArea->moduleSize : -1.0f;
        state.format = *f;
        searched = decoder->mGuardMatches.Find(isStart, state, widthOut, count);
        if (searched == nullptr)
            keeping = &decoder->mGuardMatches.Begin(isStart, state, widthOut, count);
    }
    // The matches are read where they are kept, not copied.
    const std::vector<OnedPattern>* matches = &found;
    bool hit = false;
    OwnModuleScoreMemo** const callerMemo = info.guardScoreMemo;
    info.guardScoreMemo = &lists.scoreMemo;
    if (searched != nullptr) {
        matches = &searched->found;
        hit = searched->hit;
        *f = searched->formatAfter;
    } else if (info.guardQuietFloor > 0.0f && !reusable && !withBars && !f->deblurred && !f->exactOnce &&
               (format & kTwoWidthFormats) == 0) {
        // Only the guards that can pass the quiet test are scored; their
        // order among themselves stays, and the first that passes the
        // row's tests is the same. Where none is found, every place is.
        // The searches step two elements at a time from their end of the
        // widths: only every other place is asked for, the rest stay open.
        std::vector<char>& places = lists.places;
        ScreenGuardPlaces(runData, static_cast<int>(runs->size()), j, everyRunKept ? nullptr : distance.data(), count,
                          isStart, info.guardQuietFloor, places);
        const PatternFormatInfo entry = *f;
        info.guardPlaces = &places;
        hit = FindGuardMatches(*this, info, widthOut, count, nullptr, isStart, found);
        info.guardPlaces = nullptr;
        if (!hit) {
            *f = entry;
            found.clear();
            hit = FindGuardMatches(*this, info, widthOut, count, nullptr, isStart, found);
        }
    } else {
        hit = FindGuardMatches(*this, info, widthOut, count, withBars ? barWidths.data() : nullptr, isStart, found);
        if (keeping != nullptr) {
            GuardMatchesMemo::Finish(*keeping, found, hit, *f);
            matches = &keeping->found;
        }
    }
    info.guardScoreMemo = callerMemo;
    if (!hit)
        return false;

    const bool gap = (format & kGapFormats) != 0;
    // Copied in one go, then turned into runs in place; those past the
    // widths close up behind the rest. Matches of this search alone, into
    // an empty list, are taken over whole instead: found is cleared before
    // it is read again.
    const size_t before = mapped.size();
    if (before == 0 && matches == &found)
        mapped.swap(found);
    else
        mapped.insert(mapped.end(), matches->begin(), matches->end());
    OnedPattern* const end = mapped.data() + mapped.size();
    OnedPattern* out = mapped.data() + before;
    for (OnedPattern* match = out; match != end; ++match) {
        const int startIdx = match->startIdx;
        const int lastElement = isStart && gap ? match->endIdx + 1 : match->endIdx;
        if (startIdx < 0 || lastElement >= count)
            continue;
        if (out != match)
            *out = *match;
        out->startIdx = runOf(startIdx);
        out->endIdx = runOf(lastElement);
        ++out;
    }
    mapped.resize(static_cast<size_t>(out - mapped.data()));
    return mapped.size() > before;
}

bool KJQIFragmentDecoder::ResolveGuardPattern(const DecodeFragmentInfo& info, OnedPattern& pattern, bool isStart,
                                              const int* sizes)
{
    if (info.useCustomPatterns) {
        const VTArrayRef<int>& custom = isStart ? info.customStart : info.customStop;
        if (custom.size() <= 0 || custom.size() > OnedPattern::kMaxElements)
            return false;
        pattern.refPattern = &custom[0];
        pattern.elementCount = custom.size();
        return true;
    }
    const int rowCount = isStart ? kStartPatternCount : kEndPatternCount;
    if (pattern.refPattern == nullptr || sizes == nullptr || pattern.charIdx < 0 || pattern.charIdx >= rowCount)
        return false;
    pattern.refPattern += pattern.charIdx * kGuardPatternWidth;
    pattern.elementCount = sizes[pattern.charIdx];
    return true;
}

bool KJQIFragmentDecoder::FindStartOrEndInner(DecodeFragmentInfo& info, int* widths, int* barWidths, int count,
                                              OnedPattern& pattern, std::vector<OnedPattern>& found, int direction,
                                              bool isStart, int* sizes, int*)
{
    if (!ResolveGuardPattern(info, pattern, isStart, sizes))
        return false;
    const int origin = direction > 0 ? 0 : count - 1;
    const int step = 2 * (direction > 0 ? 1 : -1);
    if (info.formatInfo != nullptr && info.formatInfo->deblurred)
        return DeblurPatternMatch(info, widths, barWidths, count, origin, &pattern, found, step, true);
    return StartEndPatternMatch(info, widths, count, origin, &pattern, found, step);
}

}  // namespace kjq
}  // namespace veltrosan
