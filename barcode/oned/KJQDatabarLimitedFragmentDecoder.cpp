/*
 * Reads GS1 DataBar Limited: two data characters of 14 elements and 26 modules with a check
 * character of 18 modules between them. FindStartOrEnd locates all three spans in one step,
 * decodes both data characters and hands them out as start and stop units. DecodeFragmentInner
 * reads the check character from the widths it is given. TryGetDecodeResultStr needs the units in
 * the order left, check, right, verifies the checksum and joins the two values to a GTIN. A data
 * character's pattern keeps its value in charIdx and its weighted sum in value; the check
 * character's charIdx is the expected remainder mod 89.
 */
#include "oned/KJQDatabarLimitedFragmentDecoder.h"

#include <algorithm>

#include "oned/KJQOnedDecoderBase.h"
#include "oned/PatternFormatInfo.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kSpace = 0;
constexpr int kElements = 14;
constexpr int kCharacterModules = 26;
constexpr int kCheckModules = 18;
constexpr int kCheckLeadModules = 16;  // the check character's first 12 elements
// A guard element is one module; blur may widen it. The light beyond a guard
// holds the guard's own space and the margin.
constexpr float kMaxGuardModules = 2.5f;
constexpr float kMinMarginModules = 2.0f;
// How many values a character has: the last group's base 1996939 plus its 16632 values. Being long
// long, it also keeps the product with a left value out of int range trouble.
constexpr long long kLeftMultiplier = 2013571;
// A left value from here on, the base of the group with odd sum 15, marks linkage. The constant
// after it is 1000776 x 2013571, so taking it off the joined value equals taking 1000776 off the
// left one.
constexpr int kLinkageLeftValue = 1000776;
constexpr long long kLinkageValue = 2015133531096LL;

// multiplier is the number of even values in a group, and each base is the count of values in the
// groups before it: the first group has 6538 odd values x 28 = 183064.
constexpr DataBarCharacterGroup kGroups[7] = {
    {17, 6, 3, 28, 0},          {13, 5, 4, 728, 183064},     {9, 3, 6, 6454, 820064},
    {15, 5, 4, 203, 1000776},   {11, 4, 5, 2408, 1491021},   {19, 8, 1, 1, 1979845},
    {7, 1, 8, 16632, 1996939},
};

// 3^k mod 89: k = 0..13 weigh the left character, 14..27 the right one.
struct LimitedWeights {
    int values[2][kElements];
    constexpr LimitedWeights() : values()
    {
        // w is not reset between the sides, so the right character goes on at 3^14. The left
        // weights begin 1, 3, 9, 27, 81, 65.
        int w = 1;
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < kElements; ++i) {
                values[side][i] = w;
                w = w * 3 % 89;
            }
    }
};

constexpr LimitedWeights kWeights;

// (odd value, first even value, last even value, first check value) runs
// of the check-character lookup.
constexpr int kCheckRuns[][4] = {
    {0, 0, 20, 0},    {1, 0, 20, 21},   {2, 0, 1, 42},    {2, 3, 3, 44},    {2, 10, 10, 45},  {2, 15, 15, 46},
    {3, 0, 3, 47},    {3, 10, 16, 51},  {3, 19, 19, 58},  {6, 0, 4, 59},    {6, 6, 6, 64},    {6, 15, 20, 65},
    {10, 0, 7, 71},   {10, 10, 10, 79}, {15, 1, 5, 80},   {15, 7, 8, 85},   {15, 11, 11, 87}, {16, 1, 1, 88},
};

// Spreads the runs over a flat table indexed by odd value x 21 + even value: {2, 3, 3, 44} puts 44
// at 2 x 21 + 3 = 45.
struct CheckTable {
    int values[17 * 21];
    constexpr CheckTable() : values()
    {
        for (const auto& run : kCheckRuns)
            for (int even = run[1]; even <= run[2]; ++even)
                values[run[0] * 21 + even] = run[3] + even - run[1];
    }
};

constexpr CheckTable kCheckTable;

