/*
 * Turns measured element widths of GS1 DataBar Expanded into finders and characters, and the units
 * a decoder has collected into an element string. DecodeFragmentInner takes one unit at a time: a
 * finder is matched against twelve patterns, a character is rounded to whole modules and turned
 * into one or more candidate values. TryGetDecodeResultStr later joins those values into a bit
 * string and tests the check character, the finder order and the claimed length. GetElementString
 * then expands the bits into AIs and their data. Weighted sums wait for that second stage because
 * they depend on the finder beside each character.
 */
#include "oned/KJQDatabarExpandedFragmentDecoder.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "classification/DataBarPatternTables.h"
#include "localization/KJQCalculatorCommon.h"
#include "oned/DecodeCommon.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/PatternFormatInfo.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

// A character is 17 modules wide over eight elements, so the odd and even element sums must add up
// to this.
constexpr int kModules = 17;

// The odd sum alone selects the group, and the even sum is then 17 minus it. Each base is where
// the previous group's values end: 87 odd values times 4 even ones fill 0 to 347, so the second
// group starts at 348.
constexpr DataBarCharacterGroup kGroups[5] = {
    {12, 7, 2, 4, 0}, {10, 5, 4, 20, 348}, {8, 4, 5, 52, 1388}, {6, 3, 6, 104, 2948}, {4, 1, 8, 204, 3988},
};

// Filled at compile time. The first index is a finder value from 0 to 11, and the finders,
// sequence check and weights all share that numbering.
struct ExpandedTables {
    int finders[12][5];
    int right[12][8];
    int left[12][8];
    constexpr ExpandedTables() : finders(), right(), left()
    {
        // Each base pattern yields two values, the even one as stored and the odd one mirrored:
        // value 3 is row 1 read backwards.
        for (int v = 0; v < 12; ++v)
            for (int i = 0; i < 5; ++i)
                finders[v][i] = DATABAR_EXPANDED_FINDER_PATTERNS[v / 2][v % 2 == 0 ? i : 4 - i];
        // The standard's weight row r is 3^(8r + i) mod 211; pair v's left
        // character takes row 2v - 1 and its right one row 2v.
        int weight = 1;
        // The weight runs on from row to row without a restart. Row 0 is 1, 3, 9, 27, 81, 32, 96,
        // 77, and row 1 begins with 77 * 3 mod 211 = 20.
        int rows[23][8] = {};
        for (int r = 0; r < 23; ++r)
            for (int i = 0; i < 8; ++i) {
                rows[r][i] = weight;
                weight = weight * 3 % 211;
            }
        for (int v = 0; v < 12; ++v)
            for (int i = 0; i < 8; ++i) {
                right[v][i] = 2 * v < 23 ? rows[2 * v][i] : 0;
                // Finder value 0 has the check character on its left, which takes no part in the
                // weighted sum, hence the zeros.
                left[v][i] = v > 0 ? rows[2 * v - 1][i] : 0;
            }
    }
};

constexpr ExpandedTables kTables;

// Gives the index into kGroups, or -1 for a sum no group has. Callers use the -1 as a sign that
// the odd elements were rounded wrongly.
int GroupOf(int oddSum)
{
    for (int g = 0; g < 5; ++g)
        if (kGroups[g].oddSum == oddSum)
            return g;
    return -1;
}

// Odd and even count from one, as the standard does, so the odd elements are at indexes 0, 2, 4
// and 6.
int OddSum(const int* elements)
{
    return elements[0] + elements[2] + elements[4] + elements[6];
}

int SumOf(const int* values, int n)
{
    int s = 0;
    for (int i = 0; i < n; ++i)
        s += values[i];
    return s;
}

// Writes the highest bit first and pads with zeros: value 5 in 4 bits becomes 0101.
void AppendBits(std::string& bits, int value, int len)
{
    for (int b = len - 1; b >= 0; --b)
        bits.push_back(((value >> b) & 1) != 0 ? '1' : '0');
}

