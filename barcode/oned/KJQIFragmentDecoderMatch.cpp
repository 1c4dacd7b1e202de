// The table match: a character's widths against the rows of its table,
// and the candidates it keeps.
#include <algorithm>
#include <numeric>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/EdgeRowScores.h"
#include "oned/FragmentFormatOf.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/OnedStartStopPatterns.h"
#include "oned/PatternFormatInfo.h"
#include "oned/PatternTable.h"
#include "oned/RegeneratedCandidates.h"
#include "oned/RunJudgements.h"
#include "oned/SharedGuardRows.h"
#include "oned/ShortStableSort.h"
#include "oned/SlideMatches.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

// Scores a character's measured widths against the rows of a pattern table and leaves at most
// three matches, best first, in a unit. PatternTableMatch works through lists that the matches of
// one thread share, unless the info brings its own: it lets TableMatchInner pick rows, scans the
// whole table when that is asked for, then sorts and copies. MatchRowsInPlace fills the unit
// without any list. TableRowsByModules holds a table as bit masks, from which the scan and
// SlideTableRowsAtOwnModule drop rows before scoring them.
FragmentMatchLists& ThreadFragmentMatchLists()
{
    return PerThread<FragmentMatchLists>();
}

void KJQIFragmentDecoder::SortPatternsByScore(std::vector<OnedPattern>& patterns, size_t from)
{
    // A closure, not the function's address: the sort then compares inline.
    ShortStableSort(patterns, from, [](const OnedPattern& a, const OnedPattern& b) { return ComparePatternsScore(a, b); });
}

// Strictly greater, so equal scores count as equal and a stable sort leaves them in the order the
// rows were added.
bool KJQIFragmentDecoder::ComparePatternsScore(const OnedPattern& a, const OnedPattern& b)
{
    return a.score > b.score;
}

bool KJQIFragmentDecoder::CompareCounters(const std::pair<int, int>& a, const std::pair<int, int>& b)
{
    return a.first > b.first;
}

const int* KJQIFragmentDecoder::getMIDDLE_PATTERN()
{
    return MIDDLE_PATTERN;
}

// Turns the table around, with a bit for each row: rowsOf[e][c] holds the rows with c modules at
// element e. Row 2 with widths 3 2 1 1 sets bit 2 of rowsOf[0][3], rowsOf[1][2], rowsOf[2][1] and
// rowsOf[3][1]. A table that does not qualify may leave the masks half filled, so readers must
// test refSum first.
TableRowsByModules::TableRowsByModules(const PatternTable& rows) : table(rows)
{
    const int k = rows.elementCount;
    // A row is one bit of an unsigned, which caps the table at 32 rows.
    bool fits = rows.patterns != nullptr && k > 0 && k <= OnedPattern::kMaxElements && rows.patternCount > 0 &&
                rows.patternCount <= 32;
    const int sum = fits ? std::accumulate(rows.patterns, rows.patterns + k, 0) : 0;
    for (int r = 0; fits && r < rows.patternCount; ++r) {
        const int* reference = rows.patterns + r * k;
        // One module size can serve all rows only if they add up to the same number of modules.
        fits = std::accumulate(reference, reference + k, 0) == sum;
        for (int e = 0; fits && e < k; ++e) {
            const int c = reference[e];
            // Checked before use, as c indexes rowsOf and elementsOf and is a shift count below.
            fits = c >= 0 && c < kCounts;
            if (fits) {
                rowsOf[e][c] |= 1u << r;
                elementsOf[c] |= 1u << e;
                counts |= 1u << c;
            }
        }
    }
    refSum = fits && sum > 0 ? sum : 0;
}

