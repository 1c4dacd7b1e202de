/*
 * Turns the segments' module counts into the result list, in row order. Segments with one possible
 * count are written directly, and a stretch with open counts becomes a placeholder pointing to a
 * candidate unit. Once all units are listed, each is filled by trying combinations of the two
 * counts per segment, scoring how well they fit the measured widths or the character patterns, and
 * sorting them. Units left with one alternative are then written back as plain counts. Scoring
 * moves edges and counts in the shared segments, so the order of laying out, scoring and restoring
 * matters.
 */
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "falvex/AmbiguousIndexValuesInfo.h"
#include "falvex/VTDataPriorIterater.h"
#include "oned/DeblurCharLayout.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/OneD_Debluring.h"
#include "oned/ShortStableSort.h"

// The result handed back: certain counts where a segment is unique, and for
// each run of ambiguous segments up to eight scored alternatives.
namespace veltrosan {
namespace kjq {

namespace {

// Limits both the alternatives stored per unit and the combinations visited, so the order in which
// combinations come up decides which ones are tried.
constexpr int kMaxGroups = 8;

// Further alternatives are dropped silently once the unit is full. Only the first groupCount
// entries of groups are valid.
void AddGroup(DeblurResultCandidateUnit& unit, std::vector<int> counts, int score)
{
    if (unit.groupCount >= kMaxGroups)
        return;
    DeblurResultGroup& g = unit.groups[unit.groupCount++];
    g.barSizes = std::move(counts);
    g.score = score;
}

// Per-character units: start, characters and stop of Code 128, Code 93 and
// UPC-E read in a known direction, the guards and digits of EAN-13/UPC-A.
// Other rows are cut into runs of ambiguous segments.
bool UsesCharacterUnits(std::uint64_t format, int direction, int real)
{
    // True for any segment count; a row without 59 segments then gets no units and so an empty
    // result.
    if (format == kDeblurEan13)
        return true;
    // The 33 segments are a three-element guard, six digits of four elements and a six-element
    // guard.
    if (format == kDeblurUpcE)
        return direction != 0 && real == 33;
    // 13 is the six-element start plus the seven-element stop, and each character adds six: 25
    // segments hold two characters.
    return (format == kDeblurCode128 || format == kDeblurCode93) && direction != 0 && real >= 13 &&
           (real - 13) % 6 == 0;
}

// Segment ranges of the units; empty for an EAN-13 row without 59 segments.
std::vector<std::pair<int, int>> CharacterUnits(std::uint64_t format, int direction, int real)
{
    std::vector<std::pair<int, int>> units;
    // Includes the sentinel, so count - 2 is the index of the last real segment.
    const int count = real + 1;
    if (format == kDeblurEan13) {
        if (real != 59)
            return units;
        units.emplace_back(0, 2);
        // The left digits cover segments 3 to 26, the centre guard 27 to 31 and the right digits
        // 32 to 55, which leaves 56 to 58 for the last guard.
        for (int u = 1; u <= 6; ++u)
            units.emplace_back(4 * u - 1, 4 * u + 2);
        units.emplace_back(27, 31);
        for (int u = 8; u <= 13; ++u)
            units.emplace_back(4 * u, 4 * u + 3);
        units.emplace_back(count - 4, count - 2);
        return units;
    }
    if (format == kDeblurUpcE) {
        // The six-element guard ends a forward row and opens a mirrored one.
        const int f = direction < 1 ? 6 : 3;
        units.emplace_back(0, f - 1);
        for (int u = 0; u < 6; ++u)
            units.emplace_back(f + 4 * u, f + 4 * u + 3);
        units.emplace_back(f + 24, count - 2);
        return units;
    }
    // A mirrored row begins with the seven-element stop, a forward one with the six-element start.
    // With 25 forward segments the units are 0-5, 6-11, 12-17 and 18-24.
    const int f = direction < 1 ? 7 : 6;
    const int total = real / 6;
    units.emplace_back(0, f - 1);
    for (int u = 1; u + 1 < total; ++u)
        units.emplace_back(f + 6 * (u - 1), f + 6 * (u - 1) + 5);
    units.emplace_back(direction > 0 ? count - 8 : count - 7, count - 2);
    return units;
}

// The priority of segment s in run a..b: the ends come first.
int RunPriority(int a, int b, int s)
{
    // Five segments give a step of 10 and the priorities 100, 90, 80, 90, 100. The lower bound of
    // 1 keeps a slope in runs of more than 50 segments.
    const int step = std::max(50 / (b - a + 1), 1);
    return 100 - step * std::min(s - a, b - s);
}

}  // namespace

// Ten times the distance in pixels between the assumed count and the measured width, cut to an
// integer: two modules of 3.0 against a width of 6.75 score 7. Smaller means a closer fit.
int OneD_Debluring::CalcSingleCandiUnitScore(int i, int count) const
{
    const Bar& b = segments[static_cast<size_t>(i)];
    return static_cast<int>(10.0 * std::fabs(count * b.moduleSize - (b.rightEdge - b.leftEdge)));
}

// Checks a set of counts by giving the outer segments their nominal widths and seeing how well the
// remainder suits the middle one. Only the middle is scored, as it collects the error of all the
// others. The edges in segments are overwritten, so a caller that needs them must save them first.
int OneD_Debluring::CalcCurrentCandiResultScore(int a, int b, bool wideNarrow, bool recount)
{
    const int last = static_cast<int>(segments.size()) - 2;
    const int m = a + (b - a) / 2;
    auto at = [&](int i) -> Bar& { return segments[static_cast<size_t>(i)]; };
    // Lay the run out from both ends; the middle takes what is left.
    for (int s = a; s < m; ++s) {
        const double anchor = std::trunc(s == 0 ? at(s).leftEdge : at(s - 1).rightEdge);
        at(s).rightEdge = anchor + at(s).computedBarSize * at(s).moduleSize;
    }
    for (int s = b; s > m; --s) {
        const double anchor = std::trunc(s == last ? at(s).rightEdge : at(s + 1).leftEdge);
        at(s).leftEdge = anchor - at(s).computedBarSize * at(s).moduleSize;
    }
    Bar& middle = at(m);
    middle.leftEdge = std::trunc(m == 0 ? middle.leftEdge : at(m - 1).rightEdge);
    middle.rightEdge = std::trunc(m == last ? middle.rightEdge : at(m + 1).leftEdge);
    // With recount the middle's count is derived again from the space left over; without it the
    // count under trial stays and is only scored.
    if (recount)
        CalcSegmentBarSize(middle, static_cast<float>(middle.rightEdge - middle.leftEdge),
                           static_cast<float>(middle.moduleSize), wideNarrow, m % 2 == 0);
    return CalcSingleCandiUnitScore(m, middle.computedBarSize);
}

// Scores the whole run at once instead of only its middle. The other segments must already hold
// their trial counts; the middle is tried with both of its candidates and gets its own count back
// at the end.
void OneD_Debluring::CalcCurrentCandiResultByPatternVariance(DeblurResultCandidateUnit& unit, int a, int b, int m,
                                                             std::vector<int>& widths, std::vector<int>& counts)
{
    Bar& middle = segments[static_cast<size_t>(m)];
    const int saved = middle.computedBarSize;
    for (int candidate : {middle.barSize, middle.altBarSize}) {
        if (candidate <= 0)
            continue;
        middle.computedBarSize = candidate;
        widths.clear();
        counts.clear();
        for (int s = a; s <= b; ++s) {
            const Bar& x = segments[static_cast<size_t>(s)];
            // Widths and the module size are both scaled by 100, which keeps two decimals in the
            // integer comparison.
            widths.push_back(static_cast<int>(100.0 * (x.rightEdge - x.leftEdge)));
            counts.push_back(x.computedBarSize);
        }
        const int v = KJQIFragmentDecoder::CalculateMatchScore(static_cast<int>(100.0 * middle.moduleSize),
                                                               widths.data(), b - a + 1, counts.data(), 0);
        // Only matches above 29 are kept. Subtracting from 100 turns a high match into a low
        // score, in line with the distance scores: 80 becomes 20.
        if (v > 29 && unit.groupCount < kMaxGroups)
            AddGroup(unit, counts, 100 - v);
    }
    middle.computedBarSize = saved;
}

// Fills one unit with alternatives. A single segment offers its two counts, character units go to
// CalCharacterUnitResult, and other runs are searched here by varying every segment except the
// middle.
void OneD_Debluring::CalCandiUnitResult(DeblurResultCandidateUnit& unit, bool wideNarrow)
{
    const int a = unit.firstSegment;
    const int b = unit.lastSegment;
    auto at = [&](int i) -> Bar& { return segments[static_cast<size_t>(i)]; };
    if (a == b) {
        AddGroup(unit, {at(a).barSize}, CalcSingleCandiUnitScore(a, at(a).barSize));
        AddGroup(unit, {at(a).altBarSize}, CalcSingleCandiUnitScore(a, at(a).altBarSize));
        return;
    }
    const int real = RealSegmentCount();
    if (UsesCharacterUnits(targetFormat, direction, real)) {
        CalCharacterUnitResult(unit, wideNarrow);
        return;
    }
    const int m = a + (b - a) / 2;
    const size_t elements = static_cast<size_t>(b - a + 1);
    std::vector<int> first;
    first.reserve(elements);
    int worst = 0;
    for (int s = a; s <= b; ++s) {
        first.push_back(at(s).barSize);
        // The plain reading of all first candidates is charged with its worst segment, so one bad
        // fit is not hidden by good neighbours.
        worst = std::max(worst, CalcSingleCandiUnitScore(s, at(s).barSize));
    }
    std::vector<AmbiguousIndexValuesInfo> infos;
    std::vector<int> segmentOf;
    infos.reserve(elements);
    segmentOf.reserve(elements);
    for (int s = a; s <= b; ++s) {
        // The middle is not varied, because its count follows from what the others leave over.
        if (s == m)
            continue;
        // A segment without a second candidate has nothing to offer.
        std::vector<int> values = at(s).altBarSize > 0 ? std::vector<int>{0, 1} : std::vector<int>{0};
        // The last argument is the position in segmentOf, which is how a word of the iterator
        // finds its way back to a segment.
        infos.emplace_back(std::move(values), RunPriority(a, b, s), static_cast<int>(segmentOf.size()));
        segmentOf.push_back(s);
    }
    if (infos.empty())
        return;
    VTDataPriorIterater iterator(2, &infos);
    // Word 0 stands for barSize and word 1 for altBarSize. All counts are reset first, because the
    // previous round left its own counts behind.
    auto apply = [&] {
        for (int s = a; s <= b; ++s)
            at(s).computedBarSize = at(s).barSize;
        for (size_t k = 0; k < segmentOf.size() && k < iterator.curWords.size(); ++k)
            if (iterator.curWords[k] == 1)
                at(segmentOf[k]).computedBarSize = at(segmentOf[k]).altBarSize;
    };
    std::vector<int> counts;
    counts.reserve(elements);
    if (deblurType == 3) {
        std::vector<int> widths;
        for (int visited = 0; visited < kMaxGroups; ++visited) {
            apply();
            CalcCurrentCandiResultByPatternVariance(unit, a, b, m, widths, counts);
            if (!iterator.UpdateCurAmbiguousWordsArray())
                break;
        }
        return;
    }
    AddGroup(unit, first, worst);
    for (int visited = 0; visited < kMaxGroups; ++visited) {
        apply();
        const int score = CalcCurrentCandiResultScore(a, b, wideNarrow, true);
        counts.clear();
        for (int s = a; s <= b; ++s)
            counts.push_back(at(s).computedBarSize);
        const Bar& middle = at(m);
        // A recounted middle is accepted only if it equals one of the segment's own candidates.
        // The plain reading is already stored, so a repeat of it is skipped.
        const bool known = middle.computedBarSize == middle.barSize || middle.computedBarSize == middle.altBarSize;
        if (counts != first && known)
            AddGroup(unit, counts, score);
        if (!iterator.UpdateCurAmbiguousWordsArray())
            break;
    }
    // Works on the layout left by the last combination visited. If its middle lies about half a
    // module off its count, the neighbouring count is offered too: with size 4, count 2 and width
    // 10, the count 3 is added with a score of 20.
    Bar& middle = at(m);
    const double width = middle.rightEdge - middle.leftEdge;
    const double length = middle.computedBarSize * middle.moduleSize;
    const double off = std::fabs(width - length) / middle.moduleSize;
    if (off >= 0.4 && off <= 0.6 && unit.groupCount < kMaxGroups) {
        int moved = middle.computedBarSize;
        if (width <= length && moved > 1)
            --moved;
        else if (width > length && moved < 4)
            ++moved;
        counts[static_cast<size_t>(m - a)] = moved;
        if (counts != first)
            AddGroup(unit, counts, static_cast<int>(10.0 * std::fabs(moved * middle.moduleSize - width)));
    }
}

// Varies every segment of the unit, the middle included, and checks the counts against the
// format's character patterns. A pattern match scores 0; anything else starts at 100, so the two
// cannot overlap.
void OneD_Debluring::CalCharacterUnitResult(DeblurResultCandidateUnit& unit, bool wideNarrow)
{
    const int a = unit.firstSegment;
    const int b = unit.lastSegment;
    const int real = RealSegmentCount();
    const int elements = b - a + 1;
    auto at = [&](int i) -> Bar& { return segments[static_cast<size_t>(i)]; };
    const bool ean = targetFormat == kDeblurEan13;
    const bool digits = ean || targetFormat == kDeblurUpcE;
    // Guards, start and stop are not in the character table. They are recognised by their position
    // at the row's ends or, for the centre guard, by their five elements.
    const bool inner = b != real - 1 && (digits ? a > 2 && elements == 4 : a >= 6 && elements == 6);
    // A unit's own module sum: a 7-module EAN digit is not judged against 11.
    const int own = DeblurUnitModuleSum(targetFormat, elements);

    std::vector<AmbiguousIndexValuesInfo> infos;
    infos.reserve(static_cast<size_t>(elements));
    for (int s = a; s <= b; ++s) {
        std::vector<int> values = at(s).altBarSize > 0 ? std::vector<int>{0, 1} : std::vector<int>{0};
        infos.emplace_back(std::move(values), RunPriority(a, b, s), s - a);
    }
    // The trial layouts must not leave a collapsed segment in the result bars.
    const std::vector<Bar> saved(segments.begin() + a, segments.begin() + b + 1);
    VTDataPriorIterater iterator(2, &infos);
    std::vector<int> counts;
    std::vector<int> lookup;
    counts.reserve(static_cast<size_t>(elements));
    for (int visited = 0; visited < kMaxGroups && unit.groupCount < kMaxGroups; ++visited) {
        counts.clear();
        for (int s = a; s <= b; ++s) {
            const size_t k = static_cast<size_t>(s - a);
            Bar& x = at(s);
            x.computedBarSize = k < iterator.curWords.size() && iterator.curWords[k] == 1 ? x.altBarSize : x.barSize;
            counts.push_back(x.computedBarSize);
        }
        bool matched = false;
        if (inner) {
            lookup.assign(counts.begin(), counts.end());
            // The table holds patterns in forward order, so the counts of a mirrored row are
            // turned around in a copy; the stored alternative keeps the row's order.
            if (direction < 0)
                std::reverse(lookup.begin(), lookup.end());
            const int row = DeblurPatternRow(targetFormat, lookup.data());
            // Read in its own direction, the half of R codes holds only L codes.
            const bool refusedG = ean && row > 9 && ((direction > 0 && a >= 32) || (direction < 0 && b <= 26));
            matched = row >= 0 && !refusedG;
        }
        if (matched) {
            AddGroup(unit, counts, 0);
        } else {
            // Without a match, each stretch of ambiguous segments is scored separately. k counts
            // these stretches and sum adds their scores; segments with a unique count contribute
            // only to the module total.
            int k = 0;
            int sum = 0;
            bool valid = true;
            for (int s = a; s <= b && valid;) {
                if (IsBarResultUnique(at(s))) {
                    ++s;
                    continue;
                }
                int e = s;
                while (e + 1 <= b && !IsBarResultUnique(at(e + 1)))
                    ++e;
                if (e == s) {
                    sum += CalcSingleCandiUnitScore(s, at(s).computedBarSize);
                } else {
                    sum += CalcCurrentCandiResultScore(s, e, wideNarrow, false);
                    const Bar& middle = at(s + (e - s) / 2);
                    valid = middle.computedBarSize == middle.barSize || middle.computedBarSize == middle.altBarSize;
                }
                ++k;
                s = e + 1;
            }
            if (valid) {
                int total = 0;
                for (int c : counts)
                    total += c;
                // The wrong module total weighs far more than the fit of the widths. With own at
                // 7, a total of 9 and stretches averaging 5, the score is 200 + 5 + 100 = 305.
                // Units without an own sum are compared with 11 modules.
                const int e = own <= 0 ? std::abs(total - 11) : total == own ? 2 : std::abs(total - own);
                AddGroup(unit, counts, e * 100 + (k > 0 ? sum / k : 0) + 100);
            }
        }
        if (!iterator.UpdateCurAmbiguousWordsArray())
            break;
    }
    // Puts back the edges and the computedBarSize values, so later units see the measured row.
    std::copy(saved.begin(), saved.end(), segments.begin() + a);
}

// Replaces the contents of both lists. For character formats one ambiguous segment makes its whole
// unit ambiguous, because a character can only be judged complete; other rows group just the
// neighbouring ambiguous segments.
void OneD_Debluring::CalcDeblurResult(bool wideNarrow, std::vector<DeblurResultUnit>& resultUnits,
                                      std::vector<DeblurResultCandidateUnit>& candidateUnits)
{
    resultUnits.clear();
    candidateUnits.clear();
    const int n = RealSegmentCount();
    if (UsesCharacterUnits(targetFormat, direction, n)) {
        for (const auto& range : CharacterUnits(targetFormat, direction, n)) {
            bool ambiguous = false;
            for (int i = range.first; i <= range.second; ++i)
                ambiguous = ambiguous || !IsBarResultUnique(segments[static_cast<size_t>(i)]);
            if (ambiguous) {
                DeblurResultUnit placeholder;
                // The index is taken before the unit is appended, so it equals the position the
                // unit is about to get.
                placeholder.candidateIndex = static_cast<int>(candidateUnits.size());
                candidateUnits.emplace_back(range.first, range.second);
                resultUnits.push_back(placeholder);
                continue;
            }
            for (int i = range.first; i <= range.second; ++i) {
                DeblurResultUnit unit;
                unit.barSize = segments[static_cast<size_t>(i)].barSize;
                resultUnits.push_back(unit);
            }
        }
        FillCandidateUnits(wideNarrow, resultUnits, candidateUnits);
        return;
    }
    // -1 means that no run is open; otherwise this is the first segment of the current run.
    int runStart = -1;
    auto closeRun = [&](int end) {
        DeblurResultUnit placeholder;
        placeholder.candidateIndex = static_cast<int>(candidateUnits.size());
        candidateUnits.emplace_back(runStart, end);
        resultUnits.push_back(placeholder);
        runStart = -1;
    };
    for (int i = 0; i < n; ++i) {
        const Bar& b = segments[static_cast<size_t>(i)];
        if (IsBarResultUnique(b)) {
            if (runStart >= 0)
                closeRun(i - 1);
            DeblurResultUnit unit;
            unit.barSize = b.barSize;
            resultUnits.push_back(unit);
            continue;
        }
        if (runStart < 0)
            runStart = i;
        // A run that reaches the end of the row has no unique segment after it to close it.
        if (i == n - 1)
            closeRun(i);
    }
    FillCandidateUnits(wideNarrow, resultUnits, candidateUnits);
}

// Scores and sorts all candidate units, then replaces placeholders that have only one alternative.
// It needs the complete lists, since the placeholders refer to the units by index.
void OneD_Debluring::FillCandidateUnits(bool wideNarrow, std::vector<DeblurResultUnit>& resultUnits,
                                        std::vector<DeblurResultCandidateUnit>& candidateUnits)
{
    for (DeblurResultCandidateUnit& unit : candidateUnits) {
        CalCandiUnitResult(unit, wideNarrow);
        ShortStableSort(unit.groups, static_cast<size_t>(unit.groupCount), CompareDeblurCandiResult);
    }
    // A run with a single alternative is certain after all.
    const bool anySingle = std::any_of(candidateUnits.begin(), candidateUnits.end(),
                                       [](const DeblurResultCandidateUnit& unit) { return unit.groupCount == 1; });
    if (!anySingle)
        return;
    std::vector<DeblurResultUnit> expanded;
    expanded.reserve(std::max(resultUnits.size(), static_cast<size_t>(std::max(RealSegmentCount(), 0))));
    for (const DeblurResultUnit& u : resultUnits) {
        // Placeholders with several alternatives, or with none, are passed on unchanged.
        // candidateUnits is not shortened, so their indices stay valid.
        if (u.candidateIndex < 0 || candidateUnits[static_cast<size_t>(u.candidateIndex)].groupCount != 1) {
            expanded.push_back(u);
            continue;
        }
        // One placeholder grows into one result per segment: the counts 2, 1, 3 become three
        // entries at its place.
        for (int count : candidateUnits[static_cast<size_t>(u.candidateIndex)].groups[0].barSizes) {
            DeblurResultUnit unit;
            unit.barSize = count;
            expanded.push_back(unit);
        }
    }
    resultUnits = std::move(expanded);
}

}  // namespace kjq
}  // namespace veltrosan
