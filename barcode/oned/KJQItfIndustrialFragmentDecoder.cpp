#include "oned/KJQItfIndustrialFragmentDecoder.h"

#include <algorithm>
#include <cstdlib>

#include "falvex/BarcodeFormats.h"
#include "oned/FragmentDecoderFamilies.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/KeptFragmentStep.h"
#include "oned/PatternFormatInfo.h"

namespace veltrosan {
namespace kjq {

const int ITF_INDUSTRY25_MIDDLE_PATTERNS[kTwoOfFiveRows * kTwoOfFiveElements] = {
    1, 1, 3, 3, 1,  // 0
    3, 1, 1, 1, 3,  // 1
    1, 3, 1, 1, 3,  // 2
    3, 3, 1, 1, 1,  // 3
    1, 1, 3, 1, 3,  // 4
    3, 1, 3, 1, 1,  // 5
    1, 3, 3, 1, 1,  // 6
    1, 1, 1, 3, 3,  // 7
    3, 1, 1, 3, 1,  // 8
    1, 3, 1, 3, 1,  // 9
};

const int ITF_INDUSTRY_HASH[kTwoOfFiveHashSize] = {
    -1, -1, -1, 7,  -1, 4,  0,  -1, -1, 2,  9,  -1, 6,  -1, -1, -1,
    -1, 1,  8,  -1, 5,  -1, -1, -1, 3,  -1, -1, -1, -1, -1, -1, -1,
};

const PatternTable ITFTable = {ITF_INDUSTRY25_MIDDLE_PATTERNS, kTwoOfFiveRows, kTwoOfFiveElements,
                               static_cast<int>(BF_ITF), nullptr, nullptr, ITF_INDUSTRY_HASH, nullptr};
const PatternTable INDUSTRY25Table = {ITF_INDUSTRY25_MIDDLE_PATTERNS, kTwoOfFiveRows, kTwoOfFiveElements,
                                      static_cast<int>(BF_INDUSTRIAL_25), nullptr, nullptr, ITF_INDUSTRY_HASH,
                                      nullptr};

namespace {

struct GuardRows {
    int start;
    int stop;
};

GuardRows GuardRowsOf(std::uint64_t format)
{
    if (format == BF_ITF)
        return {6, 4};
    if (format == BF_MATRIX_25)
        return {11, 9};
    return {8, 6};
}

// A space of Industrial 2 of 5 may be at most this many narrow widths.
constexpr float kIndustrialSpaceLimit = 2.5f;

KJQItfIndustrialFragmentDecoder* MakeItfIndustrial()
{
    static KJQItfIndustrialFragmentDecoder decoder;
    RegisterFamilyFragmentDecoder(FragmentDecoderFamily::ItfIndustrial, &decoder);
    return &decoder;
}

int HashIndex(int p, int q)
{
    return (1 << (4 - p)) + (1 << (4 - q));
}

// Every other element from first: the bars (0) or the spaces (1) of a step.
void TakeEveryOther(const int* from, int first, int* to)
{
    for (int k = 0; k < kTwoOfFiveElements; ++k)
        to[k] = from[first + 2 * k];
}

// Calls visit(p, q) with the positions of the wide pairs a digit's five
// elements (order widest first) may have, until it returns false: the two
// widest, or when the second and third widest are too close to call, the
// three pairs among the three widest.
template <typename Visit>
void ForEachWidePair(const PatternFormatInfo& f, const int* elements, const int* order, Visit visit)
{
    const int second = elements[order[1]];
    const int third = elements[order[2]];
    if (second - third > (f.wideWidth - f.narrowWidth) * 0.5f || f.wideWidth < 3) {
        visit(order[1], order[0]);
        return;
    }
    const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& pair : pairs)
        if (!visit(order[pair[0]], order[pair[1]]))
            return;
}

// The wide elements of a symbol are all about one width: a digit's two wide
// ones may differ by half the gap between the narrow and the wide width and
// a pixel and a half of rounding. Blurred blocks of other symbols, cut into
// fives, keep wide ones of two sizes.
bool WidesAgree(const PatternFormatInfo& f, int first, int second)
{
    const int gap = f.wideWidth - f.narrowWidth;
    if (gap <= 0)
        return true;
    const int pixel = f.pixelScale > 0 ? f.pixelScale : 0;
    return 2 * std::abs(first - second) <= gap + 3 * pixel;
}

// The narrow and wide widths five elements of one digit show by themselves
// (order widest first: its two widest are the wide ones); false unless the
// two kinds stand clearly apart.
bool OwnTwoWidths(const int* elements, const int* order, int& narrow, int& wide)
{
    const int smallestWide = elements[order[1]];
    const int widestNarrow = elements[order[2]];
    narrow = (elements[order[2]] + elements[order[3]] + elements[order[4]]) / 3;
    wide = (elements[order[0]] + elements[order[1]]) / 2;
    return narrow > 0 && 2 * smallestWide >= 3 * widestNarrow;
}

constexpr int kStepElements = 2 * kTwoOfFiveElements;

// What a step read in place gives: how many digits matched (placed into the
// step's units in turn), the characters it counts and whether it was read.
struct StepReading {
    bool read = false;
    int placed = 0;
    int counted = 0;
    KJQItfIndustrialFragmentDecoder::DigitMatch digits[2];
};

// Kept with whether the table can be matched against as its own value.
using KeptStep = KeptFragmentStep<kStepElements, StepReading>;

bool TableUsable(const PatternTable* table)
{
    return table != nullptr && table->patterns != nullptr && table->patternCount > 0;
}

// Each digit's match as a wide pair search places it, but for its score:
// made once, so that a match is one record copied, not a blank one built
// and then filled in.
struct DigitMatchRecords {
    OnedPattern digits[kTwoOfFiveRows];

