/*
 * Matches a regex, split into units that each cover a range of leaves, against a recognised line
 * and keeps the best-scored placements. ExecuteCorrection takes each unit in turn as a root, grows
 * a tree of compatible units to its left and right, scores that tree, then multiplies the units'
 * results into combined entries. The sorted entries land in unitResults, and bestUnit marks the
 * root whose entries the getter and CalcMatchScore read. Unit contents are computed during tree
 * building, so the scoring and combining steps depend on that having run first for the same line.
 */
#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <utility>

#include "RegexMatchHelpers.h"
#include "falvex/VTRegex.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {

namespace {

using Node = RegexCombinationIndexNode;

// Leaf ranges are inclusive at both ends, so a unit on leaves 5..7 clashes with a used unit on
// 3..5 through the shared leaf 5.
bool overlapsUsed(const RegexCombinationUnit& c, const std::vector<int>& used,
                  const std::vector<RegexCombinationUnit>& units)
{
    for (int u : used) {
        const RegexCombinationUnit& U = units[u];
        if ((c.firstIndex >= U.firstIndex && c.firstIndex <= U.lastIndex) ||
            (c.lastIndex >= U.firstIndex && c.lastIndex <= U.lastIndex))
            return true;
    }
    return false;
}

}  // namespace

// Rates a subtree by its weakest unit: each unit contributes the smallest maxDiff among its
// results, and the largest of these contributions wins. With 1 for the node and 3 for a child the
// value is 3. A unit without results yields INT_MAX, which makes the subtree the worst possible
// choice.
int VTRegex::CalcRegexCombinationIndexNodePositionDiffCmpToRegex(const Node& node) const
{
    int best = INT_MAX;
    for (const auto& r : unitContents[node.unitIndex].results) {
        best = std::min(best, r.maxDiff);
        // A difference of 1 or less is good enough to end the scan, so a 1 met first is returned
        // even if a 0 follows.
        if (r.maxDiff <= 1) {
            best = r.maxDiff;
            break;
        }
    }
    for (const auto& child : node.leftChildren)
        best = std::max(best, CalcRegexCombinationIndexNodePositionDiffCmpToRegex(*child));
    for (const auto& child : node.rightChildren)
        best = std::max(best, CalcRegexCombinationIndexNodePositionDiffCmpToRegex(*child));
    return best;
}