int SpanOf(const KJQIFragmentDecoder::Segments& runs, int from, int to)
{
    const auto& last = runs[static_cast<size_t>(to)];
    return last.normalizedStart + last.normalizedLength - runs[static_cast<size_t>(from)].normalizedStart;
}

// The symbol ends in one-module guards: a bar before the left character, a
// space and a bar after the right one, with light beyond them. A window whose
// bars go on past a guard lies inside another symbol; a row that ends at a
// guard says nothing against it.
bool GuardsEndSymbol(const KJQIFragmentDecoder::Segments& runs, int m, float x)
{
    const int count = static_cast<int>(runs.size());
    const auto modules = [&](int k) { return static_cast<float>(runs[static_cast<size_t>(k)].normalizedLength) / x; };
    // With the left character starting at run m, its guard bar is m - 1 and the margin m - 2. The
    // right character ends at m + 41; guard space, guard bar and margin follow. At 4 units a
    // module a guard may be up to 10 wide and a margin must be at least 8.
    const int ends[2][2] = {{m - 1, m - 2}, {m + 43, m + 44}};
    if (m + 42 < count && modules(m + 42) > kMaxGuardModules)
        return false;
    for (const auto& end : ends) {
        const int guard = end[0], margin = end[1];
        if (guard < 0 || guard >= count)
            continue;
        if (modules(guard) > kMaxGuardModules)
            return false;
        // The row's own first and last runs may be cut short by its ends.
        if (margin > 0 && margin < count - 1 && modules(margin) < kMinMarginModules)
            return false;
    }
    return true;
}

KJQDatabarLimitedFragmentDecoder* MakeDecoder()
{
    static KJQDatabarLimitedFragmentDecoder decoder;
    return &decoder;
}

}  // namespace

const int LIMITED_CHECK_PATTERNS[17 * 21] = {
#define KJQ_CHECK_ROW(r)                                                                                          \
    kCheckTable.values[21 * (r) + 0], kCheckTable.values[21 * (r) + 1], kCheckTable.values[21 * (r) + 2],          \
        kCheckTable.values[21 * (r) + 3], kCheckTable.values[21 * (r) + 4], kCheckTable.values[21 * (r) + 5],      \
        kCheckTable.values[21 * (r) + 6], kCheckTable.values[21 * (r) + 7], kCheckTable.values[21 * (r) + 8],      \
        kCheckTable.values[21 * (r) + 9], kCheckTable.values[21 * (r) + 10], kCheckTable.values[21 * (r) + 11],    \
        kCheckTable.values[21 * (r) + 12], kCheckTable.values[21 * (r) + 13], kCheckTable.values[21 * (r) + 14],   \
        kCheckTable.values[21 * (r) + 15], kCheckTable.values[21 * (r) + 16], kCheckTable.values[21 * (r) + 17],   \
        kCheckTable.values[21 * (r) + 18], kCheckTable.values[21 * (r) + 19], kCheckTable.values[21 * (r) + 20]
    KJQ_CHECK_ROW(0),  KJQ_CHECK_ROW(1),  KJQ_CHECK_ROW(2),  KJQ_CHECK_ROW(3),  KJQ_CHECK_ROW(4),  KJQ_CHECK_ROW(5),
    KJQ_CHECK_ROW(6),  KJQ_CHECK_ROW(7),  KJQ_CHECK_ROW(8),  KJQ_CHECK_ROW(9),  KJQ_CHECK_ROW(10), KJQ_CHECK_ROW(11),
    KJQ_CHECK_ROW(12), KJQ_CHECK_ROW(13), KJQ_CHECK_ROW(14), KJQ_CHECK_ROW(15), KJQ_CHECK_ROW(16),
#undef KJQ_CHECK_ROW
};

// Set by an initialiser that calls a function, so code in another source file that runs before
// main may still find it null.
KJQDatabarLimitedFragmentDecoder* const DatabarLimitedFragmentDecoder = MakeDecoder();

int KJQDatabarLimitedFragmentDecoder::GetcurrentIdx(int group, int evenValue, int oddValue)
{
    if (group < 0 || group >= 7)
        return -1;
    // Odd values step by the number of even values, which keeps the results of a group apart:
    // group 1 with odd 1 and even 5 gives 728 + 5 + 183064 = 183797.
    return oddValue * kGroups[group].multiplier + evenValue + kGroups[group].base;
}