// A symbol of n characters (the check character included) has one finder
// per pair, in the one order its length prescribes. Finders that break it
// were read from elements that are no such symbol's: one element off on a
// light-on-dark symbol, or a stretch from inside a longer one, where the
// check character can still pass by chance.
bool FindersFollowTheirSequence(const std::vector<const OnedUnit*>& finders, int characters)
{
    const int count = static_cast<int>(finders.size());
    constexpr int kSequences = static_cast<int>(std::size(FINDER_PATTERN_SEQUNECE));
    // Row count - 2 holds the sequence for count finders, so the range must be tested before the
    // table is read. Seven characters need four finders and use row 2.
    if (count != (characters + 1) / 2 || count < 2 || count - 2 >= kSequences)
        return false;
    const int* sequence = FINDER_PATTERN_SEQUNECE[count - 2];
    for (int k = 0; k < count; ++k)
        if (finders[static_cast<size_t>(k)]->candidates[0].value != sequence[k])
            return false;
    return true;
}

// The encodation method of the binary data (bit 0 is the linkage bit) and
// where its parts lie; method -1 when too few bits tell it.
struct Encodation {
    int method = -1;
    int compressedFrom = 0;
    int compressedBits = 0;
    int generalFrom = -1;
    // First of the two bits giving the symbol's character count (its
    // parity, then whether it exceeds 14); -1 for a fixed-length method.
    int lengthField = -1;
};

// The method prefix starts at bit 1 and has variable length, so the shortest prefixes are tested
// first. Offsets count from the start of the whole bit string, linkage bit included.
Encodation ReadEncodation(const std::string& bits)
{
    Encodation e;
    const int n = static_cast<int>(bits.size());
    if (n < 3)
        return e;
    if (bits[1] == '1') {
        e = {1, 4, 44, 48, 2};
    } else if (bits[2] == '0') {
        e = {0, 5, 0, 5, 3};
    } else {
        // The longest prefix, 0111xyz, ends at bit 7, so eight bits are needed before these
        // methods can be told apart.
        if (n < 8)
            return e;
        const int four = DecodeCommon::ReadBits(bits, 1, 4);
        const int five = DecodeCommon::ReadBits(bits, 1, 5);
        if (four == 0b0100 || four == 0b0101) {
            e = {four == 0b0100 ? 100 : 101, 5, 55, -1, -1};
        } else if (five == 0b01100 || five == 0b01101) {
            const bool currency = five == 0b01101;
            e = {currency ? 1101 : 1100, 8, currency ? 52 : 42, currency ? 60 : 50, 6};
        } else {
            // 0111xyz: the seven bits read as the decimal number 111xyz.
            const int xyz = DecodeCommon::ReadBits(bits, 5, 3);
            // Bits 01 with 00, 01, 100 and 101 after them are taken by the branches above, which
            // leaves 0111. With xyz = 101 the method becomes 111101.
            e = {111000 + (xyz >> 2) * 100 + ((xyz >> 1) & 1) * 10 + (xyz & 1), 8, 76, -1, -1};
        }
    }
    return e;
}

// The data tell the symbol's length: a variable-length method by the count
// field after it, a fixed-length one by its bits filling the characters
// exactly. One row of a stacked symbol can pass the check character and
// the finder sequence as a short symbol by chance; its data then still
// claim the whole symbol's length.
bool DataClaimTheirLength(const std::string& bits, int characters)
{
    const Encodation e = ReadEncodation(bits);
    if (e.method < 0)
        return false;
    // Methods 100 and 101 fill 5 + 55 = 60 bits, five data characters; the 111xyz ones fill 8 + 76
    // = 84 bits, seven data characters.
    if (e.lengthField < 0)
        return static_cast<int>(bits.size()) == e.compressedFrom + e.compressedBits;
    if (e.lengthField + 1 >= static_cast<int>(bits.size()))
        return false;
    const bool odd = bits[static_cast<size_t>(e.lengthField)] == '1';
    const bool over14 = bits[static_cast<size_t>(e.lengthField) + 1] == '1';
    // A symbol of 16 characters must carry the bits 01 here, and one of 7 characters the bits 10.
    return odd == (characters % 2 == 1) && over14 == (characters > 14);
}