    DigitMatchRecords()
    {
        for (int d = 0; d < kTwoOfFiveRows; ++d) {
            const int* reference = ITF_INDUSTRY25_MIDDLE_PATTERNS + d * kTwoOfFiveElements;
            OnedPattern& m = digits[d];
            std::copy(reference, reference + kTwoOfFiveElements, m.widths);
            m.elementCount = kTwoOfFiveElements;
            m.refPattern = reference;
            m.charIdx = d;
            m.endIdx = kTwoOfFiveElements - 1;
        }
    }
};

const DigitMatchRecords kDigitMatchRecords;

}  // namespace

void KJQItfIndustrialFragmentDecoder::DigitMatch::PlaceInto(OnedUnit& unit) const
{
    for (int k = 0; k < found; ++k)
        unit.candidates[k] = matches[k];
    unit.status = OUS_CHARACTER;
    unit.score = matches[0].score;
}

KJQItfIndustrialFragmentDecoder* const ItfIndustrialFragmentDecoder = MakeItfIndustrial();

bool KJQItfIndustrialFragmentDecoder::MatchWidePairs(DecodeFragmentInfo& info, int* elements, const int* order,
                                                     DigitMatch& match)
{
    match.found = 0;
    if (!TableUsable(info.table))
        return false;
    // Every entry up to found is written whole here.
    OnedPattern* matches = match.matches;
    int found = 0;
    bool named = true;
    ForEachWidePair(*info.formatInfo, elements, order, [&](int p, int q) {
        const int digit = ITF_INDUSTRY_HASH[HashIndex(p, q)];
        if (digit < 0)
            return named = false;
        if (!WidesAgree(*info.formatInfo, elements[p], elements[q]))
            return true;
        const int* reference = ITF_INDUSTRY25_MIDDLE_PATTERNS + digit * kTwoOfFiveElements;
        const int s = patternMatchVariance(info, elements, kTwoOfFiveElements, reference);
        if (s <= 0)
            return true;
        // Best first; a later equal score stays behind.
        int j = found++;
        for (; j > 0 && matches[j - 1].score < std::min(s, 100); --j)
            matches[j] = matches[j - 1];
        OnedPattern& m = matches[j];
        m = kDigitMatchRecords.digits[digit];
        m.score = m.matchScore = std::min(s, 100);
        return true;
    });
    if (!named || found == 0)
        return false;
    match.found = found;
    return true;
}

bool KJQItfIndustrialFragmentDecoder::MatchDigit(DecodeFragmentInfo& info, int* elements, int* order,
                                                 DigitMatch& match)
{
    if (MatchWidePairs(info, elements, order, match))
        return true;
    // A row seen at a slant has a module that changes along it: where the
    // row's two widths miss a digit, the digit's own widths judge it.
    PatternFormatInfo* f = info.formatInfo;
    int narrow = 0, wide = 0;
    if (!OwnTwoWidths(elements, order, narrow, wide) || 4 * std::abs(narrow - f->narrowWidth) <= f->narrowWidth)
        return false;
    const int rowNarrow = f->narrowWidth;
    const int rowWide = f->wideWidth;
    f->narrowWidth = narrow;
    f->wideWidth = wide;
    const bool matched = MatchWidePairs(info, elements, order, match);
    f->narrowWidth = rowNarrow;
    f->wideWidth = rowWide;
    return matched;
}

int KJQItfIndustrialFragmentDecoder::DigitOfWidePair(int p, int q)
{
    if (p < 0 || q < 0 || p > 4 || q > 4 || p == q)
        return -1;
    return ITF_INDUSTRY_HASH[HashIndex(p, q)];
}

void KJQItfIndustrialFragmentDecoder::GetPatternTab(PatternTable& out, bool second, bool)
{
    out = second ? ITFTable : INDUSTRY25Table;
}

void KJQItfIndustrialFragmentDecoder::SetStartOrEndPattern(DecodeFragmentInfo& info, OnedPattern& p, bool isStart)
{
    const GuardRows rows = GuardRowsOf(info.formatInfo != nullptr ? info.formatInfo->format : 0);
    p.charIdx = isStart ? rows.start : rows.stop;
}

bool KJQItfIndustrialFragmentDecoder::FindStartOrEndInner(DecodeFragmentInfo& info, int* widths, int* barWidths,
                                                          int count, OnedPattern& pattern,
                                                          std::vector<OnedPattern>& found, int direction,
                                                          bool isStart, int* sizes, int* startRows)
{
    PatternFormatInfo* f = info.formatInfo;
    if (f == nullptr || f->format != BF_INDUSTRIAL_25)
        return KJQIFragmentDecoder::FindStartOrEndInner(info, widths, barWidths, count, pattern, found, direction,
                                                        isStart, sizes, startRows);
    if (widths == nullptr)
        return false;
    // The bars alone, from the last space too wide to lie inside a symbol.
    int bars = 0;
    int base = 0;
    for (int k = 0; k < count; ++k) {
        if (k % 2 == 0) {
            widths[bars] = widths[k];
            if (barWidths != nullptr)
                barWidths[bars] = barWidths[k];
            ++bars;
        } else if (widths[k] > 2 * f->wideWidth) {
            bars = 0;
            base = k + 1;
        }
    }
    if (bars <= 2)
        return false;

    if (!ResolveGuardPattern(info, pattern, isStart, sizes))
        return false;
    const int origin = direction > 0 ? 0 : bars - 1;
    const int step = direction > 0 ? 1 : -1;
    const size_t before = found.size();
    const bool hit = f->deblurred
                         ? DeblurPatternMatch(info, widths, barWidths, bars, origin, &pattern, found, step, true)
                         : StartEndPatternMatch(info, widths, bars, origin, &pattern, found, step);
    if (!hit)
        return false;
    // Back from bar positions to element indexes; a start takes in the gap after it.
    for (size_t k = before; k < found.size(); ++k) {
        OnedPattern& p = found[k];
        p.startIdx = base + 2 * p.startIdx;
        p.endIdx = p.startIdx + (isStart ? 5 : 4);
    }
    return true;
}

bool KJQItfIndustrialFragmentDecoder::DecodeFragmentInner(DecodeFragmentInfo& info, int* barWidths, int* widths,
                                                          bool&, bool&, int& charCount, OnedUnit& unit,
                                                          OnedUnit& secondUnit)
{
    const PatternFormatInfo* f = info.formatInfo;
    if (f == nullptr || widths == nullptr)
        return false;
    int order[kTwoOfFiveElements];
    // Without deblurred widths each pair's row scores in place, as the table match would.
    if ((f->format == BF_ITF || f->format == BF_INDUSTRIAL_25) && barWidths == nullptr && !f->deblurred)
        return DecodeStepInPlace(info, widths, charCount, unit, secondUnit);
    if (f->format == BF_ITF || f->format == BF_INDUSTRIAL_25) {
        if (f->format == BF_INDUSTRIAL_25)
            for (int k = 1; k < 2 * kTwoOfFiveElements; k += 2)
                if (widths[k] > kIndustrialSpaceLimit * f->narrowWidth)
                    return false;
        int elements[kTwoOfFiveElements];
        int deblurred[kTwoOfFiveElements] = {};
        TakeEveryOther(widths, 0, elements);
        if (barWidths != nullptr)
            TakeEveryOther(barWidths, 0, deblurred);
        SortIdx(elements, kTwoOfFiveElements, order);
        if (!PatternTableMatch(info, barWidths != nullptr ? deblurred : nullptr, elements, kTwoOfFiveElements, unit,
                               order, 0))
            return false;
        if (f->format == BF_INDUSTRIAL_25) {
            ++charCount;
            return true;
        }
        // The spaces carry the pair's second digit; the first is not kept without it.
        TakeEveryOther(widths, 1, elements);
        if (barWidths != nullptr)
            TakeEveryOther(barWidths, 1, deblurred);
        SortIdx(elements, kTwoOfFiveElements, order);
        if (!PatternTableMatch(info, barWidths != nullptr ? deblurred : nullptr, elements, kTwoOfFiveElements,
                               secondUnit, order, 0))
            return false;
        charCount += 2;
        return true;
    }
    SortIdx(widths, kTwoOfFiveElements, order);
    if (!PatternTableMatch(info, barWidths, widths, kTwoOfFiveElements, unit, order, 0))
        return false;
    ++charCount;
    return true;
}

bool KJQItfIndustrialFragmentDecoder::DecodeStepInPlace(DecodeFragmentInfo& info, const int* widths, int& charCount,
                                                        OnedUnit& unit, OnedUnit& second)
{
    PatternFormatInfo* f = info.formatInfo;
    const bool industrial = f->format == BF_INDUSTRIAL_25;
    const auto readStep = [&](StepReading& reading) {
        reading.read = false;
        reading.placed = reading.counted = 0;
        if (industrial)
            for (int k = 1; k < kStepElements; k += 2)
                if (widths[k] > kIndustrialSpaceLimit * f->narrowWidth)
                    return;
        int elements[kTwoOfFiveElements];
        int order[kTwoOfFiveElements];
        // The bars carry the first digit, the spaces ITF's second; the first
        // is not kept without it.
        for (int side = 0; side < (industrial ? 1 : 2); ++side) {
            TakeEveryOther(widths, side, elements);
            SortIdx(elements, kTwoOfFiveElements, order);
            if (!MatchDigit(info, elements, order, reading.digits[side]))
                return;
            ++reading.placed;
        }
        reading.counted = reading.placed;
        reading.read = true;
    };
    bool read = false;
    KeptStep::UseReading(true, widths, info, TableUsable(info.table) ? 1 : 0, readStep,
                         [&](const StepReading& reading) {
                             for (int k = 0; k < reading.placed; ++k)
                                 reading.digits[k].PlaceInto(k == 0 ? unit : second);
                             charCount += reading.counted;
                             read = reading.read;
                         });
    return read;
}

bool KJQItfIndustrialFragmentDecoder::TableMatchInner(DecodeFragmentInfo& info, std::vector<OnedPattern>& candidates,
                                                      std::vector<OnedPattern>& scratch, OnedPattern&, int* widths,
                                                      int* barWidths, int count, int* order, int, bool* fullSearch)
{
    if (fullSearch != nullptr)
        *fullSearch = false;
    const PatternFormatInfo* f = info.formatInfo;
    if (f == nullptr || widths == nullptr || order == nullptr || count < kTwoOfFiveElements)
        return false;
    bool named = true;
    ForEachWidePair(*f, widths, order, [&](int p, int q) {
        const int digit = ITF_INDUSTRY_HASH[HashIndex(p, q)];
        if (digit < 0)
            return named = false;
        AppendTableRowMatch(info, widths, barWidths, count, ITF_INDUSTRY25_MIDDLE_PATTERNS + digit * kTwoOfFiveElements,
                            kTwoOfFiveElements, digit, scratch, candidates);
        return true;
    });
    return named;
}

bool KJQItfIndustrialFragmentDecoder::TryGetDecodeResultStr(void* decoderPtr, std::string& text,
                                                            std::string& rawText, std::vector<int>* choices,
                                                            std::vector<int>& widthsOut, bool& flagOut,
                                                            int& confidence, int& averageScore)
{
    const auto* decoder = static_cast<const KJQOnedDecoderBase*>(decoderPtr);
    if (decoder != nullptr && decoder->mBarcodeFormat == BF_ITF && decoder->mDecodeResultUnitIndexes.size() % 2 != 0) {
        text.clear();
        widthsOut.clear();
        return false;
    }
    return KJQIFragmentDecoder::TryGetDecodeResultStr(decoderPtr, text, rawText, choices, widthsOut, flagOut,
                                                      confidence, averageScore);
}

}  // namespace kjq
}  // namespace veltrosan