// Attaches at most one child per side to node and recurses into each candidate before judging it.
// minLeaf..maxLeaf bounds the leaves and minPos..maxPos the character positions still open to this
// subtree. False means the unit itself cannot stand here; a node that finds no children still
// returns true.
bool VTRegex::BuildSpecifyRegexCombinationTree(Node& node, Node& root, std::vector<int>& used, int minLeaf,
                                               int maxLeaf, int depth, bool isLeft, int minPos, int maxPos)
{
    if (node.unitIndex < 0)
        return false;
    computeUnitContent(node.unitIndex);
    const RegexCombinationNodeContent& content = unitContents[node.unitIndex];
    if (content.failed)
        return false;
    // These start at the opposite extremes so that the loosest limit over all fitting results
    // wins. Results at positions 3..5 and 6..8 give leftLimit 5 and rightLimit 6. A child may
    // therefore suit one result but not another; the exact test per pairing happens when positions
    // are combined.
    int leftLimit = -1, rightLimit = INT_MAX;
    bool any = false;
    for (const auto& r : content.results) {
        if (r.positions.empty())
            continue;
        // Reads the first and last elements as the span, which relies on each result's positions
        // being in ascending order.
        const int first = r.positions.front().position, last = r.positions.back().position;
        if (first < minPos || last > maxPos)
            continue;
        any = true;
        leftLimit = std::max(leftLimit, first - 1);
        rightLimit = std::min(rightLimit, last + 1);
    }
    if (!any)
        return false;
    // A unit starting at position 0 would give -1; the limit is held at 0.
    leftLimit = std::max(leftLimit, 0);

    const RegexCombinationUnit& self = units[node.unitIndex];
    std::vector<int> leftCandidates, rightCandidates;
    for (size_t c = 0; c < units.size(); ++c) {
        const RegexCombinationUnit& cand = units[c];
        if (overlapsUsed(cand, used, units) || cand.lastIndex < minLeaf || cand.lastIndex > maxLeaf)
            continue;
        if (cand.lastIndex < self.firstIndex)
            leftCandidates.push_back(static_cast<int>(c));
        else if (cand.firstIndex > self.lastIndex)
            rightCandidates.push_back(static_cast<int>(c));
    }
    used.push_back(node.unitIndex);
    // Each trial below gets its own copy of this list, so units taken by a rejected subtree do not
    // block later candidates. The chosen left child is added before the right side is tried.
    std::vector<int> kept = used;

    for (int side = 0; side < 2; ++side) {
        const bool leftSide = side == 0;
        const std::vector<int>& candidates = leftSide ? leftCandidates : rightCandidates;
        std::shared_ptr<Node> chosen;
        int chosenValue = INT_MAX;
        int sinceImprovement = 0;
        for (int c : candidates) {
            auto child = std::make_shared<Node>();
            child->unitIndex = c;
            std::vector<int> copy = kept;
            const bool stands =
                leftSide ? BuildSpecifyRegexCombinationTree(*child, root, copy, minLeaf, self.firstIndex - 1,
                                                            depth + 1, true, minPos, leftLimit)
                         : BuildSpecifyRegexCombinationTree(*child, root, copy, self.lastIndex + 1, maxLeaf,
                                                            depth + 1, false, rightLimit, maxPos);
            if (!stands)
                continue;
            // Depth 1 means node is a direct child of the root. The trial works on copies, so
            // nothing is attached yet, while children already chosen on the other side of node or
            // root still take part.
            if (depth == 1) {
                // The root, with this node holding the child, must still
                // combine into at least one result.
                Node trialSelf = node;
                (leftSide ? trialSelf.leftChildren : trialSelf.rightChildren).assign(1, child);
                Node trialRoot = root;
                (isLeft ? trialRoot.leftChildren : trialRoot.rightChildren)
                    .assign(1, std::make_shared<Node>(trialSelf));
                Results combined;
                CalcAllPossiblePositionsAndScoreByRootNode(trialRoot, combined, true, false, nullptr);
                if (combined.empty())
                    continue;
            }
            child->parent = &node;
            const int value = CalcRegexCombinationIndexNodePositionDiffCmpToRegex(*child);
            // The comparison is strict, so among equal candidates the first one stays.
            if (!chosen || value < chosenValue) {
                chosen = child;
                chosenValue = value;
                sinceImprovement = 0;
                // Below 2 the search ends at once, since a further gain would hardly matter.
                if (value < 2)
                    break;
            } else if (++sinceImprovement >= 9) {
                // Gives up after nine surviving candidates in a row without improvement.
                // Candidates that failed above do not count towards the nine.
                break;
            }
        }
        if (chosen) {
            (leftSide ? node.leftChildren : node.rightChildren).push_back(chosen);
            used.push_back(chosen->unitIndex);
            kept.push_back(chosen->unitIndex);
        }
    }
    return true;
}

// Scores children before their parent, because each result of the parent adds 1.2 times the
// child's score per side. The sum is cut to an integer after each side: 50 with a left score of 13
// gives 65, and a right score of 10 then gives 77.
void VTRegex::CalcRegexCombinationTreeScoreByRootNode(Node& node) const
{
    int leftScore = 0, rightScore = 0;
    bool hasLeft = false, hasRight = false;
    for (const auto& child : node.leftChildren) {
        CalcRegexCombinationTreeScoreByRootNode(*child);
        leftScore = child->score;
        hasLeft = true;
    }
    for (const auto& child : node.rightChildren) {
        CalcRegexCombinationTreeScoreByRootNode(*child);
        rightScore = child->score;
        hasRight = true;
    }
    // -1 marks a score not yet set; any other value is kept. Children have been visited by then in
    // either case.
    if (node.score != -1)
        return;
    node.resultScores.clear();
    for (const auto& r : unitContents[node.unitIndex].results) {
        int s = r.combinedScore;
        if (hasLeft)
            s = static_cast<int>(static_cast<float>(s) + static_cast<float>(leftScore) * 1.2f);
        if (hasRight)
            s = static_cast<int>(static_cast<float>(s) + static_cast<float>(rightScore) * 1.2f);
        node.resultScores.push_back(s);
    }
    // The node takes its best result's score, or stays at -1 when the unit has no results.
    node.score = node.resultScores.empty() ? -1 : *std::max_element(node.resultScores.begin(), node.resultScores.end());
}

