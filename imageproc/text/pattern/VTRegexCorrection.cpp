/*
 * Measures how well the recognised text fits the pattern once anchors are placed, and lists the
 * characters that need correcting. CheckRecognitionResultUsingRegEx turns a match result into a
 * list of anchors between two sentinels and scores the text; the gaps between neighbours go to
 * CheckNonFixedRegExInfoBetweenFixedRegEx, which tries different ways to divide a gap's characters
 * among its leaves. GetRegexCharUnMatchPositionsInfo instead names the leaves that each unplaced
 * character could belong to. Reported items point into leaves, so they are valid only until the
 * pattern is set again.
 */
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "RegexEngineExpression.h"
#include "RegexMatchHelpers.h"
#include "falvex/VTRegex.h"
#include "falvex/VTRegexPattern.h"

namespace veltrosan {

namespace {

// Open repetition counts as this many repeats for the gap's length options.
constexpr int kOpenRepeat = 10;

int spanOf(const PositionAndRankAndRegExIndex& e)
{
    // Class changes and sentinels have no ranks and count as one character. For the start sentinel
    // at -1 this puts the beginning of the first gap at 0.
    return e.ranks.empty() ? 1 : static_cast<int>(e.ranks.size());
}

// Partitions of total into non-decreasing parts.
void partitions(int total, int minPart, std::vector<int>& current, std::vector<std::vector<int>>& out)
{
    if (total == 0) {
        out.push_back(current);
        return;
    }
    // Starting at the previous part keeps the parts in non-decreasing order, so no partition
    // appears twice. A total of 3 gives 1+1+1, 1+2 and 3.
    for (int part = minPart; part <= total; ++part) {
        current.push_back(part);
        partitions(total - part, part, current, out);
        current.pop_back();
    }
}

// The number of selections of k of n indices, or limit + 1 when it
// exceeds limit.
size_t selectionCount(int n, int k, size_t limit)
{
    // Choosing k or leaving out k gives the same number, and the smaller one shortens the loop: 3
    // of 5 is computed as 2 of 5, first 4, then 4 * 5 / 2 = 10.
    k = std::min(k, n - k);
    size_t count = 1;
    for (int i = 1; i <= k; ++i) {
        // count * (n - k + i) / i stays whole at every step.
        count = count * static_cast<size_t>(n - k + i) / static_cast<size_t>(i);
        // Stopping here also keeps the product from growing until it overflows.
        if (count > limit)
            return limit + 1;
    }
    return count;
}

// Selections of k of n indices, ascending lexicographic.
void selections(int n, int k, int from, std::vector<int>& current, std::vector<std::vector<int>>& out)
{
    // For 2 of 3 indices the output is 0 1, 0 2 and 1 2. current is back in its initial state on
    // return, so a caller can reuse the same scratch vector.
    if (static_cast<int>(current.size()) == k) {
        out.push_back(current);
        return;
    }
    // Indices too late to leave room for the rest would only lead to
    // dead ends, exponentially many of them when k is close to n.
    const int last = n - (k - static_cast<int>(current.size()));
    for (int i = from; i <= last; ++i) {
        current.push_back(i);
        selections(n, k, i + 1, current, out);
        current.pop_back();
    }
}

// Orderings of the selection by successive swaps.
void orderings(std::vector<int>& items, size_t at, std::vector<std::vector<int>>& out)
{
    if (at + 1 >= items.size()) {
        out.push_back(items);
        return;
    }
    for (size_t i = at; i < items.size(); ++i) {
        std::swap(items[at], items[i]);
        orderings(items, at + 1, out);
        // Undoing the swap restores the order for the next choice, and leaves the caller's vector
        // as it was.
        std::swap(items[at], items[i]);
    }
}

// Only every (count / 32)-th combination is ever evaluated, so the listing
// stops at the limit.
void lengthCombinations(const std::vector<std::vector<int>>& options, size_t leaf, int remaining,
                        std::vector<int>& current, std::vector<std::vector<int>>& out)
{
    if (out.size() >= kMaxCombinations)
        return;
    if (leaf == options.size()) {
        if (remaining == 0)
            out.push_back(current);
        return;
    }
    for (int len : options[leaf]) {
        // The break relies on ascending options: once one length is too long, the rest are too.
        // Options 1, 2 and 1, 2, 3 with 4 characters to fill give 1+3 and 2+2.
        if (len > remaining)
            break;
        current.push_back(len);
        lengthCombinations(options, leaf + 1, remaining - len, current, out);
        current.pop_back();
    }
}

}  // namespace

const VTRegexPattern& VTRegex::leafExpression(int firstLeaf, int endLeaf)
{
    // Compiled expressions are kept per range of leaves, with endLeaf exclusive, because the same
    // ranges are tested again and again. The returned reference stays valid while further ranges
    // are added, since the map holds pointers, but not after SetRegExStr clears it.
    std::unique_ptr<VTRegexPattern>& slot = m_expressions[{firstLeaf, endLeaf}];
    if (!slot) {
        slot = std::make_unique<VTRegexPattern>(BuildEngineExpression(leaves, firstLeaf, endLeaf));
    }
    return *slot;
}

// Builds the list of anchors that the gap checks walk through, dropping the most displaced ones
// and framing the rest with sentinels at -1 and n. The sentinels carry leaf indices -1 and
// leaves.size(), so the first and last gaps need no special handling.
void VTRegex::CalcFixedPositionAndRankAndRegExIndexVec(const RegexCharMatchPositionsAndScoreInfo& result,
                                                       Anchors& out) const
{
    const int n = static_cast<int>(recognisedChars.size());
    out.clear();
    PositionAndRankAndRegExIndex start;
    start.position = -1;
    start.regexIndex = -1;
    out.push_back(start);
    const size_t m = result.positions.size();
    for (size_t i = 0; i < m; ++i) {
        const PositionAndRankAndDiffCmpToRegex& p = result.positions[i];
        PositionAndRankAndRegExIndex e;
        e.position = p.position;
        e.ranks = p.ranks;
        // A recorded leaf index takes precedence over the one found during the search.
        e.regexIndex = i < result.leafIndices.size() ? result.leafIndices[i] : p.leafIndex;
        e.diffCmpToRegexSum = p.diffCmpToRegex;
        out.push_back(e);
    }
    // This order by displacement serves only the median and the cut that follow. The start
    // sentinel stays outside the sort.
    std::stable_sort(out.begin() + 1, out.end(), [](const auto& a, const auto& b) {
        return a.diffCmpToRegexSum < b.diffCmpToRegexSum;
    });
    // Index 0 is the sentinel, hence the 1 added: five anchors have their median at index 3 and
    // four at index 2. Without anchors the index is 0 and nothing is removed.
    const size_t median = std::min((std::max<size_t>(m, 1) - 1) / 2 + 1, m);
    // A median displacement of 2 lets anchors up to 3 stay; a median of 0 keeps only those without
    // displacement.
    const int threshold = static_cast<int>(out[median].diffCmpToRegexSum * 1.5);
    while (out.size() > 1 && out.back().diffCmpToRegexSum > threshold)
        out.pop_back();
    auto byPosition = [](const auto& a, const auto& b) { return a.position < b.position; };
    std::stable_sort(out.begin() + 1, out.end(), byPosition);
    PositionAndRankAndRegExIndex end;
    end.position = n;
    end.regexIndex = static_cast<int>(leaves.size());
    out.push_back(end);
    UpdatePositionAndRankAndRegExIndexVecBySplitPoint(out);
    // The extra anchors were appended behind the end sentinel, so the list is sorted again. The
    // sentinel returns to the end because its position n is beyond every character.
    std::stable_sort(out.begin() + 1, out.end(), byPosition);
}

void VTRegex::UpdatePositionAndRankAndRegExIndexVecBySplitPoint(Anchors& list) const
{
    // The number is taken before the loop, since the call below appends to the list and the new
    // entries are not to be visited.
    const size_t present = list.size();
    const int leafCount = static_cast<int>(leaves.size());
    for (size_t i = 0; i + 1 < present; ++i) {
        // Both neighbours are copied because appending may move the vector's storage and would
        // leave references dangling.
        const PositionAndRankAndRegExIndex first = list[i];
        const PositionAndRankAndRegExIndex second = list[i + 1];
        const int span = static_cast<int>(first.ranks.size());
        if (second.position - first.position <= std::max(span, 2))
            continue;
        const bool classChange = second.ranks.empty() && second.regexIndex != leafCount;
        // A class change stands on the last character of its own leaf, so that leaf still belongs
        // to the gap and the exclusive end moves one further.
        const int endLeaf = std::min(second.regexIndex + (classChange ? 1 : 0), leafCount);
        MatchSmallRegexByThresholdElement(list, first.position + (span ? span : 1), first.regexIndex + 1, endLeaf);
    }
}

void VTRegex::MatchSmallRegexByThresholdElement(Anchors& list, int startPos, int firstLeaf, int endLeaf) const
{
    const int n = static_cast<int>(recognisedChars.size());
    // These bound where the current leaf can start. They coincide at first and drift apart as
    // leaves of variable length are passed.
    int earliest = startPos, latest = startPos;
    for (int k = std::max(firstLeaf, 0); k < endLeaf; ++k) {
        const RegexElement& leaf = leaves[k];
        const int L = leaf.candidateLength;
        if (L >= 2) {
            bool found = false;
            PositionAndRankAndRegExIndex best;
            const int repeat = leaf.maxRepeat < 0 ? 1000 : leaf.maxRepeat;
            // The last repeat may start (repeat - 1) * L after the latest start: from 4, with
            // three repeats of 2 characters, this is 8. The leaf must still fit into the text.
            const long last = std::min<long>(static_cast<long>(latest) + static_cast<long>(repeat - 1) * L, n - L);
            for (int p = std::max(earliest, 0); p <= last; ++p) {
                std::vector<const std::vector<char>*> lists;
                for (int t = 0; t < L; ++t)
                    lists.push_back(candidatesAt(p + t));
                std::vector<int> ranks;
                if (!FindPossibleStringMatchRegEx(lists, leaf.candidates, ranks))
                    continue;
                // Each hit replaces the previous one until a hit without displacement ends the
                // search, so otherwise the last one found is kept.
                found = true;
                best.position = p;
                best.ranks = ranks;
                best.regexIndex = k;
                best.diffCmpToRegexSum = rangeDistance(p, leaf.minStart, leaf.maxStart);
                if (best.diffCmpToRegexSum == 0)
                    break;
            }
            if (found)
                list.push_back(best);
        }
        earliest += lenMin(leaf);
        // An open repetition counts as 1000 repeats, which in practice leaves the upper bound to
        // the length of the text.
        latest += leaf.maxRepeat < 0 ? 1000 * leaf.candidateLength : lenMax(leaf);
    }
}

float VTRegex::CheckRecognitionResultUsingRegEx(const RegexCharMatchPositionsAndScoreInfo& result,
                                                std::vector<UnMatchRegExCharPositionInfo>& items)
{
    const int n = static_cast<int>(recognisedChars.size());
    // With more than two anchors, a result that placed none counts as a failure. With fewer, the
    // whole text is checked as a single gap.
    if (result.positions.empty() && anchors.size() > 2)
        return 0;
    if (n == 0)
        return 0;
    Anchors list;
    CalcFixedPositionAndRankAndRegExIndexVec(result, list);
    int errors = 0;
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        const PositionAndRankAndRegExIndex& e = list[i];
        const PositionAndRankAndRegExIndex& f = list[i + 1];
        for (size_t t = 0; t < e.ranks.size(); ++t) {
            // Rank 0 means that the recogniser's first choice already fits, so nothing has to be
            // reported.
            if (e.ranks[t] == 0 || e.regexIndex < 0 || e.regexIndex >= static_cast<int>(leaves.size()))
                continue;
            UnMatchRegExCharPositionInfo item;
            item.position = e.position + static_cast<int>(t);
            item.expectedStrings = &leaves[e.regexIndex].candidates;
            item.ranks.push_back(e.ranks[t]);
            item.offset = static_cast<int>(t);
            items.push_back(item);
        }
        // Anchors that touch have no gap between them. Only errors from gaps enter the score here;
        // alternatives used within anchors count further down through maxRank.
        if (f.position != e.position + spanOf(e))
            errors += CheckNonFixedRegExInfoBetweenFixedRegEx(e, f, items);
    }
    // With 20 characters and 3 errors this gives 85.
    float score = static_cast<float>(n - errors) / static_cast<float>(n) * 100.0f;
    int fixedAnchors = 0;
    for (const RegexElement& a : anchors)
        if (!a.candidates.empty())
            ++fixedAnchors;
    if (fixedAnchors > 0) {
        float sum = 0;
        for (const auto& p : result.positions) {
            if (p.ranks.empty())
                continue;
            const int miss = p.diffCmpToRegex + p.maxRank;
            // Displacement and rank together decide what an anchor is worth. Of two fixed anchors,
            // one perfect and one off by 1 give 1.5 of 2, or 75; averaged with a text score of 85
            // the result is 80. Class changes are left out of both the sum and the divisor.
            sum += miss == 0 ? 1.0f : miss == 1 ? 0.5f : miss == 2 ? 0.3f : 0.0f;
        }
        score = sum / static_cast<float>(fixedAnchors) * 100.0f * 0.5f + score * 0.5f;
    }
    if (!lengthFits(n)) {
        const float f = lengthFactor(n);
        // A text whose length factor is below one half gets -1, which is lower than the 0 returned
        // for empty text; otherwise the factor scales the score.
        score = f < 0.5f ? -1.0f : score * f;
    }
    return score;
}