KJQDatabarExpandedFragmentDecoder* MakeDecoder()
{
    // A function-local static is built at the first call, so the object exists by the time the
    // pointer below receives its address. Its lifetime is the program's, and nobody may delete it.
    static KJQDatabarExpandedFragmentDecoder decoder;
    return &decoder;
}

}  // namespace

// A C array cannot be initialised from another array, so these macros list each element. As
// kTables is constexpr, the public tables are constant-initialised and already filled when dynamic
// initialisation runs.
#define KJQ_ROW5(t, v) {t[v][0], t[v][1], t[v][2], t[v][3], t[v][4]}
#define KJQ_ROW8(t, v) {t[v][0], t[v][1], t[v][2], t[v][3], t[v][4], t[v][5], t[v][6], t[v][7]}
#define KJQ_TABLE12(R, t)                                                                                          \
    {R(t, 0), R(t, 1), R(t, 2), R(t, 3), R(t, 4), R(t, 5), R(t, 6), R(t, 7), R(t, 8), R(t, 9), R(t, 10), R(t, 11)}
const int EXPANDED_FINDER_PATTERNS[12][5] = KJQ_TABLE12(KJQ_ROW5, kTables.finders);
const int ELEMENT_WEIGHTS_RIGHT[12][8] = KJQ_TABLE12(KJQ_ROW8, kTables.right);
const int ELEMENT_WEIGHTS_LEFT[12][8] = KJQ_TABLE12(KJQ_ROW8, kTables.left);
#undef KJQ_TABLE12
#undef KJQ_ROW8
#undef KJQ_ROW5

KJQDatabarExpandedFragmentDecoder* const DatabarExpandedFragmentDecoder = MakeDecoder();

int KJQDatabarExpandedFragmentDecoder::GetcurrentIdx(int group, int evenValue, int oddValue, int)
{
    if (group < 0 || group >= 5)
        return -1;
    // Within a group the even value runs fastest. In group 1, an odd value of 3 and an even value
    // of 7 give 3 * 20 + 7 + 348 = 415.
    return oddValue * kGroups[group].multiplier + evenValue + kGroups[group].base;
}

const int* KJQDatabarExpandedFragmentDecoder::GetFinderPatternTable()
{
    // Hands out the base patterns, not the twelve-row table with the mirrored ones, so rows here
    // correspond to a finder value divided by two.
    return &DATABAR_EXPANDED_FINDER_PATTERNS[0][0];
}

long long KJQDatabarExpandedFragmentDecoder::GetStartOrEndPatternRange(const Segments&, int first, int last, bool,
                                                                       std::uint64_t, int)
{
    return PackRange(first, last);
}

bool KJQDatabarExpandedFragmentDecoder::JudgeDecodeResultsLength(void* decoder)
{
    // A cast from void applies no base-class offset, so the caller must pass the address of the
    // KJQOnedDecoderBase part itself. Null is answered with false.
    const auto* d = static_cast<const KJQOnedDecoderBase*>(decoder);
    // Six units are the least that pass, as many as four characters and their two finders make.
    return d != nullptr && d->mDecodeResultUnitIndexes.size() > 5;
}

// Returns the plain weighted sum, not reduced modulo 211; the caller reduces the total once.
// Elements must be in the order DecodeCharacter stores them, where right-hand characters are
// already reversed. A finder value outside 0 to 11 gives -1.
int KJQDatabarExpandedFragmentDecoder::CalculateOneUnitChecksum(const int* elements, int position, int finderValue)
{
    if (finderValue < 0 || finderValue >= 12)
        return -1;
    // Position 2 is the character left of its finder and position 1 the one right of it.
    const int* weights = position == 2 ? ELEMENT_WEIGHTS_LEFT[finderValue] : ELEMENT_WEIGHTS_RIGHT[finderValue];
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += elements[i] * weights[i];
    return sum;
}