// Crosses the entries gathered so far with this unit's results, replaces results with the
// surviving pairings, then does the same for the children. limits runs parallel to the entries and
// holds, for each, the position this unit must stay strictly below (left) or above (right).
// Positions are appended in visiting order, parent first, so a finished entry is not sorted by
// position.
void VTRegex::CalcAllPossiblePositionsAndScoreByRootNode(const Node& node, Results& results, bool isLeft,
                                                         bool check, const std::vector<int>* limits)
{
    const Results& own = unitContents[node.unitIndex].results;
    // With no entries yet, one empty entry is assumed, so the unit's own results become the
    // starting list.
    const size_t m = std::max<size_t>(results.size(), 1);
    // Where this unit's positions begin in the entries.
    const size_t start = results.empty() ? 0 : results.back().positions.size();

    // Whether pairing an entry with one of this unit's results stands
    // depends only on that result, the entry's score and its limit, so each
    // result is placed once and pairings are judged before any is built.
    std::vector<RegexCharMatchPositionsAndScoreInfo> placed;
    std::vector<int> deviations;
    if (check) {
        for (const auto& unitResult : own) {
            RegexCharMatchPositionsAndScoreInfo part;
            part.positions = unitResult.positions;
            deviations.push_back(PlacedAnchorsDeviation(part, node.unitIndex, 0, true));
            placed.push_back(std::move(part));
        }
    }
    const size_t pairs = own.size() * m;
    std::vector<int> scores(pairs);
    std::vector<char> stands(pairs);
    for (size_t j = 0; j < own.size(); ++j) {
        const RegexCharMatchPositionsAndScoreInfo& unitResult = own[j];
        for (size_t i = 0; i < m; ++i) {
            // Packs both indices into one number, undone below by division and remainder: with m =
            // 3, p = 7 is unit result 2 with entry 1.
            const size_t p = j * m + i;
            int score = (results.empty() ? 0 : results[i].combinedScore) + unitResult.combinedScore;
            bool bad = false;
            if (limits && i < limits->size() && !unitResult.positions.empty()) {
                const int limit = (*limits)[i];
                bad = isLeft ? unitResult.positions.back().position >= limit
                             : unitResult.positions.front().position <= limit;
            }
            if (!bad && check) {
                // A negative deviation rejects the pairing before shiftDown sees it. Otherwise the
                // reduced score must reach at least 5, and that reduced score is carried on to the
                // next unit.
                bad = deviations[j] < 0 || shiftDown(score, deviations[j]) < 5;
                if (!bad)
                    score = shiftDown(score, deviations[j]);
            }
            scores[p] = score;
            stands[p] = !bad;
        }
    }
    // Fallen pairings leave in the order the full list would drop them.
    std::vector<size_t> order(pairs);
    for (size_t p = 0; p < pairs; ++p)
        order[p] = p;
    // Walks from the back and fills each gap with the last element, which has already been found
    // to stand. Dropping 1 from 0,1,2,3 leaves 0,3,2. This order matters later, as it decides
    // between equal scores.
    for (size_t k = order.size(); k-- > 0;) {
        if (stands[order[k]])
            continue;
        if (k != order.size() - 1)
            order[k] = order.back();
        order.pop_back();
    }
    // Pairings multiply from unit to unit: past the limit only the
    // best-scored go on, in their order.
    if (order.size() > kMaxCombinations) {
        std::vector<int> ranked;
        for (size_t p : order)
            ranked.push_back(scores[p]);
        // Puts the lowest score that still makes the cut at index kMaxCombinations - 1 without
        // sorting the rest. It works on a copy, so order keeps its sequence.
        std::nth_element(ranked.begin(), ranked.begin() + static_cast<long>(kMaxCombinations - 1), ranked.end(),
                         std::greater<int>());
        const int threshold = ranked[kMaxCombinations - 1];
        // Ends up as the number of entries equal to the threshold that may stay. For a limit of 3
        // and scores 9,5,7,5,5 the threshold is 5 and ties is 1, so 9, the first 5 and 7 remain.
        size_t ties = kMaxCombinations;
        for (size_t p : order)
            if (scores[p] > threshold)
                --ties;
        std::vector<size_t> best;
        for (size_t p : order) {
            if (scores[p] > threshold || (scores[p] == threshold && ties > 0 && ties--))
                best.push_back(p);
        }
        order = std::move(best);
    }

    Results combined;
    combined.reserve(order.size());
    for (size_t p : order) {
        const size_t j = p / m, i = p % m;
        const RegexCharMatchPositionsAndScoreInfo& unitResult = check ? placed[j] : own[j];
        RegexCharMatchPositionsAndScoreInfo entry =
            results.empty() ? RegexCharMatchPositionsAndScoreInfo() : results[i];
        entry.positions.insert(entry.positions.end(), unitResult.positions.begin(), unitResult.positions.end());
        if (check)
            entry.leafIndices.insert(entry.leafIndices.end(), unitResult.leafIndices.begin(),
                                     unitResult.leafIndices.end());
        entry.score = entry.combinedScore = scores[p];
        // Taken from own, since the placed copies were given just the positions.
        entry.maxDiff = std::max(entry.maxDiff, own[j].maxDiff);
        entry.invalid = false;
        combined.push_back(std::move(entry));
    }
    results = std::move(combined);
    if (results.empty())
        return;
    // Every entry carries this unit's positions at the same place.
    const size_t length = own.empty() ? 0 : own[0].positions.size();
    // Looks at this unit's slice alone, because children visited earlier have appended their
    // positions behind it. The lowest position limits left children, the highest limits right
    // ones.
    auto partBound = [&](const RegexCharMatchPositionsAndScoreInfo& r, bool first) {
        int bound = first ? INT_MAX : INT_MIN;
        for (size_t i = start; i < std::min(start + length, r.positions.size()); ++i)
            bound = first ? std::min(bound, r.positions[i].position) : std::max(bound, r.positions[i].position);
        return bound;
    };
    for (const auto& child : node.leftChildren) {
        // Rebuilt for each child, because the previous call replaced results and the limits must
        // line up with the new entries.
        std::vector<int> childLimits;
        for (const auto& r : results)
            childLimits.push_back(partBound(r, true));
        CalcAllPossiblePositionsAndScoreByRootNode(*child, results, true, check, &childLimits);
    }
    for (const auto& child : node.rightChildren) {
        std::vector<int> childLimits;
        for (const auto& r : results)
            childLimits.push_back(partBound(r, false));
        CalcAllPossiblePositionsAndScoreByRootNode(*child, results, false, check, &childLimits);
    }
}