int KJQDatabarLimitedFragmentDecoder::CalculateOneUnitChecksum(const int* elements, int side)
{
    // Side 0 selects the left weights and any other value the right ones; this decoder passes 2.
    // The sum is not reduced here, as the remainder is taken once both characters are added.
    const int* weights = kWeights.values[side == 0 ? 0 : 1];
    int sum = 0;
    for (int i = 0; i < kElements; ++i)
        sum += elements[i] * weights[i];
    return sum;
}

void KJQDatabarLimitedFragmentDecoder::GetPatternTab(PatternTable& out, bool, bool)
{
    out.elementCount = kElements;
}

bool KJQDatabarLimitedFragmentDecoder::JudgeDecodeResultsLength(void* decoder)
{
    const auto* d = static_cast<const KJQOnedDecoderBase*>(decoder);
    return d != nullptr && d->mDecodeResultUnitIndexes.size() == 3;
}

// Leaves pattern untouched when it answers false, which lets the caller go by the pattern's score
// instead of the answer.
bool KJQDatabarLimitedFragmentDecoder::DecodeStartOrEnd(DecodeFragmentInfo& info, OnedPattern& pattern, int* widths,
                                                        int span, int side)
{
    if (span <= 0)
        return false;
    int pairSums[kElements - 2];
    for (int i = 0; i < kElements - 2; ++i) {
        // Scales measured units to modules: at a span of 104, runs of 4 and 8 give 12 x 26 / 104 =
        // 3. In each group the widest odd and even element add up to 9, and no element is below 1,
        // hence the range 2 to 9.
        pairSums[i] = MathUtils::round(static_cast<float>(widths[i] + widths[i + 1]) * kCharacterModules /
                                       static_cast<float>(span));
        if (pairSums[i] < 2 || pairSums[i] > 9)
            return false;
    }
    int elements[kElements];
    GetElementsWidths(pairSums, elements, kCharacterModules, kElements / 2);
    int measured[kElements];
    std::copy(widths, widths + kElements, measured);
    // Rounded sums can fit together and still be far from the print, so the rebuilt elements are
    // scored against the runs.
    const int score = patternMatchVariance(info, measured, kElements, elements);
    if (score < 50)
        return false;
    int odd[7];
    int even[7];
    int oddSum = 0;
    for (int i = 0; i < 7; ++i) {
        odd[i] = elements[2 * i];
        even[i] = elements[2 * i + 1];
        oddSum += odd[i];
    }
    int group = -1;
    for (int g = 0; g < 7; ++g)
        if (kGroups[g].oddSum == oddSum)
            group = g;
    // The groups' odd sums are the odd numbers from 7 to 19; any other split of the 26 modules is
    // no character.
    if (group < 0)
        return false;
    const int vOdd = GetRSSvalue(odd, 7, kGroups[group].oddWidest, true);
    // GetElementsWidths settles its shift by a one-module element among these, so sets without one
    // are not numbered. The odd elements have no such rule.
    const int vEven = GetRSSvalue(even, 7, kGroups[group].evenWidest, false);
    OnedPattern decoded;
    std::copy(elements, elements + kElements, decoded.widths);
    decoded.elementCount = kElements;
    decoded.score = decoded.matchScore = score;
    decoded.charIdx = GetcurrentIdx(group, vEven, vOdd);
    decoded.value = CalculateOneUnitChecksum(elements, side);
    pattern = decoded;
    return true;
}

