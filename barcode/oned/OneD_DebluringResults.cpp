#include <algorithm>
#include <cmath>
#include <vector>

#include "falvex/AmbiguousIndexValuesInfo.h"
#include "falvex/VTDataPriorIterater.h"
#include "oned/OneD_Debluring.h"

// The result handed back: certain counts where a segment is unique, and for
// each run of ambiguous segments up to eight scored alternatives.
namespace veltrosan {
namespace kjq {

namespace {

constexpr int kMaxGroups = 8;

void AddGroup(DeblurResultCandidateUnit& unit, std::vector<int> counts, int score)
{
    if (unit.groupCount >= kMaxGroups)
        return;
    DeblurResultGroup& g = unit.groups[unit.groupCount++];
    g.barSizes = std::move(counts);
    g.score = score;
}

}  // namespace

int OneD_Debluring::CalcSingleCandiUnitScore(int i, int count) const
{
    const Bar& b = segments[static_cast<size_t>(i)];
    return static_cast<int>(10.0 * std::fabs(count * b.moduleSize - (b.rightEdge - b.leftEdge)));
}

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
    if (recount)
        CalcSegmentBarSize(middle, static_cast<float>(middle.rightEdge - middle.leftEdge),
                           static_cast<float>(middle.moduleSize), wideNarrow, m % 2 == 0);
    return CalcSingleCandiUnitScore(m, middle.computedBarSize);
}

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
    const int m = a + (b - a) / 2;
    std::vector<int> first;
    int worst = 0;
    for (int s = a; s <= b; ++s) {
        first.push_back(at(s).barSize);
        worst = std::max(worst, CalcSingleCandiUnitScore(s, at(s).barSize));
    }
    // The ends of a run are the least certain, so they vary first.
    const int step = std::max(50 / (b - a + 1), 1);
    std::vector<AmbiguousIndexValuesInfo> infos;
    std::vector<int> segmentOf;
    for (int s = a; s <= b; ++s) {
        if (s == m)
            continue;
        // A segment without a second candidate has nothing to offer.
        std::vector<int> values = at(s).altBarSize > 0 ? std::vector<int>{0, 1} : std::vector<int>{0};
        infos.emplace_back(values, 100 - step * std::min(s - a, b - s), static_cast<int>(segmentOf.size()));
        segmentOf.push_back(s);
    }
    if (infos.empty())
        return;
    AddGroup(unit, first, worst);
    VTDataPriorIterater iterator(2, &infos);
    std::vector<int> counts;
    for (int visited = 0; visited < kMaxGroups; ++visited) {
        for (int s = a; s <= b; ++s)
            at(s).computedBarSize = at(s).barSize;
        for (size_t k = 0; k < segmentOf.size() && k < iterator.curWords.size(); ++k)
            if (iterator.curWords[k] == 1)
                at(segmentOf[k]).computedBarSize = at(segmentOf[k]).altBarSize;
        const int score = CalcCurrentCandiResultScore(a, b, wideNarrow, true);
        counts.clear();
        for (int s = a; s <= b; ++s)
            counts.push_back(at(s).computedBarSize);
        const Bar& middle = at(m);
        const bool known = middle.computedBarSize == middle.barSize || middle.computedBarSize == middle.altBarSize;
        if (counts != first && known)
            AddGroup(unit, counts, score);
        if (!iterator.UpdateCurAmbiguousWordsArray())
            break;
    }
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

void OneD_Debluring::CalcDeblurResult(bool wideNarrow, std::vector<DeblurResultUnit>& resultUnits,
                                      std::vector<DeblurResultCandidateUnit>& candidateUnits)
{
    resultUnits.clear();
    candidateUnits.clear();
    const int n = static_cast<int>(segments.size()) - 1;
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
        if (i == n - 1)
            closeRun(i);
    }
    for (DeblurResultCandidateUnit& unit : candidateUnits) {
        CalCandiUnitResult(unit, wideNarrow);
        std::stable_sort(unit.groups, unit.groups + unit.groupCount,
                         [](const DeblurResultGroup& x, const DeblurResultGroup& y) { return x.score < y.score; });
    }
    // A run with a single alternative is certain after all.
    std::vector<DeblurResultUnit> expanded;
    for (const DeblurResultUnit& u : resultUnits) {
        if (u.candidateIndex < 0 || candidateUnits[static_cast<size_t>(u.candidateIndex)].groupCount != 1) {
            expanded.push_back(u);
            continue;
        }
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