namespace {

// The rows of rows' table (a bit each) that no element of widths w judged at
// module m rejects, as ScoreAtModule judges them: rows outside score 0 there.
unsigned RowsNotRejected(const TableRowsByModules& rows, const PatternFormatInfo& f, const int* w, int m)
{
    const int k = rows.table.elementCount;
    unsigned rejected = 0;
    // An entry is set only once its bit in oddElements is, hence the choice between assigning and
    // adding below.
    unsigned oddOf[OnedPattern::kMaxElements];
    unsigned oddElements = 0;
    for (unsigned counts = rows.counts; counts != 0; counts &= counts - 1) {
        const int c = __builtin_ctz(counts);
        unsigned rejects = 0, outliers = 0;
        KJQIFragmentDecoder::JudgeElements(f, w, k, c, m, rejects, outliers);
        // Elements where no row has c modules are masked out, since their verdict at c concerns no
        // row.
        for (unsigned e = rejects & rows.elementsOf[c]; e != 0; e &= e - 1)
            rejected |= rows.rowsOf[__builtin_ctz(e)][c];
        for (unsigned e = outliers & rows.elementsOf[c]; e != 0; e &= e - 1) {
            const int at = __builtin_ctz(e);
            oddOf[at] = (oddElements >> at & 1u) != 0 ? oddOf[at] | rows.rowsOf[at][c] : rows.rowsOf[at][c];
            oddElements |= 1u << at;
        }
    }
    // A second outlier rejects a row as one element beyond the pixel does.
    unsigned odd = 0;
    // odd gathers the rows with an outlier at an earlier element. With oddOf[0] 0110 and oddOf[2]
    // 0100 in binary, the second pass rejects row 2, which has two, while row 1 with its single
    // outlier stays.
    for (unsigned e = oddElements; e != 0; e &= e - 1) {
        const unsigned here = oddOf[__builtin_ctz(e)];
        rejected |= odd & here;
        odd |= here;
    }
    // Bits beyond the table's last row come out set too, so a caller must mask them or not look at
    // them.
    return ~rejected;
}

}  // namespace

// Appends to found, row by row, and tells whether found grew, not whether it holds anything. When
// the shared module cannot be used, each row goes through PatternMatch instead; nothing is
// appended before that choice is settled, so no match is added twice.
bool SlideTableRowsAtOwnModule(KJQIFragmentDecoder& decoder, DecodeFragmentInfo& info, int* widths, int count,
                               int origin, int step, const TableRowsByModules& rows, std::vector<OnedPattern>& found)
{
    const size_t base = found.size();
    const PatternTable& table = rows.table;
    const int k = table.elementCount;
    const int rowCount = table.patternCount;
    const int refSum = rows.refSum;
    const PatternFormatInfo* f = info.formatInfo;
    // The cases where SlideReference scores each row at the position's own module.
    constexpr int kPositions = 64;
    bool shared = refSum > 0 && f != nullptr && widths != nullptr && step != 0 && FormatOf(info) != BF_CODE_128 &&
                  f->fixedWidthMode != 1 && !f->deblurred && !f->exactOnce;
    // Shifting a 32-bit one by 32 is undefined, so a full table gets its mask directly; 10 rows
    // give 0x3FF.
    const unsigned allRows = !shared ? 0u : rowCount == 32 ? ~0u : (1u << rowCount) - 1u;
    // Each position's module is measured once for all rows, and each element
    // judged there once for each count of modules the rows give it: a row is
    // scored only where no element rejects it, as the variance would.
    int places[kPositions];
    unsigned passing[kPositions];
    int positions = 0;
    unsigned scored = 0;
    // Going backwards, the first window ends at origin: with origin 10 and four elements it starts
    // at 7.
    const int start = step < 0 ? origin - (k - 1) : origin;
    for (int p = start; shared && p >= 0 && p <= count - k; p += step) {
        // Longer slides than the judge's searches are left to the rows' own.
        shared = positions < kPositions;
        if (!shared)
            break;
        const int* w = widths + p;
        const int m = KJQIFragmentDecoder::SharedModule(f, w, k, refSum);
        // Without a module the position is kept with an empty mask, so no row is scored there.
        const unsigned pass = m > 0 ? allRows & RowsNotRejected(rows, *f, w, m) : 0u;
        places[positions] = p;
        passing[positions++] = pass;
        scored |= pass;
    }
    if (!shared) {
        for (int r = 0; r < rowCount; ++r) {
            OnedPattern row = TableRowPattern(table, r);
            decoder.PatternMatch(info, widths, count, origin, &row, found, step);
        }
        return found.size() > base;
    }
    for (unsigned left = scored; left != 0; left &= left - 1) {
        const int r = __builtin_ctz(left);
        const int* reference = table.patterns + r * k;
        const OnedPattern row = TableRowPattern(table, r);
        SlideMatches matches(found, row, k);
        for (int i = 0; i < positions; ++i) {
            if ((passing[i] >> r & 1u) == 0)
                continue;
            // Passing the mask only means not being rejected; the score may still be 0.
            const int s = KJQIFragmentDecoder::ScoreAtOwnModule(info, widths + places[i], k, reference, refSum);
            if (s <= 0)
                continue;
            const int matchScore = std::min(s, 100);
            matches.Add(places[i], matchScore, matchScore);
        }
        matches.Finish();
    }
    return found.size() > base;
}