float VTRegex::lengthFactor(int n) const
{
    // Guards the division below, where this sum is the divisor.
    if (minChars + maxChars <= 0)
        return 0.0f;
    // The distance to the nearer limit is set against the mean of the two limits. For 8 to 12
    // characters, a text of 14 is 2 off a mean of 10 and gets 0.8.
    return 1.0f - static_cast<float>(std::min(std::abs(n - maxChars), std::abs(n - minChars))) /
                      (static_cast<float>(minChars + maxChars) * 0.5f);
}

// Returns the number of errors between two neighbouring anchors, and adds an item for each
// character to be corrected. When no plausible division exists, the whole gap length is returned
// and no items are added.
int VTRegex::CheckNonFixedRegExInfoBetweenFixedRegEx(const PositionAndRankAndRegExIndex& first,
                                                     const PositionAndRankAndRegExIndex& second,
                                                     std::vector<UnMatchRegExCharPositionInfo>& items)
{
    const int leafCount = static_cast<int>(leaves.size());
    const bool classChange = second.ranks.empty() && second.regexIndex != leafCount;
    const int gapStart = first.position + spanOf(first);
    // The character under a class change belongs to the leaf before the border, so it is checked
    // as part of this gap.
    const int gapEnd = second.position + (classChange ? 1 : 0);
    // Overlapping anchors would give a negative length, which is treated as an empty gap.
    const int g = std::max(gapEnd - gapStart, 0);
    std::string text;
    // Characters without candidates are left out, so text can be shorter than g.
    for (int i = gapStart; i < gapStart + g; ++i)
        if (candidatesAt(i))
            text.push_back(topAt(i));
    const int firstLeaf = std::max(first.regexIndex + 1, 0);
    const int endLeaf = std::min(second.regexIndex + (classChange ? 1 : 0), leafCount);

    int minLen = 0, maxLen = 0;
    for (int k = firstLeaf; k < endLeaf; ++k) {
        minLen += lenMin(leaves[k]);
        maxLen += leaves[k].maxRepeat < 0 ? 1000 * leaves[k].candidateLength : lenMax(leaves[k]);
    }
    if (leafExpression(firstLeaf, endLeaf).MatchesWholeText(text))
        return 0;
    // excess is the signed distance from the allowed length: 3 characters where 5 to 7 are allowed
    // give -2, and 9 give 2.
    const int excess = g < minLen ? g - minLen : g > maxLen ? g - maxLen : 0;
    // Four or more characters too many or too few, or as many as the gap holds, rule out a repair.
    // An empty gap always returns 0 here, so the code below has at least one character to work
    // with.
    if (std::abs(excess) >= std::min(g, 4))
        return g;

    std::vector<std::vector<int>> options;
    for (int k = firstLeaf; k < endLeaf; ++k) {
        const RegexElement& leaf = leaves[k];
        // Open repetition is cut to a small number to keep the list of lengths short, but never
        // below what the leaf requires.
        const int hi = (leaf.maxRepeat < 0 || leaf.maxRepeat >= 1000) ? std::max(leaf.minRepeat, kOpenRepeat)
                                                                         : leaf.maxRepeat;
        std::vector<int> lengths;
        for (int r = std::max(leaf.minRepeat, 0); r <= hi; ++r)
            lengths.push_back(r * leaf.candidateLength);
        // lengthCombinations stops at the first length that is too long and so needs ascending
        // order.
        std::sort(lengths.begin(), lengths.end());
        options.push_back(lengths);
    }
    std::vector<std::vector<int>> combinations;
    std::vector<int> current;
    // The target is the nearest length that the pattern allows. With 9 characters and a maximum of
    // 7, the leaves first share 7, and the other 2 are handed out afterwards.
    lengthCombinations(options, 0, g - excess, current, combinations);
    const int leafNumber = endLeaf - firstLeaf;
    if (excess != 0) {
        std::vector<std::vector<int>> parts;
        std::vector<int> scratch;
        // The surplus or shortage is split in every possible way, and each split is tried on every
        // choice and order of leaves. An excess of 2 goes either to one leaf or as 1 and 1 to two
        // leaves.
        partitions(std::abs(excess), 1, scratch, parts);
        std::vector<std::vector<int>> spread;
        for (const auto& combination : combinations) {
            for (const auto& partition : parts) {
                const int k = static_cast<int>(partition.size());
                // Each part needs a leaf of its own.
                if (k > leafNumber)
                    continue;
                std::vector<std::vector<int>> chosen;
                selections(leafNumber, k, 0, scratch, chosen);
                for (auto& selection : chosen) {
                    std::vector<std::vector<int>> orders;
                    orderings(selection, 0, orders);
                    for (const auto& order : orders) {
                        std::vector<int> lengths = combination;
                        bool usable = true;
                        for (int t = 0; t < k && usable; ++t) {
                            lengths[order[t]] += excess > 0 ? partition[t] : -partition[t];
                            // A leaf that gives up characters has to keep at least one.
                            usable = lengths[order[t]] > 0;
                        }
                        if (usable && spread.size() < kMaxCombinations)
                            spread.push_back(lengths);
                    }
                }
            }
        }
        combinations.swap(spread);
    }
    if (combinations.empty())
        return g;

    // Up to 63 combinations are all evaluated; beyond that they are sampled evenly, 200 of them at
    // every sixth place.
    const size_t step = std::max<size_t>(1, combinations.size() / 32);
    // Starting below zero makes the first combination always count as the best so far, so
    // bestLengths is set once the loop has run. It points into combinations, which must stay
    // unchanged from here on.
    float bestTotal = -1;
    const std::vector<int>* bestLengths = nullptr;
    std::vector<int> bestFailed;
    for (size_t c = 0; c < combinations.size(); c += step) {
        const std::vector<int>& lengths = combinations[c];
        float total = 0;
        std::vector<int> failed;
        int at = gapStart;
        for (int k = 0; k < leafNumber; ++k) {
            const RegexElement& leaf = leaves[firstLeaf + k];
            std::string taken;
            for (int i = at; i < at + lengths[k]; ++i) {
                const std::vector<char>* cands = candidatesAt(i);
                if (!cands)
                    continue;
                taken.push_back((*cands)[0]);
                // A first choice that fits the leaf counts fully, the second half, and the third
                // 0.3.
                if (IsCharInPossibleStr(leaf.candidates, (*cands)[0]))
                    total += 1.0f;
                else if (cands->size() > 1 && IsCharInPossibleStr(leaf.candidates, (*cands)[1]))
                    total += 0.5f;
                else if (cands->size() > 2 && IsCharInPossibleStr(leaf.candidates, (*cands)[2]))
                    total += 0.3f;
            }
            // Each leaf is tested on its own, so that only the parts that really fail are examined
            // for corrections.
            if (!leafExpression(firstLeaf + k, firstLeaf + k + 1).MatchesWholeText(taken))
                failed.push_back(k);
            at += lengths[k];
        }
        if (total > bestTotal) {
            bestTotal = total;
            bestLengths = &lengths;
            bestFailed = failed;
        }
        // At most one point short of a perfect fit is good enough to end the search.
        if (total >= static_cast<float>(g - 1))
            break;
    }

    const size_t before = items.size();
    std::vector<int> offsets(leafNumber + 1, gapStart);
    // Running sums turn lengths into borders: from 4, the lengths 2 and 3 give 4, 6 and 9.
    for (int k = 0; k < leafNumber; ++k)
        offsets[k + 1] = offsets[k] + (*bestLengths)[k];
    for (int k : bestFailed) {
        const RegexElement& leaf = leaves[firstLeaf + k];
        const int L = std::max(leaf.candidateLength, 1);
        // Each step covers one repetition of the leaf. The last piece can be shorter when the leaf
        // was given a length that is not a multiple of L.
        for (int p = offsets[k]; p < offsets[k + 1]; p += L) {
            const int chunk = std::min(L, offsets[k + 1] - p);
            std::vector<const std::vector<char>*> lists;
            for (int t = 0; t < chunk; ++t)
                lists.push_back(candidatesAt(p + t));
            std::vector<int> ranks;
            if (FindPossibleStringMatchRegEx(lists, leaf.candidates, ranks)) {
                for (int t = 0; t < chunk; ++t) {
                    // The piece matches through its alternatives, so only characters that have to
                    // change from the first choice are reported.
                    if (ranks[t] == 0)
                        continue;
                    UnMatchRegExCharPositionInfo item;
                    item.position = p + t;
                    item.expectedStrings = &leaf.candidates;
                    item.ranks.push_back(ranks[t]);
                    item.offset = t;
                    items.push_back(item);
                }
                continue;
            }
            std::vector<int> ignored;
            bool reduced = false;
            // As few characters as possible are given up: first one, then two, and so on, always
            // keeping at least one.
            for (int count = 1; count < chunk && !reduced; ++count)
                reduced = ReduceCharNumToMatch(count, p, leaf, chunk, items, ignored);
            if (!reduced) {
                ignored.clear();
                // If nothing matches, the entire piece is reported.
                for (int t = 0; t < chunk; ++t)
                    ignored.push_back(t);
            }
            // These items carry no rank, because no recognised alternative fits; they only say
            // which strings were expected at this offset.
            for (int t : ignored) {
                UnMatchRegExCharPositionInfo item;
                item.position = p + t;
                item.expectedStrings = &leaf.candidates;
                item.offset = t;
                items.push_back(item);
            }
        }
    }
    // Each item added counts as one error for the caller.
    return static_cast<int>(items.size() - before);
}

