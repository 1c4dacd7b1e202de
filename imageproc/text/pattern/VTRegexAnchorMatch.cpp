/*
 * Finds where the anchors of a unit lie in the recognised characters. computeUnitContent tries the
 * unit's first anchor over its allowed range, then grows a tree under each hit by looking for the
 * next anchor relative to its parent. Every path from a root to a childless node becomes one
 * result, and the results are then filtered by completeness and displacement before they get a
 * combined score. Child vectors own their nodes, while parent pointers only serve to walk back up.
 * All positions index recognisedChars, which must not change during the search.
 */
#include <algorithm>
#include <climits>

#include "RegexMatchHelpers.h"
#include "falvex/VTRegex.h"

namespace veltrosan {

bool VTRegex::CalcMatchStringResult(const RegexElement& anchor, MatchNodes& nodes, int position,
                                    RegexCharMatchNode* parent)
{
    // An empty candidate list identifies a class change. Either way at most one node is appended,
    // and the return value tells whether it was.
    if (anchor.candidates.empty())
        return CalcMatchStringResultBySplitPoint(anchor, nodes, position, parent);
    return CalcMatchStringResultByFixedElement(anchor, nodes, position, parent);
}

bool VTRegex::CalcMatchStringResultByFixedElement(const RegexElement& anchor, MatchNodes& nodes, int p,
                                                  RegexCharMatchNode* parent)
{
    const int n = static_cast<int>(recognisedChars.size());
    const int L = anchor.candidateLength;
    if (p < 0 || p + L > n)
        return false;
    std::vector<const std::vector<char>*> lists;
    for (int i = 0; i < L; ++i)
        lists.push_back(candidatesAt(p + i));
    // ranks receives, for each character of the anchor, the index of the alternative used; 0 is
    // the recogniser's first choice.
    std::vector<int> ranks;
    if (!FindPossibleStringMatchRegEx(lists, anchor.candidates, ranks))
        return false;

    // The neighbouring leaves must look like themselves too.
    for (int side = 0; side < 2; ++side) {
        const int neighbour = anchor.leafIndex + (side == 0 ? -1 : 1);
        if (neighbour < 0 || neighbour >= static_cast<int>(leaves.size()))
            continue;
        const RegexElement& leaf = leaves[neighbour];
        // The number of neighbouring characters to inspect is the leaf's minimum length raised to
        // 3, but never more than its maximum. A leaf of 1 to 10 characters gives 3 and one of
        // exactly 2 gives 2; with a single character the check is skipped.
        const int m = std::min(std::max(lenMin(leaf), 3), lenMax(leaf));
        if (m <= 1)
            continue;
        // The window is cut off at the ends of the text, but the threshold below still uses the
        // full m. An anchor at position 0 therefore fails when the leaf to its left asks for 3
        // characters.
        const int from = side == 0 ? std::max(p - m, 0) : p + L;
        const int to = side == 0 ? p : std::min(p + L + m, n);
        float count = 0;
        for (int i = from; i < to; ++i) {
            const char top = topAt(i);
            if (!candidatesAt(i))
                continue;
            // The digit 0 and the capital O look alike, so finding one where only the other is
            // expected earns half a point.
            if (IsCharInPossibleStr(leaf.candidates, top))
                count += 1;
            else if ((top == '0' && IsCharInPossibleStr(leaf.candidates, 'O')) ||
                     (top == 'O' && IsCharInPossibleStr(leaf.candidates, '0')))
                count += 0.5f;
        }
        // With m = 3 the limit is 1.2, so one matching character is not enough, but one and a half
        // points are.
        if (count < 0.4f * m)
            return false;
    }

    auto node = std::make_unique<RegexCharMatchNode>();
    node->match.position = p;
    node->match.ranks = ranks;
    node->match.maxRank = ranks.empty() ? 0 : *std::max_element(ranks.begin(), ranks.end());
    node->match.diffCmpToRegex = rangeDistance(p, anchor.minStart, anchor.maxStart);
    node->match.leafIndex = anchor.leafIndex;
    int sum = 0;
    for (int i = 0; i < L; ++i) {
        const std::vector<int>& scores = recognisedChars[p + i].scores;
        // A score list shorter than the rank counts as 0 instead of being read past its end.
        const int score = ranks[i] < static_cast<int>(scores.size()) ? scores[ranks[i]] : 0;
        sum += shiftDown(score, ranks[i]);
    }
    node->score = L > 0 ? sum / L : 0;
    node->parent = parent;
    // Nodes are held through unique_ptr, so their addresses survive growth of the vector. The raw
    // parent pointers of their children depend on that.
    nodes.push_back(std::move(node));
    return true;
}

bool VTRegex::CalcMatchStringResultBySplitPoint(const RegexElement& anchor, MatchNodes& nodes, int p,
                                                RegexCharMatchNode* parent)
{
    const int n = static_cast<int>(recognisedChars.size());
    const int a = anchor.leafIndex;
    // The class change lies between leaves a and a + 1, so a right-hand leaf must exist; p is the
    // last character on the left.
    if (a < 0 || a + 1 >= static_cast<int>(leaves.size()) || p < 0 || p >= n)
        return false;
    int total = 0;
    for (int side = 0; side < 2; ++side) {
        const bool leftSide = side == 0;
        int v = leftSide ? anchor.leftRun : anchor.rightRun;
        const bool marked = v == -2;
        if (marked)
            v = 6;
        const bool otherMarked = (leftSide ? anchor.rightRun : anchor.leftRun) == -2;
        // About 72 percent of the run has to fit, rounded: 4 of 6, 3 of 4, or 1 of 2.
        const int need = static_cast<int>(static_cast<float>(v) * 0.72f + 0.5f);
        if (v <= 0)
            return false;
        int from, to;
        // The left window ends on p itself. With v = 6 and p = 2 it would start at -3, is cut to
        // three characters, and fails because 4 are needed.
        if (leftSide) {
            from = p - v + 1;
            to = p;
            if (from < 0) {
                from = 0;
                if (p + 1 < need)
                    return false;
            }
        } else {
            from = p + 1;
            to = p + v;
            if (to >= n) {
                to = n - 1;
                if (to - from + 1 <= need)
                    return false;
            }
        }
        const RegexElement& here = leaves[leftSide ? a : a + 1];
        const RegexElement& there = leaves[leftSide ? a + 1 : a];
        // The character touching the border must itself fit its side; a good run further away
        // cannot make up for it.
        const int probePos = leftSide ? p : p + 1;
        if (!candidatesAt(probePos))
            return false;
        const char probe = topAt(probePos);
        int counted = 0, scoreSum = 0;
        auto countAt = [&](int i) {
            ++counted;
            scoreSum += recognisedChars[i].scores.empty() ? 0 : recognisedChars[i].scores[0];
        };
        if (marked || otherMarked) {
            // With one side marked, both sides are measured against the long leaf's candidates. On
            // the marked side characters outside that set count, on the other side characters
            // inside it.
            const std::vector<std::string>& S = otherMarked ? here.candidates : there.candidates;
            const bool probeIn = IsCharInPossibleStr(S, probe);
            if ((marked && probeIn) || (otherMarked && !probeIn))
                return false;
            for (int i = from; i <= to; ++i) {
                if (!candidatesAt(i))
                    continue;
                const bool in = IsCharInPossibleStr(S, topAt(i));
                if ((marked && !in) || (otherMarked && in))
                    countAt(i);
            }
        } else {
            // Without a mark, each side is judged by the character class of its own leaf.
            if (!IsCharInInterval(here.classFlags, probe))
                return false;
            for (int i = from; i <= to; ++i)
                if (candidatesAt(i) && IsCharInInterval(here.classFlags, topAt(i)))
                    countAt(i);
        }
        if (counted < need)
            return false;
        // The sum is divided by the full run length rather than by the number counted, so misfits
        // lower the score: five characters of 90 in a run of 6 give 75.
        total += scoreSum / v;
    }
    // ranks is left empty here. Later code relies on that to tell a class change from fixed text
    // and to give it a span of one character.
    auto node = std::make_unique<RegexCharMatchNode>();
    node->match.position = p;
    node->match.diffCmpToRegex = rangeDistance(p, anchor.minStart, anchor.maxStart);
    node->match.leafIndex = a;
    node->score = total / 2;
    node->parent = parent;
    nodes.push_back(std::move(node));
    return true;
}

void VTRegex::FindCharPositionInRecognitionResult(MatchNodes& nodes, const RegexElement& first)
{
    const int n = static_cast<int>(recognisedChars.size());
    // In absolute mode the anchor may lie two characters outside its range, so starts of 4 to 6
    // are searched from 2 to 8. Otherwise the slack in practice opens the whole text, since the
    // pattern's positions are not binding.
    const int slack = absoluteMode ? 2 : 9999;
    const int from = std::max(0, first.minStart - slack);
    // The upper limit leaves room for the whole anchor before the end of the text.
    const int to = std::min(first.maxStart + slack, n - first.candidateLength);
    for (int p = from; p <= to; ++p)
        CalcMatchStringResult(first, nodes, p, nullptr);
}

void VTRegex::FindNextCharAccordingToRelativePositions(MatchNodes& nodes, RegexCharMatchNode& parent, int position,
                                                       const RelativePosition& offsets, const RegexElement& next)
{
    const int n = static_cast<int>(recognisedChars.size());
    const int last = n - next.candidateLength;
    const size_t before = nodes.size();
    for (int d = offsets.minOffset; d <= offsets.maxOffset; ++d) {
        const int p = position + d;
        if (p < 0 || p > last)
            break;
        CalcMatchStringResult(next, nodes, p, &parent);
    }
    // The wider search runs only when the expected offsets produced no node, so a hit in the
    // expected place suppresses more distant ones.
    if (nodes.size() != before)
        return;
    // Nothing where the pattern puts it: search that whole side of the line.
    const bool leftward = offsets.minOffset < 0;
    // Leftward the offsets run from -position, which is the first character, up to -1. Rightward
    // they run from 1 to the last character.
    const int from = leftward ? -position : 1;
    const int to = leftward ? -1 : n - 1 - position;
    for (int d = from; d <= to; ++d) {
        const int p = position + d;
        if (p < 0 || p > last)
            break;
        CalcMatchStringResult(next, nodes, p, &parent);
    }
}

void VTRegex::FindNextCharByRegexNode(RegexCharMatchNode& node, const std::vector<RegexElement>& unitAnchors,
                                      size_t k)
{
    // k is the place of this node's anchor within the unit; after the last anchor there is nothing
    // left to search.
    if (k + 1 >= unitAnchors.size())
        return;
    const RelativePosition offsets = GetRelativePosition(unitAnchors[k].leafIndex, unitAnchors[k + 1].leafIndex);
    // One node searches for just one next anchor, so only one of its two child lists is ever
    // filled. The method that collects the paths relies on this when it reads a single list.
    MatchNodes& children = (offsets.minOffset < 0 || offsets.maxOffset < 0) ? node.leftChildren : node.rightChildren;
    FindNextCharAccordingToRelativePositions(children, node, node.match.position, offsets, unitAnchors[k + 1]);
    for (auto& child : children)
        FindNextCharByRegexNode(*child, unitAnchors, k + 1);
}

void VTRegex::GetAllPossiblePositionsAndRanksByRegexTree(Results& results, const RegexCharMatchNode& first) const
{
    std::vector<const RegexCharMatchNode*> stack{&first};
    while (!stack.empty()) {
        const RegexCharMatchNode* node = stack.back();
        stack.pop_back();
        const MatchNodes& children = node->leftChildren.empty() ? node->rightChildren : node->leftChildren;
        if (!children.empty()) {
            // Pushing in reverse makes the first child come off the stack first, which keeps the
            // results in the order in which they were found.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back(it->get());
            continue;
        }
        RegexCharMatchPositionsAndScoreInfo result;
        // The walk runs from the last anchor back to the root, adding up the scores and keeping
        // the largest displacement. A path that broke off early gives a result with fewer
        // positions.
        for (const RegexCharMatchNode* step = node; step; step = step->parent) {
            result.positions.push_back(step->match);
            result.maxDiff = std::max(result.maxDiff, step->match.diffCmpToRegex);
            result.score += shiftDown(shiftDown(step->score, step->match.diffCmpToRegex), step->match.maxRank);
        }
        // The positions arrive in search order, so they are sorted before the result is stored.
        std::stable_sort(result.positions.begin(), result.positions.end(), SortPositionAndRankAndDiffCmpToRegex);
        results.push_back(std::move(result));
    }
}

// Replaces displacement from the pattern's absolute positions by displacement from the preceding
// anchor, for text whose start need not coincide with the start of the pattern. The first position
// has no predecessor and gets 0.
void VTRegex::UpdateDiffCmpToRegExToRelativePosition(Results& results) const
{
    for (RegexCharMatchPositionsAndScoreInfo& result : results) {
        result.maxDiff = 0;
        for (size_t i = 0; i < result.positions.size(); ++i) {
            PositionAndRankAndDiffCmpToRegex& pos = result.positions[i];
            if (i == 0) {
                pos.diffCmpToRegex = 0;
                continue;
            }
            const PositionAndRankAndDiffCmpToRegex& prev = result.positions[i - 1];
            const RelativePosition r = GetRelativePosition(prev.leafIndex, pos.leafIndex);
            // With the previous anchor at 4, this one at 9 and allowed offsets of 2 to 4, the gap
            // of 5 lies 1 outside the range.
            pos.diffCmpToRegex = rangeDistance(pos.position - prev.position, r.minOffset, r.maxOffset);
            result.maxDiff = std::max(result.maxDiff, pos.diffCmpToRegex);
        }
        result.score = shiftDown(result.score, result.maxDiff);
        result.combinedScore = shiftDown(result.combinedScore, result.maxDiff);
    }
}

// Assigns each position from start on to an anchor of the unit and returns the largest deviation,
// or -1 as soon as one position has no anchor. Only with record set does it sort the positions and
// append the chosen leaf indices.
int VTRegex::PlacedAnchorsDeviation(RegexCharMatchPositionsAndScoreInfo& result, int unit, size_t start,
                                    bool record)
{
    if (record && start < result.positions.size())
        std::stable_sort(result.positions.begin() + static_cast<long>(start), result.positions.end(), SortPositionAndRankAndDiffCmpToRegex);
    // The unit keeps its elements by score, so a copy is put into leaf order for the assignment
    // from left to right.
    std::vector<RegexElement> sorted = units[unit].elements;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const RegexElement& a, const RegexElement& b) { return a.leafIndex < b.leafIndex; });
    size_t nextAnchor = 0;
    int largest = 0;
    for (size_t i = start; i < result.positions.size(); ++i) {
        const PositionAndRankAndDiffCmpToRegex& pos = result.positions[i];
        int best = -1, bestDev = INT_MAX;
        for (size_t j = nextAnchor; j < sorted.size(); ++j) {
            const RegexElement& anchor = sorted[j];
            bool qualifies = false;
            if (!pos.ranks.empty()) {
                if (anchor.candidateLength == static_cast<int>(pos.ranks.size())) {
                    // Spells out the text that the ranks select. If a rank has no character behind
                    // it, the string comes out shorter than the anchor's length.
                    std::string chosen;
                    for (size_t t = 0; t < pos.ranks.size(); ++t) {
                        const std::vector<char>* c = candidatesAt(pos.position + static_cast<int>(t));
                        if (c && pos.ranks[t] < static_cast<int>(c->size()))
                            chosen.push_back((*c)[pos.ranks[t]]);
                    }
                    qualifies = std::find(anchor.candidates.begin(), anchor.candidates.end(), chosen) !=
                                anchor.candidates.end();
                }
            } else {
                qualifies = anchor.candidates.empty();
            }
            if (!qualifies)
                continue;
            int dev;
            if (absoluteMode) {
                // Here the deviation depends on the anchor. In relative mode it is the same for
                // all of them, so the first that qualifies is kept.
                dev = rangeDistance(pos.position, anchor.minStart, anchor.maxStart);
            } else if (i == start) {
                dev = 0;
            } else {
                const PositionAndRankAndDiffCmpToRegex& prev = result.positions[i - 1];
                const RelativePosition r = GetRelativePosition(prev.leafIndex, pos.leafIndex);
                dev = rangeDistance(pos.position - prev.position, r.minOffset, r.maxOffset);
            }
            // The strict comparison keeps the leftmost anchor on a tie.
            if (dev < bestDev) {
                best = static_cast<int>(j);
                bestDev = dev;
                if (dev == 0)
                    break;
            }
        }
        if (best < 0)
            return -1;
        if (record)
            result.leafIndices.push_back(sorted[best].leafIndex);
        largest = std::max(largest, bestDev);
        // Anchors up to the chosen one are used up, which keeps the order and prevents one anchor
        // from serving two positions. Anchors in between may be skipped.
        nextAnchor = static_cast<size_t>(best) + 1;
    }
    return largest;
}