// keyRowsNone skips the pre-selection and scans the table straight away. On false the unit is
// untouched; on true the slots after the last one written keep what they held.
bool KJQIFragmentDecoder::PatternTableMatch(DecodeFragmentInfo& info, int* barWidths, int* widths, int count,
                                            OnedUnit& unit, int* order, int key, bool keyRowsNone,
                                            const TableRowsByModules* byModules)
{
    const PatternTable* table = info.table;
    if (table == nullptr || table->patterns == nullptr || table->patternCount <= 0)
        return false;
    FragmentMatchLists& lists = info.matchLists != nullptr ? *info.matchLists : ThreadFragmentMatchLists();
    std::vector<OnedPattern>& candidates = lists.candidates;
    std::vector<OnedPattern>& scratch = lists.scratch;
    candidates.clear();
    scratch.clear();
    bool fullSearch = keyRowsNone;
    // A false here ends the match at once, while a true may still ask through fullSearch for the
    // scan below, which adds to candidates without clearing them.
    if (!keyRowsNone &&
        !TableMatchInner(info, candidates, scratch, lists.pattern, widths, barWidths, count, order, key, &fullSearch))
        return false;
    if (fullSearch) {
        const int k = table->elementCount;
        // Rows scored in place at their own module, as patternMatchVariance
        // scores them, share the widths' sum.
        const PatternFormatInfo* f = info.formatInfo;
        const bool ownModule = f != nullptr && f->fixedWidthMode != 1 && !f->exactOnce && FormatOf(info) != BF_CODE_128 &&
                               ScoresInPlace(info, widths, count, table->patterns, k);
        const int widthSum = ownModule ? std::accumulate(widths, widths + k, 0) : 0;
        // Rows of the one module sum all score at one module: those an
        // element rejects there are judged out at once.
        unsigned scan = ~0u;
        // The masks speak only for the table they were built from, so pointer, row count and
        // element count must all agree.
        if (ownModule && byModules != nullptr && byModules->refSum > 0 &&
            byModules->table.patterns == table->patterns && byModules->table.patternCount == table->patternCount &&
            byModules->table.elementCount == k) {
            const int m = SharedModule(f, widths, k, byModules->refSum);
            // Without a module scan stays at all ones and no row is skipped.
            if (m > 0)
                scan = RowsNotRejected(*byModules, *f, widths, m);
        }
        // Code 128 rows scored in place by edges, all at the one module.
        const bool byEdges = f != nullptr && FormatOf(info) == BF_CODE_128 &&
                             ScoresInPlace(info, widths, count, table->patterns, k);
        if (byEdges) {
            const EdgeRowScores scores(*f, *table, widths, k);
            for (int i = 0; i < table->patternCount; ++i) {
                const int s = scores.MayScore(i) ? scores.Score(i) : 0;
                if (s > 0)
                    FillRowMatch(candidates.emplace_back(), table->patterns + i * k, k, i, s);
            }
        }
        // Deblurred rows at their one position score by their runs alone (but
        // Code 128's, which add their edges, and MSI's): rows the runs'
        // judgement rejects score 0 and are skipped.
        const bool runsOnly = !byEdges && f != nullptr && f->deblurred && !f->exactOnce &&
                              f->fixedWidthMode != 1 && f->format != BF_MSI_CODE && FormatOf(info) != BF_CODE_128 &&
                              count >= k && count - k < 2 && k <= OnedPattern::kMaxElements;
        RunJudgements runs;
        if (runsOnly)
            runs.Judge(*f, widths, k, kDeblurredModule);
        for (int i = 0; i < table->patternCount && !byEdges; ++i) {
            // Masks exist for at most 32 rows; a longer table has scan at all ones, and the
            // wrapped index keeps the shift in range.
            if ((scan >> (i & 31) & 1u) == 0)
                continue;
            const int* row = table->patterns + i * k;
            if (runsOnly && runs.Rejects(row, k))
                continue;
            if (!ownModule) {
                AppendTableRowMatch(info, widths, barWidths, count, row, k, i, scratch, candidates);
                continue;
            }
            const int rowSum = std::accumulate(row, row + k, 0);
            const int s = rowSum > 0 ? ScoreAtOwnModuleOfSum(info, widths, k, row, rowSum, widthSum) : 0;
            if (s > 0)
                FillRowMatch(candidates.emplace_back(), row, k, i, s);
        }
    }
    if (candidates.empty())
        return false;
    if (candidates.size() > 1)
        SortPatternsByScore(candidates);
    const bool trimAfterFullScan = fullSearch && FormatOf(info) == BF_CODE_128;
    const int best = candidates.front().score;
    for (size_t s = 0; s < 3 && s < candidates.size(); ++s) {
        // With a best score of 90 a candidate at 85 stays and one at 84 ends the copying, as the
        // list is sorted.
        if (trimAfterFullScan && candidates[s].score < best - 5)
            break;
        unit.candidates[s] = candidates[s];
    }
    unit.status = OUS_CHARACTER;
    unit.score = best;
    return true;
}