bool VTRegex::ReduceCharNumToMatch(int count, int position, const RegexElement& leaf, int chunk,
                                   std::vector<UnMatchRegExCharPositionInfo>& items, std::vector<int>& ignored) const
{
    // A long leaf has exponentially many ways to drop characters: past the
    // combination limit the chunk is left unmatched rather than searched.
    if (selectionCount(chunk, count, kMaxCombinations) > kMaxCombinations)
        return false;
    std::vector<std::vector<int>> chosen;
    std::vector<int> scratch;
    selections(chunk, count, 0, scratch, chosen);
    // The same offsets are removed from the text and from each candidate, and the remainders are
    // compared. With ABC expected and AXC read, dropping offset 1 leaves AC on both sides. The
    // first selection that matches wins; if none does, items and ignored stay untouched.
    for (const std::vector<int>& selection : chosen) {
        std::vector<int> remaining;
        for (int t = 0; t < chunk; ++t)
            if (std::find(selection.begin(), selection.end(), t) == selection.end())
                remaining.push_back(t);
        std::vector<const std::vector<char>*> lists;
        for (int t : remaining)
            lists.push_back(candidatesAt(position + t));
        std::vector<std::string> strings;
        for (const std::string& s : leaf.candidates) {
            std::string reducedString;
            for (int t = 0; t < static_cast<int>(s.size()); ++t)
                if (std::find(selection.begin(), selection.end(), t) == selection.end())
                    reducedString.push_back(s[t]);
            strings.push_back(reducedString);
        }
        std::vector<int> ranks;
        if (!FindPossibleStringMatchRegEx(lists, strings, ranks))
            continue;
        for (size_t r = 0; r < remaining.size(); ++r) {
            if (ranks[r] == 0)
                continue;
            UnMatchRegExCharPositionInfo item;
            item.position = position + remaining[r];
            item.expectedStrings = &leaf.candidates;
            // The offset refers to the complete candidate, not to the shortened one that was
            // compared.
            item.ranks.push_back(ranks[r]);
            item.offset = remaining[r];
            items.push_back(item);
        }
        ignored = selection;
        return true;
    }
    return false;
}