// Runs the whole match for one line. In absolute mode a line of unsuitable length is refused
// before any member changes, so earlier results stay in place.
bool VTRegex::ExecuteCorrection(const RecognitionResult& line, bool absolute)
{
    const int n = static_cast<int>(line.chars.size());
    if (absolute && !lengthFits(n))
        return false;
    recognisedChars = line.chars;
    absoluteMode = absolute;
    // Clearing before the resize discards contents computed for the previous line; a resize alone
    // would keep them.
    unitContents.clear();
    unitContents.resize(units.size());
    unitResults.assign(units.size(), Results());
    // Sized once and not grown afterwards, so the parent pointers that children hold into this
    // vector stay valid.
    std::vector<Node> roots(units.size());
    for (size_t u = 0; u < units.size(); ++u)
        roots[u].unitIndex = static_cast<int>(u);

    for (size_t u = 0; u < units.size(); ++u) {
        Node& root = roots[u];
        std::vector<int> used;
        if (!BuildSpecifyRegexCombinationTree(root, root, used, 0, static_cast<int>(leaves.size()) - 1, 0, true, 0,
                                              n - 1)) {
            root.score = 0;
            continue;
        }
        CalcRegexCombinationTreeScoreByRootNode(root);
        Results results;
        CalcAllPossiblePositionsAndScoreByRootNode(root, results, true, true, nullptr);
        if (results.empty())
            continue;
        if (!absoluteMode)
            UpdateDiffCmpToRegExToRelativePosition(results);
        std::stable_sort(results.begin(), results.end(), SortPositionsAndScoreInfo);
        // In relative mode the best combined entry replaces the tree score; absolute mode goes on
        // ranking roots by the tree score.
        if (!absoluteMode)
            root.score = results[0].combinedScore;
        bool complete = false;
        for (auto& r : results) {
            // Entries are accepted until one holds fewer positions than the front entry.
            if (r.positions.size() < results[0].positions.size())
                break;
            if (r.maxDiff <= 1)
                complete = true;
            unitResults[u].push_back(r);
        }
        // A near-exact entry that covers at least as many positions as there are anchors ends the
        // search, leaving the remaining units without results.
        if (complete && results[0].positions.size() >= anchors.size())
            break;
    }

    int bestScore = 0;
    for (size_t u = 0; u < units.size(); ++u) {
        if (unitResults[u].empty())
            continue;
        if (absoluteMode && minChars == maxChars) {
            for (auto& r : unitResults[u]) {
                // Goes backwards so that erasing does not shift indices still to be visited, and
                // removes the matching leaf index to keep both lists parallel.
                for (size_t i = r.positions.size(); i-- > 0;) {
                    if (r.positions[i].diffCmpToRegex == 0)
                        continue;
                    r.positions.erase(r.positions.begin() + static_cast<long>(i));
                    if (i < r.leafIndices.size())
                        r.leafIndices.erase(r.leafIndices.begin() + static_cast<long>(i));
                }
            }
        }
        // Must exceed the best so far, so the earlier unit wins a tie and a root scored 0 is not
        // picked.
        if (roots[u].score > bestScore) {
            bestScore = roots[u].score;
            bestUnit = static_cast<int>(u);
        }
    }
    return true;
}