bool KJQDatabarLimitedFragmentDecoder::FindStartOrEnd(DecodeFragmentInfo& info, int first, int last,
                                                      std::vector<int>& unitsOut, std::vector<int>& otherUnits,
                                                      bool fromStart, bool)
{
    // One call from the row's start delivers both characters, so the end-side call has nothing to
    // add.
    if (!fromStart || first < 0 || info.segments == nullptr || info.decoder == nullptr || info.formatInfo == nullptr)
        return false;
    const Segments& runs = *info.segments;
    const int count = static_cast<int>(runs.size());
    if (last >= count)
        return false;
    int f = first;
    while (f <= last && runs[static_cast<size_t>(f)].color == kSpace)
        ++f;
    int l = last;
    while (l > 0 && l >= first && runs[static_cast<size_t>(l)].color == kSpace)
        --l;
    if (f > last || l <= 0 || l < f)
        return false;
    info.formatInfo->estimateModule = true;

    // m is the first run of the left character; starting at 1 leaves a run before it for the guard
    // bar.
    for (int m = 1; m < l; ++m) {
        if (m + 41 >= count)
            return false;
        const int left = SpanOf(runs, m, m + 13);
        const int check = SpanOf(runs, m + 14, m + 27);
        const int right = SpanOf(runs, m + 28, m + 41);
        // The three spans hold 26 + 18 + 26 = 70 modules. Spans of 104, 72 and 104 give x = 4 and
        // round to the required counts below. Those tests need the real module; moduleSize gets it
        // cut to an int.
        const float x = static_cast<float>(left + check + right) / 70.0f;
        if (x <= 0.0f)
            continue;
        info.formatInfo->moduleSize = static_cast<int>(x);
        // In runs of alternating colour m, m + 14 and m + 28 share a colour, so testing the check
        // character's first run for a space settles it for all three.
        if (MathUtils::round(static_cast<float>(left) / x) != kCharacterModules ||
            MathUtils::round(static_cast<float>(check) / x) != kCheckModules ||
            MathUtils::round(static_cast<float>(right) / x) != kCharacterModules ||
            runs[static_cast<size_t>(m + 14)].color != kSpace || !GuardsEndSymbol(runs, m, x))
            continue;
        int widths[2][kElements];
        for (int i = 0; i < kElements; ++i) {
            widths[0][i] = runs[static_cast<size_t>(m + i)].normalizedLength;
            widths[1][i] = runs[static_cast<size_t>(m + 28 + i)].normalizedLength;
        }
        // Both characters are measured against the left one's span.
        OnedPattern leftPattern;
        OnedPattern rightPattern;
        DecodeStartOrEnd(info, leftPattern, widths[0], left, 0);
        DecodeStartOrEnd(info, rightPattern, widths[1], left, 2);
        // One readable character is enough to fix the symbol's place. The other's unit is handed
        // out too, and a score of 0 in it makes TryGetDecodeResultStr refuse the symbol.
        if (leftPattern.score <= 50 && rightPattern.score <= 50)
            continue;
        KJQOnedDecoderBase& decoder = *info.decoder;
        // Both units are taken before fill looks either up by index, so a pool that grows on the
        // second one leaves no stale reference.
        const int leftIndex = TakeUnit(decoder);
        const int rightIndex = TakeUnit(decoder);
        const auto fill = [&](int index, int status, int from, OnedPattern& pattern) {
            OnedUnit& unit = decoder.mUnitPool[static_cast<size_t>(index)];
            pattern.startIdx = from;
            pattern.endIdx = from + 13;
            unit.status = status;
            unit.startIdx = from;
            unit.endIdx = from + 13;
            unit.score = pattern.matchScore;
            unit.candidates[0] = pattern;
        };
        fill(leftIndex, OUS_START, m, leftPattern);
        fill(rightIndex, OUS_STOP, m + 28, rightPattern);
        unitsOut.push_back(leftIndex);
        otherUnits.push_back(rightIndex);
        return true;
    }
    return false;
}