void VTRegex::GetRegexCharUnMatchPositionsInfo(std::vector<RegexCharUnMatchPositionsInfo>& out)
{
    // Works on a copy of the first result, so the list must hold at least one.
    const RegexCharMatchPositionsAndScoreInfo r = GetRegexCharMatchPositionsAndScore()[0];
    const int n = static_cast<int>(recognisedChars.size());
    const int leafCount = static_cast<int>(leaves.size());
    // Holds the leaf each character was placed on, or -1 while it has none.
    std::vector<int> belongs(n, -1);
    for (int ch = 0; ch < n; ++ch) {
        for (size_t q = 0; q < r.positions.size(); ++q) {
            const PositionAndRankAndDiffCmpToRegex& pos = r.positions[q];
            const int covered = std::max<int>(1, static_cast<int>(pos.ranks.size()));
            if (ch < pos.position || ch >= pos.position + covered)
                continue;
            belongs[ch] = q < r.leafIndices.size() ? r.leafIndices[q] : pos.leafIndex;
            // A class change stands on a character that fits; it needs no edit.
            if (!pos.ranks.empty() && pos.ranks[ch - pos.position] != 0) {
                RegexCharUnMatchPositionsInfo info;
                info.position = ch;
                info.rank = pos.ranks[ch - pos.position];
                out.push_back(info);
            }
            // The first position that covers a character decides its leaf.
            break;
        }
    }
    // Unplaced characters, grouped when they share the leaves between the
    // same two placed neighbours.
    int rememberedL = INT_MIN, rememberedR = INT_MIN;
    std::vector<std::vector<int>> members;
    std::vector<size_t> owner;
    for (int ch = 0; ch < n; ++ch) {
        if (belongs[ch] >= 0)
            continue;
        // Without a placed neighbour on one side, the range of leaves reaches to that end of the
        // pattern.
        int L = -1, R = leafCount;
        for (int b = ch - 1; b >= 0; --b)
            if (belongs[b] >= 0) {
                L = belongs[b];
                break;
            }
        for (int a = ch + 1; a < n; ++a)
            if (belongs[a] >= 0) {
                R = belongs[a];
                break;
            }
        const bool newPair = L != rememberedL || R != rememberedR;
        // R - L == 2 leaves just one leaf between the neighbours, so each character gets its own
        // entry with that leaf. Otherwise the first character opens an entry with all the leaves
        // in between, such as 2, 3 and 4 for neighbours 1 and 5.
        if (R - L == 2 || newPair || out.empty()) {
            RegexCharUnMatchPositionsInfo info;
            info.position = ch;
            for (int leaf = L + 1; leaf <= R - 1; ++leaf)
                info.leafIndices.push_back(leaf);
            out.push_back(info);
            if (newPair) {
                rememberedL = L;
                rememberedR = R;
            }
            continue;
        }
        // The last entry is the one opened for this pair of neighbours. owner keeps its index, and
        // members, at the same place, the characters that share it.
        const size_t last = out.size() - 1;
        auto it = std::find(owner.begin(), owner.end(), last);
        if (it == owner.end()) {
            owner.push_back(last);
            members.push_back({out[last].position, ch});
        } else {
            members[it - owner.begin()].push_back(ch);
        }
    }
    // Each group shares its leaves out, the last characters taking the last.
    std::vector<RegexCharUnMatchPositionsInfo> spread;
    std::vector<bool> replaced(out.size(), false);
    for (size_t gi = 0; gi < owner.size(); ++gi) {
        const std::vector<int> leafList = out[owner[gi]].leafIndices;
        replaced[owner[gi]] = true;
        const std::vector<int>& chars = members[gi];
        const int g = static_cast<int>(chars.size());
        const int q = static_cast<int>(leafList.size());
        // A group has at least two characters, the one that opened it and one that joined, so g is
        // never zero. With 5 leaves for 2 characters, the last takes three and the first takes
        // two.
        const int per = q / g, rem = q % g;
        int end = q;
        for (int c = g - 1; c >= 0; --c) {
            const int take = per + (g - 1 - c < rem ? 1 : 0);
            RegexCharUnMatchPositionsInfo info;
            info.position = chars[c];
            for (int t = 0; t < take && end > 0; ++t)
                info.leafIndices.push_back(leafList[--end]);
            // With more characters than leaves, the foremost ones would go without and are given
            // the first leaf instead.
            if (info.leafIndices.empty() && !leafList.empty())
                info.leafIndices.push_back(leafList.front());
            spread.push_back(info);
        }
    }
    std::vector<RegexCharUnMatchPositionsInfo> kept;
    // Entries that opened a group give way to its shared-out ones, and sorting then restores the
    // order of the text.
    for (size_t i = 0; i < out.size(); ++i)
        if (!replaced[i])
            kept.push_back(out[i]);
    kept.insert(kept.end(), spread.begin(), spread.end());
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return a.position < b.position; });
    out.swap(kept);
}

