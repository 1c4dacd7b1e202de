/*
 * Turns a pattern string into the tables that the matching code searches with. SetRegExStr drives
 * it: the pattern is split into elements, these are flattened into leaves, anchors are picked
 * among the leaves, offsets between anchors are recorded, and neighbouring anchors are grouped
 * into scored units. The order is fixed, because each stage reads the vectors the previous one
 * filled. An anchor is either a short fixed text or a class change, which has no candidates and
 * marks the border between two leaves.
 */
#include "falvex/VTRegex.h"

#include <algorithm>
#include <cstring>

#include "RegexMatchHelpers.h"
#include "RegexParser.h"
#include "falvex/VTRegexPattern.h"

namespace veltrosan {

namespace {

bool isFixed(const RegexElement& e)
{
    // Fixed means one to three candidates occurring exactly once. The emptiness test matters
    // because isSmall also accepts an element without candidates.
    return !e.candidates.empty() && e.candidates.size() <= 3 && e.minRepeat == 1 && e.maxRepeat == 1;
}
bool isSmall(const RegexElement& e) { return e.candidates.size() <= 3; }
bool isLong(const RegexElement& e) { return isSmall(e) && e.maxRepeat >= 6; }
bool isSingleKind(const RegexElement& e)
{
    // True only when exactly one of the four low bits is set, so a mixed class such as 3 fails.
    return e.classFlags == 1 || e.classFlags == 2 || e.classFlags == 4 || e.classFlags == 8;
}

int runValue(int lo, int hi)
{
    // A tenth of hi, rounded and capped at 6, then raised to at least lo: a run of 1 to 30
    // characters gives 3. The cap comes first, so a lo of 8 still returns 8.
    int v = std::min(static_cast<int>(hi * 0.1 + 0.5), 6);
    return std::max(v, lo);
}

}  // namespace

VTRegex::VTRegex(const std::string& patternText, int index)
    : minChars(0), maxChars(0), patternIndex(index), absoluteMode(false), bestUnit(0)
{
    SetRegExStr(patternText);
}

VTRegex::~VTRegex() = default;

void VTRegex::SetRegExStr(const std::string& patternText)
{
    // Setting the same text again keeps every table, including the unit contents already computed.
    if (patternText == pattern)
        return;
    absoluteMode = true;
    bestUnit = 0;
    minChars = 0;
    maxChars = 9999;
    elements.clear();
    anchors.clear();
    relativePositions.clear();
    units.clear();
    leaves.clear();
    unitContents.clear();
    unitResults.clear();
    m_expressions.clear();

    int runMin = 0, runMax = 0, leafCounter = 0;
    SplitRegex(patternText, runMin, runMax, elements, leafCounter, 0);
    CalcTotSubRegexElements(elements);
    CalcDiffRegexElementStatusPositionsAsFixedElements();
    CalcFixedRelativePosition();
    CalcCombinationUnits();
    pattern = patternText;
}

void VTRegex::CalcTotSubRegexElements(const std::vector<RegexElement>& list)
{
    // Depth-first order lists the leaves from left to right. Other methods use leafIndex directly
    // as an index into leaves, so this order has to agree with the numbering of the elements.
    for (const RegexElement& e : list) {
        if (e.subElements.empty())
            leaves.push_back(e);
        else
            CalcTotSubRegexElements(e.subElements);
    }
}

void VTRegex::ExtractFixedCharacterElements(const std::vector<RegexElement>& list)
{
    // An element that qualifies is taken whole and its children are not visited; only the others
    // are descended into.
    for (const RegexElement& e : list) {
        const bool longStrings =
            !e.candidates.empty() &&
            std::all_of(e.candidates.begin(), e.candidates.end(), [](const std::string& c) { return c.size() >= 2; });
        if ((e.candidates.size() == 1 || longStrings) && e.minRepeat == 1 && e.maxRepeat == 1)
            anchors.push_back(e);
        else
            ExtractFixedCharacterElements(e.subElements);
    }
}

int VTRegex::GetLocalizationNotConsistInFixElementNum() const
{
    int count = 0;
    // strchr also finds the terminating zero of its string, hence the separate test that keeps a
    // zero character from being counted.
    for (const RegexElement& a : anchors)
        if (a.candidates.size() == 1)
            for (char c : a.candidates[0])
                if (std::strchr(kRegexLocalizationNotConsistChars, c) && c != '\0')
                    ++count;
    return count;
}

RelativePosition VTRegex::GetRelativePosition(int fromLeaf, int toLeaf) const
{
    // find is used at both levels so that asking for an unknown pair inserts nothing; such a pair
    // yields a default RelativePosition.
    auto outer = relativePositions.find(fromLeaf);
    if (outer == relativePositions.end())
        return RelativePosition();
    auto inner = outer->second.find(toLeaf);
    return inner == outer->second.end() ? RelativePosition() : inner->second;
}

// Adds an anchor for the border between leaves index - 1 and index, and returns false if either
// side's run is too short to be told apart. leftRun and rightRun hold how many characters to
// examine on each side.
bool VTRegex::appendClassChange(size_t index, int runMin, int runMax)
{
    const RegexElement& prev = leaves[index - 1];
    const RegexElement& cur = leaves[index];
    int left = 6;
    if (!isLong(prev)) {
        // A preceding run of 1 to 12 characters gives 1 here and is refused, while one of exactly
        // 4 gives 4.
        left = runValue(runMin, runMax);
        if (left < 2)
            return false;
    }
    int right;
    if (isLong(cur)) {
        right = 6;
        // The value -2 is a mark, not a length. It tells the matcher to judge this side by
        // characters that do not belong to the long leaf across the border.
        left = -2;
    } else {
        int hmin = lenMin(cur), hmax = lenMax(cur);
        // Following leaves of the same class prolong the run: two leaves of exactly 2 and 3
        // characters count as 5.
        for (size_t j = index + 1; j < leaves.size() && leaves[j].classFlags == cur.classFlags; ++j) {
            hmin += lenMin(leaves[j]);
            hmax += lenMax(leaves[j]);
        }
        right = runValue(hmin, hmax);
        if (right < 2)
            return false;
    }
    if (isLong(prev))
        right = -2;
    RegexElement change;
    change.candidateLength = 1;
    change.minRepeat = change.maxRepeat = 1;
    change.leafIndex = static_cast<int>(index) - 1;
    // The anchor sits on the last character before the border, one before the start of cur, and
    // carries the index of the left leaf. Its candidates stay empty, which is how later code
    // recognises a class change.
    change.minStart = cur.minStart - 1;
    change.maxStart = cur.maxStart - 1;
    change.score = static_cast<int>((prev.score + cur.score) * 0.1);
    change.leftRun = left;
    change.rightRun = right;
    anchors.push_back(change);
    return true;
}

void VTRegex::CalcDiffRegexElementStatusPositionsAsFixedElements()
{
    if (leaves.empty())
        return;
    // runMin and runMax hold the length range of the run of same-class leaves that ends at the
    // previous leaf.
    int runMin = lenMin(leaves[0]), runMax = lenMax(leaves[0]);
    if (isFixed(leaves[0]))
        anchors.push_back(leaves[0]);
    for (size_t i = 1; i < leaves.size();) {
        const RegexElement& prev = leaves[i - 1];
        const RegexElement& cur = leaves[i];
        if (isFixed(cur)) {
            size_t j = i;
            while (j < leaves.size() && isFixed(leaves[j]))
                anchors.push_back(leaves[j++]);
            if (j >= leaves.size())
                return;
            runMin = lenMin(leaves[j]);
            runMax = lenMax(leaves[j]);
            // Leaf j opens a new run and the loop resumes after it, so no class change is tried
            // between the last fixed leaf and leaf j.
            i = j + 1;
            continue;
        }
        if (isLong(prev) || isLong(cur) ||
            (isSingleKind(prev) && isSingleKind(cur) && prev.classFlags != cur.classFlags)) {
            if (appendClassChange(i, runMin, runMax)) {
                runMin = lenMin(leaves[i]);
                runMax = lenMax(leaves[i]);
            }
        } else if (isSingleKind(prev) && isSingleKind(cur) && prev.classFlags == cur.classFlags) {
            runMin += lenMin(cur);
            runMax += lenMax(cur);
        } else {
            runMin = lenMin(cur);
            runMax = lenMax(cur);
        }
        ++i;
    }
}

void VTRegex::CalcFixedRelativePosition()
{
    for (size_t i = 0; i < anchors.size(); ++i) {
        const RegexElement& a = anchors[i];
        std::map<int, RelativePosition> inner;
        for (size_t j = 0; j < anchors.size(); ++j) {
            if (j == i)
                continue;
            const RegexElement& b = anchors[j];
            RelativePosition& r = inner[b.leafIndex];
            if (j > i) {
                r.minOffset = b.minStart - a.minStart;
                r.maxOffset = b.maxStart - a.maxStart;
            } else {
                // The ends swap when looking backwards, so that minOffset stays the smaller one.
                // With a at 2 to 5 and b at 0, the offsets are -5 to -2.
                r.minOffset = b.maxStart - a.maxStart;
                r.maxOffset = b.minStart - a.minStart;
            }
        }
        relativePositions[a.leafIndex] = inner;
    }
}

int VTRegex::CalculateCombinationElementsScore(int score, size_t anchor, const RelativePosition& offsets) const
{
    // w is how much the distance between the two anchors may vary. Scores 80 and 90 average 85,
    // which becomes 95 for a rigid distance, 90 for a w of 2 and 45 for a w above 10.
    const int w = offsets.maxOffset - offsets.minOffset;
    int result = (score + anchors[anchor].score) / 2;
    if (w == 0)
        result += 10;
    else if (w >= 1 && w <= 3)
        result += 5;
    else if (w == 4 || w == 5)
        result += 0;
    else if (w >= 6 && w <= 8)
        result -= 5;
    else if (w == 9 || w == 10)
        result -= 10;
    else
        result -= 40;
    return result;
}

int VTRegex::TryCombine(size_t next, int score, RegexCombinationUnit& unit)
{
    int d = score;
    for (size_t k = next; k < anchors.size(); ++k) {
        d = CalculateCombinationElementsScore(score, k,
                                              GetRelativePosition(anchors[k - 1].leafIndex, anchors[k].leafIndex));
        // A unit grows only while each new anchor strictly raises the score and keeps it at 80 or
        // more; the first one that fails ends the growth.
        if (!(d > score && d > 79))
            return d;
        unit.elements.push_back(anchors[k]);
        unit.score = d;
        unit.lastIndex = anchors[k].leafIndex;
        // Each intermediate length is stored as a unit of its own, so shorter combinations stay
        // available beside the longest.
        units.push_back(unit);
        score = d;
    }
    return d;
}

void VTRegex::CalcCombinationUnits()
{
    const size_t n = anchors.size();
    for (size_t i = 0; i < n; ++i) {
        RegexCombinationUnit unit;
        unit.elements.push_back(anchors[i]);
        unit.score = anchors[i].score;
        unit.firstIndex = unit.lastIndex = anchors[i].leafIndex;
        // Each anchor also forms a unit alone, whatever its score.
        units.push_back(unit);
        if (i + 1 >= n)
            continue;
        int d = CalculateCombinationElementsScore(
            unit.score, i + 1, GetRelativePosition(anchors[i].leafIndex, anchors[i + 1].leafIndex));
        if (d > unit.score && d > 79) {
            unit.elements.push_back(anchors[i + 1]);
            unit.score = d;
            unit.lastIndex = anchors[i + 1].leafIndex;
            units.push_back(unit);
            TryCombine(i + 2, d, unit);
        }
    }
    sortUnits();
}

void VTRegex::CalcFixedRegexCombinationVec()
{
    auto unitOf = [](std::vector<RegexElement>::const_iterator from, std::vector<RegexElement>::const_iterator to) {
        RegexCombinationUnit unit;
        unit.elements.assign(from, to);
        unit.firstIndex = from->leafIndex;
        unit.lastIndex = (to - 1)->leafIndex;
        for (const RegexElement& e : unit.elements)
            unit.score += e.score;
        return unit;
    };
    for (size_t begin = 0; begin < anchors.size();) {
        size_t end = begin + 1;
        while (end < anchors.size() && anchors[end].leafIndex == anchors[end - 1].leafIndex + 1)
            ++end;
        const auto first = anchors.cbegin() + static_cast<long>(begin);
        const auto last = anchors.cbegin() + static_cast<long>(end);
        units.push_back(unitOf(first, last));
        // A run of anchors A, B, C gives ABC, then A and BC, then AB and C; the middle anchor
        // alone is not listed.
        for (auto split = first + 1; split < last; ++split) {
            units.push_back(unitOf(first, split));
            units.push_back(unitOf(split, last));
        }
        begin = end;
    }
    sortUnits();
}

void VTRegex::sortUnits()
{
    std::stable_sort(units.begin(), units.end(),
                     [](const RegexCombinationUnit& a, const RegexCombinationUnit& b) { return a.score > b.score; });
    // Within a unit the strongest anchor comes first, and the search starts from it. The elements
    // are therefore not in pattern order, and the offset from one to the next can be negative.
    for (RegexCombinationUnit& unit : units)
        std::stable_sort(unit.elements.begin(), unit.elements.end(),
                         [](const RegexElement& a, const RegexElement& b) { return a.score > b.score; });
}

const std::vector<char>* VTRegex::candidatesAt(int position) const
{
    // Positions outside the text and characters without candidates both give null, so callers need
    // only one test. The pointer refers into recognisedChars and lasts only as long as that vector
    // is unchanged.
    if (position < 0 || position >= static_cast<int>(recognisedChars.size()))
        return nullptr;
    const std::vector<char>& c = recognisedChars[position].characters;
    return c.empty() ? nullptr : &c;
}

char VTRegex::topAt(int position) const
{
    const std::vector<char>* c = candidatesAt(position);
    return c ? (*c)[0] : '\0';
}

}  // namespace veltrosan