bool KJQDatabarLimitedFragmentDecoder::DecodeFragmentInner(DecodeFragmentInfo& info, int*, int* widths, bool&,
                                                           bool&, int&, OnedUnit& unit, OnedUnit&)
{
    if (widths == nullptr || info.formatInfo == nullptr)
        return false;
    // The last two of the 14 elements are taken as one module each without being measured, so 12
    // elements and 16 modules carry the reading.
    constexpr int kLead = 12;
    int s = 0;
    for (int i = 0; i < kLead; ++i)
        s += widths[i];
    if (s <= 0)
        return false;
    info.formatInfo->moduleSize = s / kCheckLeadModules;
    int pairSums[kLead - 2];
    for (int i = 0; i < kLead - 2; ++i) {
        pairSums[i] = MathUtils::round(static_cast<float>(widths[i] + widths[i + 1]) * kCheckLeadModules /
                                       static_cast<float>(s));
        // Elements of 1 to 3 modules make neighbour sums of 2 to 6.
        if (pairSums[i] < 2 || pairSums[i] > 6)
            return false;
    }
    int elements[kElements];
    GetElementsWidths(pairSums, elements, kCheckLeadModules, kLead / 2);
    int odd[6];
    int even[6];
    for (int i = 0; i < 6; ++i) {
        odd[i] = elements[2 * i];
        even[i] = elements[2 * i + 1];
        if (odd[i] < 1 || odd[i] > 3 || even[i] < 1 || even[i] > 3)
            return false;
    }
    // Eight modules can be laid out over six elements in Combins(7, 5) = 21 ways, which gives the
    // even range 0 to 20.
    const int vOdd = GetRSSvalue(odd, 6, 3, true);
    const int vEven = GetRSSvalue(even, 6, 3, true);
    // Values beyond the lookup belong to no check character.
    if (vOdd >= 17 || vEven >= 21)
        return false;
    int measured[kLead];
    std::copy(widths, widths + kLead, measured);
    const int score = patternMatchVariance(info, measured, kLead, elements);
    if (score < 30)
        return false;
    // Filled in after the scoring, which covers the 12 measured elements; they bring the stored
    // widths to 18 modules.
    elements[12] = elements[13] = 1;
    OnedPattern pattern;
    std::copy(elements, elements + kElements, pattern.widths);
    pattern.elementCount = kElements;
    pattern.score = pattern.matchScore = score;
    // For odd value 2 and even value 10 the index is 52 and the check value 45.
    pattern.charIdx = LIMITED_CHECK_PATTERNS[vOdd * 21 + vEven];
    unit.candidates[0] = pattern;
    unit.status = OUS_CHARACTER;
    unit.score = score;
    return true;
}

bool KJQDatabarLimitedFragmentDecoder::TryGetDecodeResultStr(void* decoderPtr, std::string& text, std::string&,
                                                             std::vector<int>* choices, std::vector<int>& widthsOut,
                                                             bool& linkage, int& minScore, int&)
{
    // Cleared before the first test, so each refusal leaves an empty text.
    text.clear();
    const ResultUnits units(decoderPtr);
    if (units.empty() || units.size() != 3)
        return false;
    units.decoder()->mScoreFactor = 2.0f;
    const OnedPattern* chosen[3] = {};
    size_t cursor = 0;
    minScore = 100;
    for (int k = 0; k < 3; ++k) {
        OnedUnit& unit = units[k];
        if (unit.candidates[0].score == 0)
            return false;
        chosen[k] = &unit.candidates[ChooseCandidateSlot(unit, choices, cursor)];
        minScore = std::min(minScore, chosen[k]->matchScore);
    }
    // The weighted sums are added before the remainder is taken: sums of 100 and 90 need a check
    // value of 190 % 89 = 12.
    if ((chosen[0]->value + chosen[2]->value) % 89 != units[1].candidates[0].charIdx)
        return false;
    widthsOut.clear();
    for (int k = 0; k < 3; ++k)
        widthsOut.insert(widthsOut.end(), units[k].candidates[0].widths, units[k].candidates[0].widths + kElements);
    // Left value 1000777 and right value 5 join to 2015135544672. Linkage takes off 2015133531096,
    // and the remaining 2013576 becomes the text 00000020135768, whose last 8 is the check digit.
    long long value = chosen[0]->charIdx * kLeftMultiplier + chosen[2]->charIdx;
    linkage = chosen[0]->charIdx >= kLinkageLeftValue;
    if (linkage)
        value -= kLinkageValue;
    text = GtinText(value);
    return !text.empty();
}

}  // namespace kjq
}  // namespace veltrosan