// Two values share a letter and the digit tells the direction: value 3 gives {FPB2}.
std::string KJQDatabarExpandedFragmentDecoder::GetFinderPatternNo(int value)
{
    if (value < 0 || value >= 12)
        return std::string();
    std::string name = "{FP";
    name.push_back(static_cast<char>('A' + value / 2));
    name.push_back(value % 2 == 0 ? '1' : '2');
    return name + "}";
}

// The unit's runId, set by the caller, decides how many widths are read: five for a finder (0),
// eight for a character (1 or 2). Other ids are refused.
bool KJQDatabarExpandedFragmentDecoder::DecodeFragmentInner(DecodeFragmentInfo& info, int*, int* widths, bool&,
                                                            bool&, int&, OnedUnit& unit, OnedUnit&)
{
    if (widths == nullptr || info.formatInfo == nullptr)
        return false;
    if (unit.runId == 0)
        return DecodeFinder(info, widths, unit);
    if (unit.runId == 1 || unit.runId == 2)
        return DecodeCharacter(info, widths, unit.runId, unit);
    return false;
}

bool KJQDatabarExpandedFragmentDecoder::DecodeFinder(DecodeFragmentInfo& info, int* widths, OnedUnit& unit)
{
    // A finder is 15 modules wide. The estimate is stored in the shared formatInfo before any
    // pattern is scored.
    info.formatInfo->moduleSize = SumOf(widths, 5) / 15;
    int best = -1;
    int bestScore = 0;
    for (int v = 0; v < 12; ++v) {
        int measured[5];
        // Each scoring gets a fresh copy, so whatever it does to the widths stays out of the next
        // one.
        std::copy(widths, widths + 5, measured);
        const int score = patternMatchVariance(info, measured, 5, EXPANDED_FINDER_PATTERNS[v]);
        // A strict comparison keeps the lower value on a tie, and a score of 0 can never win.
        if (score > bestScore) {
            bestScore = score;
            best = v;
        }
    }
    if (best < 0 || bestScore <= 34)
        return false;
    OnedPattern pattern;
    std::copy(EXPANDED_FINDER_PATTERNS[best], EXPANDED_FINDER_PATTERNS[best] + 5, pattern.widths);
    pattern.elementCount = 5;
    pattern.score = pattern.matchScore = bestScore;
    // The value is the index into the weight tables and the number compared with the finder
    // sequence.
    pattern.charIdx = pattern.value = best;
    // Points into a table of static lifetime, so the unit can outlive this call.
    pattern.refPattern = EXPANDED_FINDER_PATTERNS[best];
    unit.candidates[0] = pattern;
    unit.status = OUS_CHARACTER;
    unit.score = bestScore;
    return true;
}

// Accepts a reading when its odd sum belongs to a group and its score exceeds 19. The pattern is
// filled in on success and left untouched otherwise.
bool KJQDatabarExpandedFragmentDecoder::DecodeOnePossiblePattern(DecodeFragmentInfo& info, int* widths, int* oddSet,
                                                                 int* evenSet, int* elements, int, int oddSum,
                                                                 OnedPattern& pattern)
{
    const int group = GroupOf(oddSum);
    if (group < 0)
        return false;
    int measured[8];
    std::copy(widths, widths + 8, measured);
    const int score = patternMatchVariance(info, measured, 8, elements);
    if (score <= 19)
        return false;
    const int vOdd = GetRSSvalue(oddSet, 4, kGroups[group].oddWidest, false);
    const int vEven = GetRSSvalue(evenSet, 4, kGroups[group].evenWidest, true);
    std::copy(elements, elements + 8, pattern.widths);
    pattern.elementCount = 8;
    pattern.score = pattern.matchScore = score;
    pattern.charIdx = GetcurrentIdx(group, vEven, vOdd, 0);
    // The weighted sum needs the neighbouring finder's value, unknown here; TryGetDecodeResultStr
    // fills it in.
    pattern.value = -1;
    return true;
}

