/*
 * Types character rectangles by comparing the rows of neighbouring boxes. Two comparison functions
 * take a reference rectangle with a known level and return the level of its neighbour, or INT_MIN
 * for no answer. One does arithmetic on a scale of tall 0, short 1, descender 2 whose origin may
 * still be open; the word helpers seed that scale, shift it into place and turn levels into types.
 * The other works with real types and drives the check of candidate types, which spreads agreement
 * between neighbours. Levels live in relativeType and stay tentative until a type is set.
 */
#include <algorithm>
#include <cmath>

#include "falvex/VTCharRectTypeFilter.h"

namespace veltrosan {

namespace {

// Edge distances of two records: tops and bottoms are the rows of their
// top and bottom points.
struct PairGeometry {
    // The declaration order matters: members are initialised in this order, and dTop, dBot and dH
    // are computed from the rows and heights before them.
    int topA, topB, botA, botB, hA, hB, dTop, dBot, dH;

    PairGeometry(const VTCharRectInfoStruct& a, const VTCharRectInfoStruct& b)
        : topA(a.topPoint.y), topB(b.topPoint.y), botA(a.bottomPoint.y), botB(b.bottomPoint.y),
          hA(a.rect->height), hB(b.rect->height), dTop(std::abs(topA - topB)), dBot(std::abs(botA - botB)),
          dH(std::abs(hA - hB))
    {
    }
    // The strict comparison means that at most one edge counts as aligned; when both edges differ
    // equally, neither test holds.
    bool TopsAligned(int alignTol) const { return dTop < dBot && dTop <= alignTol; }
    bool BottomsAligned(int alignTol) const { return dBot < dTop && dBot <= alignTol; }
};

bool IsRealType(int t)
{
    return t >= CRT_TALL && t <= CRT_TALL_DESCENDER;
}

}  // namespace

// Returns the level of b from the level of a. A shared top or bottom moves the level by one, a
// full shift at equal height by two. The result can leave the range 0 to 2, because the levels of
// a word may be shifted later as a whole. Without a level on a there is nothing to build on, so
// INT_MIN comes back.
int VTCharRectTypeFilter::CalcRelativeCharType(const VTCharRectInfoStruct& a, VTCharRectInfoStruct& b, int alignTol,
                                               int stepTol)
{
    const int k = a.relativeType;
    if (k == INT_MIN)
        return INT_MIN;
    const PairGeometry g(a, b);
    if (g.dH <= stepTol) {
        // Rows shared by both boxes. With tops 10 and 20, bottoms 39 and 49 and heights of 30,
        // this is 60 - 39 = 21. For stepTol 6 both edges moved by 10 and the boxes still overlap,
        // so b lies two levels further down: tall 0 gives descender 2.
        const int overlap = g.hA + g.hB - (std::max(g.botA, g.botB) - std::min(g.topA, g.topB));
        if (std::min({g.dTop, g.dBot, overlap}) >= stepTol)
            return g.topA < g.topB ? k + 2 : k - 2;  // one shape shifted by a whole line
        return std::max(g.dTop, g.dBot) <= alignTol ? k : INT_MIN;
    }
    if (std::abs(g.dTop - g.dBot) >= stepTol) {
        // With a common top, the taller box reaches lower and so has the higher level: a descender
        // at 2 beside a shorter box gives 1. With a common bottom the direction is reversed: a
        // tall box at 0 beside a shorter one also gives 1. A tall descender has no place on this
        // three-step scale and is refused as reference.
        if (g.TopsAligned(alignTol))
            return a.type == CRT_TALL_DESCENDER ? INT_MIN : (g.hA >= g.hB ? k - 1 : k + 1);
        if (g.BottomsAligned(alignTol))
            return a.type == CRT_TALL_DESCENDER ? INT_MIN : (g.hA >= g.hB ? k + 1 : k - 1);
        return INT_MIN;
    }
    // One box centred in the other.
    if (std::abs(g.dTop - g.dBot) > alignTol || std::min(g.dTop, g.dBot) < stepTol)
        return INT_MIN;
    return g.hA > g.hB ? k : INT_MIN;
}

// Levels outside tall to descender are left alone, so a rectangle that the arithmetic pushed off
// the scale stays undecided. Existing types are not overwritten.
void VTCharRectTypeFilter::SetCharTypeByRelativeType(std::vector<VTCharRectInfoStruct*>& word)
{
    for (VTCharRectInfoStruct* info : word)
        if (info->type == CRT_UNDECIDED && info->relativeType >= CRT_TALL && info->relativeType <= CRT_DESCENDER)
            ResetCharRectInfoType(info, static_cast<VTCharRectType>(info->relativeType));
}

// Moves the levels of a word so that they match real types. Only the differences between levels
// are reliable at first, so the two most frequent levels and their average heights decide where
// the scale starts. Returns whether the evidence is strong enough to type the word by itself.
bool VTCharRectTypeFilter::CorrectRelativeType(std::vector<VTCharRectInfoStruct*>& word, int tol)
{
    int count[5] = {0, 0, 0, 0, 0}, sum[5] = {0, 0, 0, 0, 0};
    for (const VTCharRectInfoStruct* info : word)
        if (info->relativeType >= 0 && info->relativeType <= 4) {
            ++count[info->relativeType];
            sum[info->relativeType] += info->rect->height;
        }
    // On equal counts the lower level wins, both for main and for second.
    int main = -1, levels = 0;
    for (int l = 0; l < 5; ++l) {
        if (count[l] == 0)
            continue;
        ++levels;
        if (main < 0 || count[l] > count[main])
            main = l;
    }
    if (main < 0)
        return false;
    int second = -1;
    for (int l = 0; l < 5; ++l)
        if (l != main && count[l] > 0 && (second < 0 || count[l] > count[second]))
            second = l;
    int target = CRT_SHORT;
    bool result = false;
    if (second >= 0) {
        const int avgMain = sum[main] / count[main], avgSecond = sum[second] / count[second];
        // Example with tol 2: five boxes at level 2 average 20 rows, three at level 1 average 30.
        // The second level is clearly taller, so similar is false and the target is 1. The shift
        // of -1 makes the main level short and the second one tall.
        const bool similar = std::abs(avgSecond - avgMain) <= tol || avgSecond < avgMain;
        if (main > second)
            target = similar ? 2 : 1;
        else
            target = similar ? 0 : 1;
        result = true;
    }
    const int shift = target - main;
    // The shift is applied even when only one level exists and the method returns false; that
    // level then becomes short.
    if (shift != 0)
        for (VTCharRectInfoStruct* info : word)
            if (info->relativeType != INT_MIN)
                info->relativeType += shift;
    // One box on the second level could be an outlier, so it needs a second box there, at least
    // two on the main level, or a third level as support.
    if (second >= 0 && count[second] >= 2)
        return result;
    return result && (count[main] >= 2 || levels >= 3);
}

// Seeds levels in groups whose height is close to refHeight. Qualifying groups form a run as long
// as their rows do not jump by minJump or more; groups of another height in between are skipped
// and do not end the run. Runs with a single rectangle are no evidence and seed nothing.
void VTCharRectTypeFilter::InitPartRelativeTypeByHeight(std::vector<std::vector<VTCharRectInfoStruct*>>& groups,
                                                        std::vector<int>& heights, int value, int refHeight,
                                                        int heightTol, int minJump, bool largestRunOnly)
{
    bool seeded = false;
    for (const auto& g : groups)
        if (!g.empty() && g.front()->type != CRT_UNDECIDED)
            seeded = true;
    // Runs of qualifying groups, as lists of group indices.
    std::vector<std::vector<size_t>> runs;
    std::vector<int> runSizes;
    const VTCharRectInfoStruct* last = nullptr;
    for (size_t g = 0; g < groups.size() && g < heights.size(); ++g) {
        if (groups[g].empty() || std::abs(heights[g] - refHeight) > heightTol)
            continue;
        const VTCharRectInfoStruct* first = groups[g].front();
        if (last == nullptr || std::max(std::abs(first->topPoint.y - last->topPoint.y),
                                        std::abs(first->bottomPoint.y - last->bottomPoint.y)) >= minJump) {
            runs.emplace_back();
            runSizes.push_back(0);
        }
        runs.back().push_back(g);
        runSizes.back() += static_cast<int>(groups[g].size());
        last = groups[g].back();
    }
    size_t largest = 0;
    for (size_t r = 1; r < runs.size(); ++r)
        if (runSizes[r] > runSizes[largest])
            largest = r;
    if (runs.empty() || runSizes[largest] <= 1)
        return;
    const auto setLevels = [&](const std::vector<size_t>& run, int level) {
        for (size_t g : run)
            if (groups[g].front()->type == CRT_UNDECIDED)
                for (VTCharRectInfoStruct* info : groups[g])
                    info->relativeType = level;
    };
    // The largest run takes its level from its first typed group. If it has none but another group
    // is typed, nothing is seeded, since the default value could contradict that type.
    if (largestRunOnly) {
        int level = INT_MIN;
        for (size_t g : runs[largest])
            if (groups[g].front()->type != CRT_UNDECIDED) {
                level = groups[g].front()->type;
                break;
            }
        if (level == INT_MIN) {
            if (seeded)
                return;
            level = value;
        }
        setLevels(runs[largest], level);
        return;
    }
    for (size_t r = 0; r < runs.size(); ++r)
        if (runSizes[r] >= 2)
            setLevels(runs[r], value);
}

// Counterpart of CalcRelativeCharType for levels that already stand for real types. A fixed table
// replaces the one-step arithmetic, so tall descenders take part too, and pairs that the table
// does not know give INT_MIN.
int VTCharRectTypeFilter::CalcCharTypeByRelativePosition(const VTCharRectInfoStruct& a, VTCharRectInfoStruct& b,
                                                         int alignTol, int stepTol)
{
    const int k = a.relativeType;
    if (k == INT_MIN)
        return INT_MIN;
    const PairGeometry g(a, b);
    if (g.dH <= alignTol && std::max(g.dTop, g.dBot) <= alignTol)
        return k;
    if (g.dH <= stepTol)
        return std::min(g.dTop, g.dBot) < stepTol ? INT_MIN : (g.topA < g.topB ? k + 2 : k - 2);
    // One shared edge decides the pair. A short box with rows 30 to 49 beside a box with rows 20
    // to 49 has dBot 0 and dTop 10; the bottoms align and the neighbour is higher, so it is tall.
    if (std::abs(g.dTop - g.dBot) >= stepTol) {
        if (g.TopsAligned(alignTol)) {
            if (g.hA < g.hB)
                return k == CRT_SHORT ? CRT_DESCENDER : k == CRT_TALL ? CRT_TALL_DESCENDER : INT_MIN;
            return k == CRT_DESCENDER ? CRT_SHORT : k == CRT_TALL_DESCENDER ? CRT_TALL : INT_MIN;
        }
        if (g.BottomsAligned(alignTol)) {
            if (g.hA < g.hB)
                return k == CRT_SHORT ? CRT_TALL : k == CRT_DESCENDER ? CRT_TALL_DESCENDER : INT_MIN;
            return k == CRT_TALL ? CRT_SHORT : k == CRT_TALL_DESCENDER ? CRT_DESCENDER : INT_MIN;
        }
        return INT_MIN;
    }
    if (std::abs(g.dTop - g.dBot) > alignTol || std::min(g.dTop, g.dBot) < stepTol)
        return INT_MIN;
    if (k == CRT_TALL_DESCENDER && g.hA > g.hB)
        return CRT_SHORT;
    if (k == CRT_SHORT && g.hA < g.hB)
        return CRT_TALL_DESCENDER;
    return INT_MIN;
}

// Tests candidate levels against the neighbours until they settle, then types the undecided
// rectangles that were confirmed. Returns how many it typed. Rectangles typed on entry are fixed:
// they serve as anchors and their type is not changed here.
int VTCharRectTypeFilter::CheckRelativeTypeToRealType(std::vector<VTCharRectInfoStruct*>& row, int /*unused*/,
                                                      int alignTol, int stepTol)
{
    const size_t n = row.size();
    std::vector<char> fixed(n, 0), ok(n, 0);
    for (size_t i = 0; i < n; ++i)
        fixed[i] = row[i]->type != CRT_UNDECIDED;
    bool changed = true;
    // Only real changes count, so a pass that repeats the last one ends the
    // loop; the pass limit bounds suggestions that keep flipping.
    const auto setLevel = [&changed](VTCharRectInfoStruct* info, int level) {
        if (info->relativeType != level) {
            info->relativeType = level;
            changed = true;
        }
    };
    const auto setOk = [&changed, &ok](size_t i, char value) {
        if (ok[i] != value) {
            ok[i] = value;
            changed = true;
        }
    };
    for (int pass = 0; pass < 500 && changed; ++pass) {
        changed = false;
        for (size_t i = 0; i < n; ++i) {
            if (fixed[i] || (m_tallHeight > 0 && row[i]->rect->height > 1.8 * m_tallHeight))
                continue;
            const int left = i > 0 ? CalcCharTypeByRelativePosition(*row[i - 1], *row[i], alignTol, stepTol) : INT_MIN;
            const int right =
                i + 1 < n ? CalcCharTypeByRelativePosition(*row[i + 1], *row[i], alignTol, stepTol) : INT_MIN;
            const bool leftFirm = left != INT_MIN && fixed[i - 1];
            const bool rightFirm = right != INT_MIN && fixed[i + 1];
            const int cur = row[i]->relativeType;
            // Two anchors that agree make this rectangle an anchor as well, so certainty can
            // travel along the row. If they disagree, its level is withdrawn.
            if (leftFirm && rightFirm) {
                if (left == right) {
                    setLevel(row[i], left);
                    setOk(i, 1);
                    fixed[i] = 1;
                    changed = true;
                } else {
                    setLevel(row[i], INT_MIN);
                }
            } else if (leftFirm) {
                setLevel(row[i], left);
                setOk(i, 1);
                // The anchor on the left outweighs an open neighbour on the right. The cleared
                // neighbour cannot be an anchor, because a fixed one with a suggestion would have
                // made rightFirm true.
                if (right != INT_MIN && right != left && row[i + 1]->relativeType != INT_MIN) {
                    setLevel(row[i + 1], INT_MIN);
                    setOk(i + 1, 0);
                }
            } else if (rightFirm) {
                setLevel(row[i], right);
                setOk(i, 1);
                if (left != INT_MIN && left != right && row[i - 1]->relativeType != INT_MIN) {
                    setLevel(row[i - 1], INT_MIN);
                    setOk(i - 1, 0);
                }
            } else if (left == right && left != INT_MIN) {
                setLevel(row[i], left);
                setOk(i, 1);
            } else if (left != INT_MIN && cur == left) {
                setOk(i, 1);
                if (right != INT_MIN) {
                    setLevel(row[i + 1], INT_MIN);
                    setOk(i + 1, 0);
                }
            } else if (right != INT_MIN && cur == right) {
                setOk(i, 1);
                if (left != INT_MIN) {
                    setLevel(row[i - 1], INT_MIN);
                    setOk(i - 1, 0);
                }
            }
        }
    }
    int typed = 0;
    for (size_t i = 0; i < n; ++i) {
        // Rectangles typed on entry never get ok set, so their level is cleared here too, while
        // their type stays.
        if (!ok[i])
            row[i]->relativeType = INT_MIN;
        if (row[i]->type == CRT_UNDECIDED && IsRealType(row[i]->relativeType)) {
            ResetCharRectInfoType(row[i], static_cast<VTCharRectType>(row[i]->relativeType));
            ++typed;
        }
    }
    return typed;
}

// The order of the three loops sets the priority: candidates first, then held-back ids lose their
// level, and finally a type already set wins over both. Levels are rebuilt on each call, so it can
// run again once more rectangles are typed.
int VTCharRectTypeFilter::FilterGivenTypes(std::vector<VTCharRectType>& candidateTypes,
                                           std::vector<std::vector<int>>& heldBack)
{
    if (candidateTypes.size() != m_charRectInfos.size())
        return 0;
    for (size_t i = 0; i < m_charRectInfos.size(); ++i)
        m_charRectInfos[i].relativeType = IsRealType(candidateTypes[i]) ? static_cast<int>(candidateTypes[i]) : INT_MIN;
    for (size_t t = 0; t < 3 && t < heldBack.size(); ++t)
        for (int id : heldBack[t])
            if (id >= 0 && static_cast<size_t>(id) < m_charRectInfos.size())
                m_charRectInfos[static_cast<size_t>(id)].relativeType = INT_MIN;
    for (VTCharRectInfoStruct& info : m_charRectInfos)
        if (IsRealType(info.type))
            info.relativeType = info.type;
    int h = m_shortHeight > 0 ? m_shortHeight : m_peakHeight;
    const int d = static_cast<int>(EstimateHeightDelta(h));
    int typed = 0;
    for (auto& word : m_words)
        typed += CheckRelativeTypeToRealType(word, d, d, m_gapDelta);
    return typed;
}

}  // namespace veltrosan