std::pair<int, int> VTRegex::CheckRecognitionResultStartEndPositionByFixedRegEx(
    const RegexCharMatchPositionsAndScoreInfo& result, int maxLen)
{
    Anchors list;
    CalcFixedPositionAndRankAndRegExIndexVec(result, list);
    const int need = std::max(1, std::min(static_cast<int>(anchors.size()), 3));
    // The two sentinels do not count as anchors. At least one real anchor is needed, and up to
    // three when the pattern has that many.
    if (static_cast<int>(list.size()) - 2 < need)
        return {-1, -1};
    int lead = -1, end = -1;
    bool leadSet = false;
    for (size_t i = 1; i + 1 < list.size(); ++i) {
        const int leafIndex = list[i].regexIndex;
        if (leafIndex < 0 || leafIndex >= static_cast<int>(leaves.size()))
            continue;
        const RegexElement& leaf = leaves[leafIndex];
        // Only a leaf with a single possible start ties a place in the text to a place in the
        // pattern.
        if (leaf.candidates.size() > 5 || leaf.minStart != leaf.maxStart)
            continue;
        if (!leadSet) {
            // A leaf that starts at 4 in the pattern and is found at 7 gives a lead of 3. The lead
            // is negative if the text lacks characters at its beginning.
            lead = list[i].position - leaf.maxStart;
            leadSet = true;
        }
        // The end is taken from the last suitable anchor, the lead from the first, so each rests
        // on the nearest evidence. With maxLen 10 the same leaf gives 10 - 4 + 7 = 13.
        end = maxLen - leaf.maxStart + list[i].position;
    }
    return {lead, end};
}

}  // namespace veltrosan