bool KJQDatabarExpandedFragmentDecoder::DecodeCharacter(DecodeFragmentInfo& info, int* widths, int position,
                                                        OnedUnit& unit)
{
    int measured[8];
    std::copy(widths, widths + 8, measured);
    // A character right of its finder is read from its outer end inward, so it is turned round
    // here and both positions share the code below.
    if (position == 1)
        std::reverse(measured, measured + 8);
    const int sum = SumOf(measured, 8);
    if (sum <= 0)
        return false;
    const float module = static_cast<float>(sum) / kModules;
    info.formatInfo->moduleSize = static_cast<int>(module);

    Candidates found;
    // Works on copies of the odd and even elements, since the value routines take writable arrays
    // and the original elements are still needed for the pattern.
    const auto tryReading = [&](int* elements) {
        const int odd[4] = {elements[0], elements[2], elements[4], elements[6]};
        const int even[4] = {elements[1], elements[3], elements[5], elements[7]};
        int oddCopy[4] = {odd[0], odd[1], odd[2], odd[3]};
        int evenCopy[4] = {even[0], even[1], even[2], even[3]};
        OnedPattern pattern;
        if (!DecodeOnePossiblePattern(info, measured, oddCopy, evenCopy, elements, position, OddSum(elements),
                                      pattern))
            return false;
        found.Add(pattern);
        return true;
    };

    int elements[8];
    RoundElements(measured, 8, module, 1, elements);
    const int total = SumOf(elements, 8);
    if (total == kModules) {
        if (!tryReading(elements))
            DecodeByPairSums(info, measured, module, position, found);
    } else if (total == kModules - 1 || total == kModules + 1) {
        // The correction is +1 when one module is missing and -1 when there is one too many.
        const int d = kModules - total;
        // The odd sum shows which half is off. Odd 11 and even 5 total 16; 11 fits no group, so an
        // odd element gains the module and 12 results. Odd 10 and even 6 also total 16, but 10 is
        // valid, so an even element is corrected.
        const bool oddSet = GroupOf(OddSum(elements)) < 0;
        std::vector<int> listed;
        int best = 0;
        for (int j = oddSet ? 0 : 1; j < 8; j += 2) {
            // An element must keep at least one module.
            if (elements[j] + d <= 0)
                continue;
            int trial[8];
            int copy[8];
            std::copy(elements, elements + 8, trial);
            std::copy(measured, measured + 8, copy);
            trial[j] += d;
            const int score = patternMatchVariance(info, copy, 8, trial);
            // A new best empties the list, and later positions that score no better are appended.
            // Scores 40, 60, 50, 30 at indexes 0, 2, 4, 6 leave 2, 4, 6, so the best correction is
            // tried first and ambiguous ones survive as further candidates.
            if (score > best) {
                best = score;
                listed.assign(1, j);
            } else if (best != 0) {
                listed.push_back(j);
            }
        }
        for (int j : listed) {
            int trial[8];
            std::copy(elements, elements + 8, trial);
            trial[j] += d;
            tryReading(trial);
        }
    } else {
        // Rounding that is off by two or more modules cannot be mended by one element.
        DecodeByPairSums(info, measured, module, position, found);
    }
    if (found.count == 0)
        return false;
    for (int s = 0; s < found.count; ++s)
        unit.candidates[s] = found.items[s];
    unit.status = OUS_CHARACTER;
    unit.score = found.lastScore;
    return true;
}