// False means either that this way does not apply or that no row scored, and the unit is untouched
// in both cases. The numbers in rows index the table unchecked, so they have to be rows of it.
bool KJQIFragmentDecoder::MatchRowsInPlace(DecodeFragmentInfo& info, int* widths, int count, const int* rows, int n,
                                           OnedUnit& unit)
{
    constexpr int kSlots = 3;
    const PatternTable* table = info.table;
    if (table == nullptr || table->patterns == nullptr || table->patternCount <= 0 || n <= 0 || n > kSlots)
        return false;
    const int k = table->elementCount;
    if (!ScoresInPlace(info, widths, count, table->patterns, k))
        return false;
    // Each match goes after the ones scoring as well, as the stable sort
    // of the table match places it.
    int matched = 0;
    for (int r = 0; r < n; ++r) {
        const int* row = table->patterns + rows[r] * k;
        const int s = ScoreInPlace(info, widths, row, k);
        if (s <= 0)
            continue;
        // Scores 70, 90, 70 end as 90, 70, 70 with the later 70 last, since a stored match moves
        // down only for a higher score. The limit on n keeps the slot inside the unit.
        int slot = matched++;
        for (; slot > 0 && unit.candidates[slot - 1].score < s; --slot)
            unit.candidates[slot] = unit.candidates[slot - 1];
        // FillRowMatch does not set every field, and the slot may hold an older match.
        unit.candidates[slot] = OnedPattern();
        FillRowMatch(unit.candidates[slot], row, k, rows[r], s);
    }
    if (matched == 0)
        return false;
    unit.status = OUS_CHARACTER;
    unit.score = unit.candidates[0].score;
    return true;
}

// A slide in steps of two has one position while fewer than two widths are left over: four
// elements fit once in 5 widths, twice in 6. Missing format info counts as not deblurred.
bool KJQIFragmentDecoder::ScoresInPlace(const DecodeFragmentInfo& info, const int* widths, int count,
                                        const int* reference, int elements)
{
    return !(info.formatInfo != nullptr && info.formatInfo->deblurred) && reference != nullptr && widths != nullptr &&
           elements > 0 && elements <= OnedPattern::kMaxElements && count >= elements && count - elements < 2;
}

int KJQIFragmentDecoder::ScoreInPlace(DecodeFragmentInfo& info, int* widths, const int* reference, int elements)
{
    return FormatOf(info) == BF_CODE_128 ? patternMatchVarianceByEdges(info, widths, elements, reference)
                                         : patternMatchVariance(info, widths, elements, reference);
}

// Leaves the fields it does not name alone, so match should be freshly constructed. refPattern
// points into the table, which therefore has to outlive the match; scores above 100 are stored as
// 100.
void KJQIFragmentDecoder::FillRowMatch(OnedPattern& match, const int* reference, int elements, int row, int score)
{
    // A digit's four elements in straight line: the loop's set-up for any
    // count costs more than the copies.
    if (elements == 4) {
        for (int e = 0; e < 4; ++e)
            match.widths[e] = static_cast<std::int8_t>(reference[e]);
    } else {
        // Bounded in the loop itself: after a bound taken before it, the
        // link-time optimiser lost the limit and warned of a write past the
        // widths.
        for (int e = 0; e < elements && e < OnedPattern::kMaxElements; ++e)
            match.widths[e] = static_cast<std::int8_t>(reference[e]);
    }
    match.elementCount = elements;
    match.refPattern = reference;
    match.charIdx = row;
    match.endIdx = elements - 1;
    match.score = match.matchScore = std::min(score, 100);
}

