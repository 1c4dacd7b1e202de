/*
 * Turns the eight measured widths of a GS1 DataBar character into a data value and a checksum
 * portion, and joins six decoded units into the text of a symbol. DecodeFragmentInner handles one
 * unit, chosen by its run id, and leaves the result in candidate slot 0. TryGetDecodeResultStr
 * later picks a candidate for each of the four characters, reads the two finder values and lets
 * checkSuccess test the checksum and build the number. The units carry the data between the two
 * stages: charIdx holds the data value, value the checksum portion.
 */
#include "oned/KJQDataBarOmnidirectionalFragmentDecoder.h"

#include <algorithm>

#include "classification/DataBarPatternTables.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/PatternFormatInfo.h"

namespace veltrosan {
namespace kjq {

namespace {

// Groups 1..5 of the outside characters (16 modules), then 1..4 of the
// inside ones (15 modules).
constexpr DataBarCharacterGroup kGroups[9] = {
    {12, 8, 1, 1, 0},   {10, 6, 3, 10, 161}, {8, 4, 5, 34, 961}, {6, 3, 6, 70, 2015}, {4, 1, 8, 126, 2715},
    {5, 2, 7, 4, 0},    {7, 4, 5, 20, 336},  {9, 6, 3, 48, 1036}, {11, 8, 1, 81, 1516},
};
// GroupOf and GetcurrentIdx both split kGroups at this index, so it must move if an outside row is
// added or removed.
constexpr int kFirstInsideGroup = 5;

// Checksum weights mod 79 of the left outside, left inside, right inside
// and right outside characters (elements as the characters are read).
constexpr int kWeights[4][8] = {
    {1, 3, 9, 27, 2, 6, 18, 54},
    {4, 12, 36, 29, 8, 24, 72, 58},
    {64, 34, 23, 69, 49, 68, 46, 59},
    {16, 48, 65, 37, 32, 17, 51, 74},
};

// A combined value at or above this carries the linkage flag: 10000000000123 means linkage set and
// 123 as the data.
constexpr long long kLinkageValue = 10000000000000LL;

bool IsOutside(int position)
{
    return position == 0 || position == 5;
}

// The finder positions 1 and 4 have no weights and give -1, which DecodeFragmentInner uses to
// refuse the unit.
int WeightRow(int position)
{
    switch (position) {
    case 0:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    case 5:
        return 3;
    default:
        return -1;
    }
}

// The group of an odd-set sum at a position, -1 for none.
int GroupOf(int oddSum, bool outside)
{
    // Searching one half of the table keeps the two kinds apart: an odd-set sum of 8 is a group
    // for an outside character and none for an inside one.
    const int from = outside ? 0 : kFirstInsideGroup;
    const int to = outside ? kFirstInsideGroup : 9;
    for (int g = from; g < to; ++g)
        if (kGroups[g].oddSum == oddSum)
            return g;
    return -1;
}

// Odd counts from one, so the odd set is the first, third, fifth and seventh element, at indexes
// 0, 2, 4 and 6.
int OddSum(const int* elements)
{
    return elements[0] + elements[2] + elements[4] + elements[6];
}

KJQDataBarOmnidirectionalFragmentDecoder* MakeDecoder()
{
    // One instance serves all users of the exported pointer and lives until the program ends, so
    // callers must not delete it.
    static KJQDataBarOmnidirectionalFragmentDecoder decoder;
    return &decoder;
}

}  // namespace

KJQDataBarOmnidirectionalFragmentDecoder* const DataBarOmnidirectionalFragmentDecoder = MakeDecoder();

// The set that is multiplied differs: the odd value outside, the even value inside. An outside
// character of group 1 with odd value 2 and even value 3 gives 2 * 10 + 3 + 161 = 184. The bases
// leave no gaps, so outside values run from 0 to 2840 and inside ones from 0 to 1596.
int KJQDataBarOmnidirectionalFragmentDecoder::GetcurrentIdx(int group, int evenValue, int oddValue, int)
{
    if (group < 0 || group >= 9)
        return -1;
    const DataBarCharacterGroup& g = kGroups[group];
    return group < kFirstInsideGroup ? oddValue * g.multiplier + evenValue + g.base
                                     : evenValue * g.multiplier + oddValue + g.base;
}

const int* KJQDataBarOmnidirectionalFragmentDecoder::GetFinderPatternTable()
{
    return &DATABAR_FINDER_PATTERNS[0][0];
}

// The sum is not reduced here; checkSuccess takes the remainder once over all four. Each weight is
// three times the one before it mod 79, going through the rows in the order 0, 1, 3, 2: after 54
// comes 162 mod 79 = 4, after 58 comes 16, and after 74 comes 64.
int KJQDataBarOmnidirectionalFragmentDecoder::CalculateOneUnitChecksum(const int* elements, int position)
{
    const int row = WeightRow(position);
    if (row < 0)
        return 0;
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += elements[i] * kWeights[row][i];
    return sum;
}

bool KJQDataBarOmnidirectionalFragmentDecoder::DecodeFragmentInner(DecodeFragmentInfo& info, int*, int* widths,
                                                                   bool&, bool&, int&, OnedUnit& unit, OnedUnit&)
{
    const int position = unit.runId;
    if (widths == nullptr || info.formatInfo == nullptr || WeightRow(position) < 0)
        return false;
    // A copy is taken because the reversal below must not disturb the caller's widths.
    int measured[8];
    std::copy(widths, widths + 8, measured);
    // Left inside and right outside characters run right to left.
    if (position == 2 || position == 5)
        std::reverse(measured, measured + 8);
    const bool outside = IsOutside(position);
    const int modules = outside ? 16 : 15;
    int sum = 0;
    for (int w : measured)
        sum += w;
    // Whole-number division: an outside character 50 wide gives a module of 3, and one narrower
    // than 16 gives 0 and is refused.
    const int module = sum / modules;
    if (sum <= 0 || module <= 0)
        return false;
    // Stored before the later checks, so moduleSize changes even when the character is then
    // refused.
    info.formatInfo->moduleSize = module;

    int elements[8];
    RoundElements(measured, 8, static_cast<float>(module), 0, elements);
    int total = 0;
    for (int e : elements)
        total += e;
    // Rounding may miss the fixed module count by one, which can be repaired; a larger difference
    // is taken as a misread.
    const int d = modules - total;
    if (d > 1 || d < -1)
        return false;
    if (d != 0) {
        // Valid odd sums lie two apart, so changing an odd element by one module would spoil a
        // valid sum. With an outside odd sum of 10 and an even sum of 5, the missing module
        // belongs to the even set; with 9 and 6 it belongs to the odd set.
        const bool oddValid = GroupOf(OddSum(elements), outside) >= 0;
        const int j = BestCorrection(info, measured, 8, elements, !oddValid, d, nullptr);
        if (j < 0)
            return false;
        elements[j] += d;
    }
    // Looked up again because the correction may have changed the odd sum. This also refuses
    // characters whose total was right but whose odd sum fits no group.
    const int group = GroupOf(OddSum(elements), outside);
    if (group < 0)
        return false;
    const int score = patternMatchVariance(info, measured, 8, elements);
    // A score of 0 marks a character as unread in TryGetDecodeResultStr, so a stored pattern must
    // score above it.
    if (score <= 0)
        return false;
    const int odd[4] = {elements[0], elements[2], elements[4], elements[6]};
    const int even[4] = {elements[1], elements[3], elements[5], elements[7]};
    const DataBarCharacterGroup& g = kGroups[group];
    const int vOdd = GetRSSvalue(odd, 4, g.oddWidest, outside);
    const int vEven = GetRSSvalue(even, 4, g.evenWidest, !outside);

    OnedPattern pattern;
    std::copy(elements, elements + 8, pattern.widths);
    pattern.elementCount = 8;
    pattern.score = pattern.matchScore = score;
    pattern.charIdx = GetcurrentIdx(group, vEven, vOdd, position);
    pattern.value = CalculateOneUnitChecksum(elements, position);
    unit.candidates[0] = pattern;
    unit.status = OUS_CHARACTER;
    unit.score = score;
    return true;
}

bool KJQDataBarOmnidirectionalFragmentDecoder::JudgeDecodeResultsLength(void* decoder)
{
    const auto* d = static_cast<const KJQOnedDecoderBase*>(decoder);
    return d != nullptr && d->mDecodeResultUnitIndexes.size() == 6;
}

bool KJQDataBarOmnidirectionalFragmentDecoder::checkSuccess(const int* values, const int* portions,
                                                            std::string& text, int finderPair, bool& linkage)
{
    // Folds the 81 finder pairs onto the 79 remainders: 8 and 9 both give 8, 72 and 73 both give
    // 71, and 80 gives 78.
    int check = finderPair;
    if (finderPair > 8)
        --check;
    if (finderPair > 72)
        --check;
    const int sum = portions[0] + portions[1] + portions[2] + portions[3];
    if (check != sum % 79)
        return false;
    // Mixed-radix number: 1597 is the count of inside values and 4537077 = 2841 * 1597 the count
    // of values in one half. The right half takes its outside character, values[3], as the high
    // digit. The product needs 64 bits.
    long long value = (static_cast<long long>(values[0]) * 1597 + values[1]) * 4537077LL +
                      (static_cast<long long>(values[3]) * 1597 + values[2]);
    linkage = value >= kLinkageValue;
    if (linkage)
        value -= kLinkageValue;
    // Four characters reach past twice 10^13, where no symbol has data: a
    // misread, which would print fifteen digits.
    if (value >= kLinkageValue)
        return false;
    text = GtinText(value);
    return true;
}

bool KJQDataBarOmnidirectionalFragmentDecoder::TryGetDecodeResultStr(void* decoderPtr, std::string& text,
                                                                     std::string&, std::vector<int>* choices,
                                                                     std::vector<int>& widthsOut, bool& linkage,
                                                                     int& minScore, int&)
{
    text.clear();
    const ResultUnits units(decoderPtr);
    if (units.empty() || units.size() != 6)
        return false;
    units.decoder()->mScoreFactor = 2.0f;
    const int characters[4] = {0, 2, 3, 5};
    int values[4] = {};
    int portions[4] = {};
    const OnedPattern* chosen[6] = {};
    size_t cursor = 0;
    minScore = 100;
    for (int k = 0; k < 4; ++k) {
        OnedUnit& unit = units[characters[k]];
        // An unread character keeps value and portion 0, and its widths are later taken from slot
        // 0.
        if (unit.candidates[0].score == 0)
            continue;
        const OnedPattern& p = unit.candidates[ChooseCandidateSlot(unit, choices, cursor)];
        minScore = std::min(minScore, p.matchScore);
        values[k] = p.charIdx;
        portions[k] = p.value;
        chosen[characters[k]] = &p;
    }
    // Finder values come from slot 0 whatever choices says, so alternative choices vary the
    // characters alone.
    const int finderPair = 9 * units[1].candidates[0].value + units[4].candidates[0].value;
    if (!checkSuccess(values, portions, text, finderPair, linkage)) {
        text.clear();
        return false;
    }
    widthsOut.clear();
    for (int position = 0; position < 6; ++position) {
        const OnedPattern& p = chosen[position] != nullptr ? *chosen[position] : units[position].candidates[0];
        const int count = position == 1 || position == 4 ? 5 : 8;
        // Puts the widths back into left-to-right order, undoing the reversal DecodeFragmentInner
        // made for positions 2 and 5. The result has 4 * 8 + 2 * 5 = 42 entries, the count
        // GetBitMatrix of the stacked decoder requires.
        const bool reversed = position == 2 || position == 4 || position == 5;
        for (int e = 0; e < count; ++e)
            widthsOut.push_back(p.widths[reversed ? count - 1 - e : e]);
    }
    return !text.empty();
}

long long KJQDataBarOmnidirectionalFragmentDecoder::GetStartOrEndPatternRange(const Segments& runs, int first,
                                                                              int last, bool fromStart,
                                                                              std::uint64_t format, int)
{
    // The Truncated flag is masked out, so both variants search the side the caller asked for.
    // Other formats ignore fromStart: both ends must be found, and the result joins the high part
    // of the start range with the low part of the end range.
    if ((format & ~static_cast<std::uint64_t>(BF_GS1_DATABAR_TRUNCATED)) == BF_GS1_DATABAR_OMNIDIRECTIONAL)
        return KJQIFragmentDecoder::GetStartOrEndPatternRange(runs, first, last, fromStart, format, 2);
    const long long start = KJQIFragmentDecoder::GetStartOrEndPatternRange(runs, first, last, true, 0, 4);
    const long long end = KJQIFragmentDecoder::GetStartOrEndPatternRange(runs, first, last, false, 0, 4);
    if (start < 0 || end < 0)
        return -1;
    return PackRange(RangeHigh(start), RangeLow(end));
}

std::string KJQDataBarOmnidirectionalFragmentDecoder::GetFinderPatternNo(int value)
{
    if (value < 0 || value > 8)
        return std::string();
    return "{FP" + std::to_string(value) + "}";
}

}  // namespace kjq
}  // namespace veltrosan