// Reads the character from the widths of neighbouring element pairs. Ink spread widens a bar by
// what it takes from the space beside it, so a pair's sum holds steady where single elements do
// not. Adds at most one candidate to found.
void KJQDatabarExpandedFragmentDecoder::DecodeByPairSums(DecodeFragmentInfo& info, const int* measured, float module,
                                                         int position, Candidates& found)
{
    struct Alternative {
        int pair;
        int change;
    };
    int pairSums[6];
    std::vector<Alternative> alternatives;
    for (int i = 0; i < 6; ++i) {
        const float d = static_cast<float>(measured[i] + measured[i + 1]) / module;
        const float fraction = d - std::floor(d);
        // Sums close to a half may have been rounded the wrong way, so the other choice is noted:
        // 4.55 becomes 5 with the alternative 4, and 4.45 becomes 4 with the alternative 5.
        if (fraction >= 0.50f && fraction <= 0.58f)
            alternatives.push_back({i, -1});
        if (fraction >= 0.42f && fraction <= 0.50f)
            alternatives.push_back({i, +1});
        pairSums[i] = MathUtils::round(d);
        // A pair outside 2 to 9 modules ends the attempt with found unchanged.
        if (pairSums[i] < 2 || pairSums[i] > 9)
            return;
    }
    const auto decode = [&](int* elements) {
        const int odd[4] = {elements[0], elements[2], elements[4], elements[6]};
        const int even[4] = {elements[1], elements[3], elements[5], elements[7]};
        int oddCopy[4] = {odd[0], odd[1], odd[2], odd[3]};
        int evenCopy[4] = {even[0], even[1], even[2], even[3]};
        int widths[8];
        std::copy(measured, measured + 8, widths);
        OnedPattern pattern;
        if (DecodeOnePossiblePattern(info, widths, oddCopy, evenCopy, elements, position, OddSum(elements), pattern))
            found.Add(pattern);
    };

    size_t next = 0;
    for (;;) {
        int elements[8];
        KJQCalculatorCommon::GetElementsWidths(pairSums, elements, kModules, 4);
        // A zero element takes a module from its right neighbour, and the alternating signs keep
        // the pair sums from there on: 0, 3, 2 becomes 1, 2, 3, still with sums 3 and 5.
        for (int j = 0; j < 7; ++j)
            if (elements[j] == 0) {
                elements[j] = 1;
                for (int k = j + 1, sign = -1; k <= 6; ++k, sign = -sign)
                    elements[k] += sign;
            }
        bool positive = true;
        for (int e : elements)
            positive = positive && e > 0;
        int widths[8];
        std::copy(measured, measured + 8, widths);
        // The first reading to pass ends the search; decode still applies its own score limit of
        // 19.
        if (positive && GroupOf(OddSum(elements)) >= 0 && SumOf(elements, 8) == kModules &&
            patternMatchVariance(info, widths, 8, elements) > 15) {
            decode(elements);
            return;
        }
        if (next >= alternatives.size())
            break;
        // Changes accumulate: each retry keeps the earlier ones and adds the next alternative. The
        // growing index ends the loop.
        pairSums[alternatives[next].pair] += alternatives[next].change;
        ++next;
    }

    // No pair reading fits: the plain rounding, corrected by one module.
    int elements[8];
    RoundElements(measured, 8, module, 1, elements);
    const int total = SumOf(elements, 8);
    if (total == kModules - 1 || total == kModules + 1) {
        const int d = kModules - total;
        const int j = BestCorrection(info, measured, 8, elements, GroupOf(OddSum(elements)) < 0, d, nullptr);
        if (j >= 0)
            elements[j] += d;
    }
    // The group and score tests inside decide whether this last reading is kept.
    decode(elements);
}