int VTRegex::CalcMatchScore()
{
    Anchors list;
    CalcFixedPositionAndRankAndRegExIndexVec(GetRegexCharMatchPositionsAndScore()[0], list);
    const int score = 20 * static_cast<int>(list.size()) - 200;
    const int n = static_cast<int>(recognisedChars.size());
    if (lengthFits(n))
        return score;
    const float f = lengthFactor(n);
    return f < 0.5f ? -1 : MathUtils::round(f * static_cast<float>(score));
}

// Orders the entry by position and drops pairs whose leaf index runs backwards. Leaves 2,5,3,6 in
// position order become 2,5,6; equal neighbours stay. Lists of different length cannot be paired
// and are left untouched.
void VTRegex::DealWithPositionsAndScoreInfo(RegexCharMatchPositionsAndScoreInfo& result) const
{
    if (result.positions.size() != result.leafIndices.size())
        return;
    std::vector<std::pair<PositionAndRankAndDiffCmpToRegex, int>> pairs;
    for (size_t i = 0; i < result.positions.size(); ++i)
        pairs.emplace_back(result.positions[i], result.leafIndices[i]);
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first.position < b.first.position; });
    result.positions.clear();
    result.leafIndices.clear();
    for (auto& pair : pairs) {
        // Compares with the last kept pair, not the last seen, so one large early leaf index
        // removes every smaller one after it.
        if (!result.leafIndices.empty() && pair.second < result.leafIndices.back())
            continue;
        result.positions.push_back(std::move(pair.first));
        result.leafIndices.push_back(pair.second);
    }
}

// Guarantees a list with at least one entry, adding an empty one if needed, so callers may read
// element 0 directly. It can thereby change unitResults and bestUnit. The reference points into
// unitResults, whose contents the next accepted ExecuteCorrection replaces.
std::vector<RegexCharMatchPositionsAndScoreInfo>& VTRegex::GetRegexCharMatchPositionsAndScore()
{
    if (unitResults.empty())
        unitResults.emplace_back();
    if (bestUnit < 0 || bestUnit >= static_cast<int>(unitResults.size()))
        bestUnit = 0;
    if (unitResults[bestUnit].empty())
        unitResults[bestUnit].emplace_back();
    return unitResults[bestUnit];
}

}  // namespace veltrosan