bool VTRegex::JudgePositionsMatchRegex(RegexCharMatchPositionsAndScoreInfo& result, int unit, size_t start,
                                       bool record)
{
    const int largest = PlacedAnchorsDeviation(result, unit, start, record);
    if (largest < 0)
        return false;
    // The deviation reduces the combined score, and a result left with less than 5 is rejected.
    // combinedScore must therefore be set before this call.
    const int s = shiftDown(result.combinedScore, largest);
    if (s < 5)
        return false;
    if (record)
        result.score = result.combinedScore = s;
    return true;
}

void VTRegex::computeUnitContent(int unit)
{
    // The work is done once per unit. Later calls return at once, even if recognisedChars has
    // changed since, as long as the computed flag stays set.
    RegexCombinationNodeContent& content = unitContents[unit];
    if (content.computed)
        return;
    const std::vector<RegexElement>& unitAnchors = units[unit].elements;
    FindCharPositionInRecognitionResult(content.matchNodes, unitAnchors[0]);
    for (auto& node : content.matchNodes)
        FindNextCharByRegexNode(*node, unitAnchors, 0);
    Results& results = content.results;
    for (auto& node : content.matchNodes)
        GetAllPossiblePositionsAndRanksByRegexTree(results, *node);

    std::stable_sort(results.begin(), results.end(), SortPositionsAndScoreInfo);
    // Paths that lack some of the unit's anchors are dropped. Only the back of the list is
    // examined, so this depends on the sort placing the shorter results there.
    while (!results.empty() && results.back().positions.size() < unitAnchors.size())
        results.pop_back();
    // This must come before the filters below, because they compare maxDiff.
    if (!absoluteMode)
        UpdateDiffCmpToRegExToRelativePosition(results);
    if (!results.empty()) {
        int smallest = INT_MAX;
        for (const auto& r : results)
            smallest = std::min(smallest, r.maxDiff);
        results.erase(std::remove_if(results.begin(), results.end(),
                                     [smallest](const RegexCharMatchPositionsAndScoreInfo& r) {
                                         // When the best result has no displacement, only results
                                         // without any survive; when the best is 2, those up to 4
                                         // stay.
                                         return r.maxDiff > 2 * smallest;
                                     }),
                      results.end());
    }
    // A displaced position that another anchor explains better is no match.
    results.erase(std::remove_if(results.begin(), results.end(),
                                 [this](const RegexCharMatchPositionsAndScoreInfo& r) {
                                     if (r.maxDiff <= 0)
                                         return false;
                                     for (const auto& pos : r.positions) {
                                         if (pos.diffCmpToRegex <= 0)
                                             continue;
                                         const std::vector<char>* c = candidatesAt(pos.position);
                                         if (!c)
                                             continue;
                                         for (const RegexElement& a : anchors) {
                                             if (a.candidates.empty() || a.candidates[0].empty())
                                                 continue;
                                             // Only the first character of the anchor's first
                                             // candidate is looked up, and its place in the list
                                             // serves as a rank.
                                             auto at = std::find(c->begin(), c->end(), a.candidates[0][0]);
                                             if (at == c->end())
                                                 continue;
                                             const int k = static_cast<int>(at - c->begin());
                                             const int d = rangeDistance(pos.position, a.minStart, a.maxStart);
                                             // Rank and distance are added on both sides. A
                                             // position with displacement 2 and rank 0 loses to an
                                             // anchor that starts with its top character and
                                             // allows that position, since 0 is less than 2.
                                             if (k + d < pos.diffCmpToRegex + pos.maxRank)
                                                 return true;
                                         }
                                     }
                                     return false;
                                 }),
                  results.end());
    // The match counts for 40 percent and the unit's own score for 60: 70 and 90 give 82.
    for (auto& r : results)
        r.combinedScore = static_cast<int>(0.4f * static_cast<float>(r.score) + 0.6f * static_cast<float>(units[unit].score));
    content.computed = true;
    bool anyOrdered = false;
    // Judging without record changes nothing in the result, so this only asks whether at least one
    // of them is acceptable.
    for (auto& r : results)
        if (JudgePositionsMatchRegex(r, unit, 0, false)) {
            anyOrdered = true;
            break;
        }
    content.failed = results.empty() || !anyOrdered;
}

}  // namespace veltrosan