// Puts the collected units through all checks before any text is built. The units must be in
// symbol order, starting with the check character. minScore is lowered as characters are visited,
// even if the result is refused later.
bool KJQDatabarExpandedFragmentDecoder::TryGetDecodeResultStr(void* decoderPtr, std::string& text, std::string&,
                                                              std::vector<int>* choices, std::vector<int>& widthsOut,
                                                              bool& linkage, int& minScore, int&)
{
    text.clear();
    const ResultUnits units(decoderPtr);
    if (units.empty())
        return false;
    units.decoder()->mScoreFactor = 2.0f;
    std::vector<OnedUnit*> characters;
    std::vector<const OnedUnit*> finders;
    for (int k = 0; k < units.size(); ++k) {
        OnedUnit& unit = units[k];
        // The element count separates the kinds: eight for a character, while the rest are taken
        // as finders. Both lists keep the symbol's order.
        if (unit.candidates[0].elementCount == 8)
            characters.push_back(&unit);
        else
            finders.push_back(&unit);
    }
    std::string bits;
    bits.reserve(12 * characters.size());
    int checkValue = -1;
    int sum = 0;
    size_t cursor = 0;
    for (size_t j = 0; j < characters.size(); ++j) {
        OnedUnit& unit = *characters[j];
        if (unit.candidates[0].score == 0)
            continue;
        OnedPattern& p = unit.candidates[ChooseCandidateSlot(unit, choices, cursor)];
        minScore = std::min(minScore, p.matchScore);
        // The first character is the check character: its value is kept for the comparison and
        // adds neither bits nor weight.
        if (j == 0) {
            checkValue = p.charIdx;
            continue;
        }
        // The check character and character 1 flank finder 0, characters 2 and 3 flank finder 1,
        // and so on.
        const size_t k = j % 2 == 1 ? (j - 1) / 2 : j / 2;
        if (k >= finders.size())
            return false;
        int elements[OnedPattern::kMaxElements];
        std::copy(p.widths, p.widths + OnedPattern::kMaxElements, elements);
        p.value = CalculateOneUnitChecksum(elements, unit.runId, finders[k]->candidates[0].value);
        sum += p.value;
        AppendBits(bits, p.charIdx, 12);
    }
    const int n = static_cast<int>(characters.size());
    // The check character encodes the length as well as the sum. With 6 characters and a sum of
    // 1000 it must be 211 * 2 + 1000 % 211 = 422 + 156 = 578.
    if (checkValue != 211 * (n - 4) + sum % 211 || !FindersFollowTheirSequence(finders, n) ||
        !DataClaimTheirLength(bits, n))
        return false;
    linkage = !bits.empty() && bits[0] == '1';
    widthsOut.clear();
    for (int k = 0; k < units.size(); ++k) {
        const OnedUnit& unit = units[k];
        const OnedPattern& p = unit.candidates[0];
        const int count = p.elementCount == 8 ? 8 : 5;
        // Right-hand characters were stored reversed, so they are turned back to give the widths
        // in left-to-right order.
        const bool reversed = count == 8 && unit.runId == 1;
        for (int e = 0; e < count; ++e)
            widthsOut.push_back(p.widths[reversed ? count - 1 - e : e]);
    }
    return GetElementString(text, bits);
}

bool KJQDatabarExpandedFragmentDecoder::GetElementString(std::string& text, const std::string& bits)
{
    const int n = static_cast<int>(bits.size());
    const Encodation e = ReadEncodation(bits);
    if (e.method < 0)
        return false;
    const int method = e.method, compressedFrom = e.compressedFrom, compressedBits = e.compressedBits;
    const int generalFrom = e.generalFrom;
    // This test also bounds both substr calls below, because the general part starts exactly where
    // the compressed part ends.
    if (n - compressedFrom < compressedBits)
        return false;
    const std::size_t start = text.size();
    GetCompressedData(text, bits.substr(static_cast<size_t>(compressedFrom), static_cast<size_t>(compressedBits)),
                      method);
    // Fixed-length methods have no general part, so the compressed data must form complete fields
    // on their own.
    if (generalFrom < 0)
        return DecodeCommon::StartsFieldsWithAIs(text, start);
    const std::string general = bits.substr(static_cast<size_t>(std::min(generalFrom, n)));
    const std::size_t compressedEnd = text.size();
    DecodeCommon::GetCompactionData(text, general, 0, DecodeCommon::kNumeric, false, nullptr);
    // Characters where an AI must stand: the bits were read under other
    // mode rules than the symbol was made with.
    if (DecodeCommon::StartsFieldsWithAIs(text, start))
        return true;
    // Some encoders write an explicit numeric latch after an FNC1 outside
    // the numeric mode; taken as implied, that latch is read as data. The
    // check character has covered the bits, so only their reading changes.
    std::string kept = text.substr(compressedEnd);
    text.resize(compressedEnd);
    if (DecodeCommon::GetCompactionData(text, general, 0, DecodeCommon::kNumeric, false, nullptr, true) >= 0 &&
        DecodeCommon::StartsFieldsWithAIs(text, start))
        return true;
    // When the second reading fails too, the first one's text is put back, although the result is
    // still false.
    text.replace(compressedEnd, std::string::npos, kept);
    return false;
}