// Writes match only on success. scratch is working space and loses its contents when the row has
// to be slid.
bool KJQIFragmentDecoder::MatchTableRow(DecodeFragmentInfo& info, int* widths, int* barWidths, int count,
                                        const int* reference, int elements, int row,
                                        std::vector<OnedPattern>& scratch, OnedPattern& match)
{
    // A character's widths leave the row one position: scored in place, as
    // the slide would, without the scratch list and its copies.
    if (ScoresInPlace(info, widths, count, reference, elements)) {
        const int s = ScoreInPlace(info, widths, reference, elements);
        if (s <= 0)
            return false;
        match = OnedPattern();
        FillRowMatch(match, reference, elements, row, s);
        return true;
    }
    OnedPattern pattern;
    pattern.refPattern = reference;
    pattern.elementCount = elements;
    pattern.charIdx = row;
    // Entries left over would make front() below the match of another row.
    scratch.clear();
    const bool deblurred = info.formatInfo != nullptr && info.formatInfo->deblurred;
    const bool hit = deblurred ? DeblurPatternMatch(info, widths, barWidths, count, 0, &pattern, scratch, 2, false)
                               : PatternMatch(info, widths, count, 0, &pattern, scratch, 2);
    if (!hit)
        return false;
    match = scratch.front();
    match.charIdx = row;
    return true;
}

// Builds a one-position match inside the list itself, sparing a copy. scratch and to must be
// different lists, as MatchTableRow clears scratch.
bool KJQIFragmentDecoder::AppendTableRowMatch(DecodeFragmentInfo& info, int* widths, int* barWidths, int count,
                                              const int* reference, int elements, int row,
                                              std::vector<OnedPattern>& scratch, std::vector<OnedPattern>& to)
{
    if (ScoresInPlace(info, widths, count, reference, elements)) {
        const int s = ScoreInPlace(info, widths, reference, elements);
        if (s <= 0)
            return false;
        FillRowMatch(to.emplace_back(), reference, elements, row, s);
        return true;
    }
    OnedPattern match;
    if (!MatchTableRow(info, widths, barWidths, count, reference, elements, row, scratch, match))
        return false;
    to.push_back(match);
    return true;
}

bool KJQIFragmentDecoder::AppendFittingRowMatch(const DecodeFragmentInfo& info, const int* widths, const int* reference,
                                                int elements, int row, int m, std::vector<OnedPattern>& to)
{
    const int s = ScoreFittingWidths(info, widths, elements, reference, m);
    if (s <= 0)
        return false;
    FillRowMatch(to.emplace_back(), reference, elements, row, s);
    return true;
}

// Needs at least one entry, best first, as sorted[0] is read before count is looked at. The half
// is rounded down and must be exceeded: a best of 81 keeps 41 and drops 40.
void KJQIFragmentDecoder::KeepCandidatesAboveHalf(const OnedPattern* sorted, size_t count, OnedUnit& unit)
{
    const int best = sorted[0].score;
    for (size_t s = 0; s < 3 && s < count && sorted[s].score > (best >> 1); ++s)
        unit.candidates[s] = sorted[s];
    unit.status = OUS_CHARACTER;
    unit.score = best;
}

// Takes a tenth of the previous unit's shortfall from 100 off the score: 80 after a unit of 75
// gives 77.5, cut to 77. The flags are applied in order, so parity wins over both ITF digits.
void KJQIFragmentDecoder::SetOneUnitAndCandidatePatternsInfo(OnedUnit& unit, int previousScore, bool itfFirst,
                                                             bool itfSecond, bool parity)
{
    unit.score = static_cast<int>(unit.score - (100 - previousScore) * 0.1);
    if (itfFirst)
        unit.status = OUS_ITF_BAR_DIGIT;
    if (itfSecond)
        unit.status = OUS_ITF_SPACE_DIGIT;
    if (parity)
        unit.status = OUS_FURTHER_CHARACTER;
    // Tested last so that it overrides the statuses set above. The cut goes towards zero, so 2
    // after 75 gives 0 and keeps its status.
    if (unit.score < 0)
        unit.status = OUS_UNDECODED;
}

}  // namespace kjq
}  // namespace veltrosan