void KJQDatabarExpandedFragmentDecoder::GetCompressedData(std::string& text, const std::string& bits, int method)
{
    if (method == 0)
        return;
    std::string gtin;
    int at = 0;
    if (method == 1) {
        if (bits.size() < 44)
            return;
        // Method 1 carries the GTIN's leading digit in four bits; the other methods imply a 9.
        gtin = std::to_string(DecodeCommon::ReadBits(bits, 0, 4));
        at = 4;
    } else {
        if (bits.size() < 40)
            return;
        gtin = "9";
    }
    // Each ten bits hold three digits, padded with zeros: 7 becomes 007. Four groups and the
    // leading digit make 13 digits, and the check digit, which is not encoded, is computed to
    // complete the 14.
    for (int g = 0; g < 4; ++g)
        DecodeCommon::AppendDigits(gtin, DecodeCommon::ReadBits(bits, at + 10 * g, 10), 3);
    text += "01" + gtin;
    text.push_back(GtinCheckDigit(gtin));
    const int n = static_cast<int>(bits.size());
    if ((method == 100 || method == 101) && n >= 55) {
        const int w = DecodeCommon::ReadBits(bits, 40, 15);
        if (method == 100) {
            text += "3103";
            DecodeCommon::AppendDigits(text, w, 6);
        } else {
            // One 15-bit number covers two AIs: 9999 is written as 3202009999, and 12345 as
            // 3203002345.
            text += w < 10000 ? "3202" : "3203";
            DecodeCommon::AppendDigits(text, w < 10000 ? w : w - 10000, 6);
        }
    } else if (method == 1100 && n >= 42) {
        text += "392";
        // Two bits give the AI's last digit, the price's decimal places. The price itself follows
        // from the general part, so nothing may be appended after this.
        text += std::to_string(DecodeCommon::ReadBits(bits, 40, 2));
    } else if (method == 1101 && n >= 52) {
        text += "393";
        text += std::to_string(DecodeCommon::ReadBits(bits, 40, 2));
        // Ten bits hold the three-digit currency code, which stands before the price.
        DecodeCommon::AppendDigits(text, DecodeCommon::ReadBits(bits, 42, 10), 3);
    } else if (method >= 111000 && method <= 111111 && n >= 76) {
        static const char* const kDateAis[4] = {"11", "13", "15", "17"};
        // The digits x and y pick the date AI and z picks the weight AI: method 111101 gives index
        // 2, so AI 15, with 320 for the weight.
        const int dateAi = (method / 100 % 10) * 2 + method / 10 % 10;
        std::string weight;
        DecodeCommon::AppendDigits(weight, DecodeCommon::ReadBits(bits, 40, 20), 6);
        // The first of the six digits is the AI's last digit, and the field after it needs six.
        // 212345 becomes 2012345, which after 310 reads as AI 3102 with 012345.
        weight.insert(1, "0");
        text += method % 10 == 0 ? "310" : "320";
        text += weight;
        const int date = DecodeCommon::ReadBits(bits, 60, 16);
        // Dates are packed as (year * 12 + month - 1) * 32 + day, so dividing by 384 gives the
        // year: 15 March of year 24 is 9295, and 9295 / 384 = 24. A year of 100 marks a missing
        // date, and its AI is left out too.
        if (date / 384 != 100) {
            text += kDateAis[dateAi];
            DecodeCommon::AppendDate(text, date);
        }
    }
}

}  // namespace kjq
}  // namespace veltrosan
