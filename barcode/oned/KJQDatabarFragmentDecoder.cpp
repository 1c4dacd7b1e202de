/*
 * Gives the GS1 DataBar decoders their common ground: finding a finder pattern near either end of
 * a row, turning pair sums into element widths, numbering width sets and writing GTIN text.
 * FindStartOrEnd trims light runs off the range, picks one of two searches by the decoder's format
 * and stores the match in a unit from the decoder's pool. Both searches read runs from the
 * searched end inwards but hand back indexes in row order, and both leave their latest module
 * guess in info.formatInfo.
 */
#include "oned/KJQDatabarFragmentDecoder.h"

#include <algorithm>
#include <cstdio>

#include "classification/DataBarPatternTables.h"
#include "falvex/BarcodeFormats.h"
#include "localization/KJQCalculatorCommon.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/PatternFormatInfo.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kBar = 255;
// Offsets from a row's outer bar within which a data character does not fit.
constexpr int kEarlyFinderOffsets = 8;

// Binomial coefficients worked out at compile time. The product after step k is itself a binomial,
// so no division leaves a remainder: for n = 5, r = 2 the value goes 1, 4, 10. Entries with r > n
// keep the starting 1.
struct CombinsTable {
    int values[18][6];
    constexpr CombinsTable() : values()
    {
        for (int n = 0; n < 18; ++n)
            for (int r = 0; r < 6; ++r) {
                long long v = 1;
                if (r <= n)
                    for (int k = 1; k <= r; ++k)
                        v = v * (n - r + k) / k;
                values[n][r] = static_cast<int>(v);
            }
    }
};

constexpr CombinsTable kCombins;

// combins(n, r) as the standard's function gives it: 1 where r > n or
// either is negative.
int Combins(int n, int r)
{
    // Has to come before the size test: Combins(3, 6) answers 1, while Combins(18, 2), beyond the
    // table, answers 0.
    if (n < 0 || r < 0 || r > n)
        return 1;
    if (n > 17 || r > 5)
        return 0;
    return COMBINS[n][r];
}

bool IsOmnidirectionalSearch(std::uint64_t format)
{
    return format == BF_GS1_DATABAR_OMNIDIRECTIONAL || format == BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL;
}

// Whether between a row's outer bar at edge (step 1 from the row's start, -1
// from its end) and the five runs at offset 4 lie a light run and a guard's
// bar and space of about one module each, the light run at least twice as
// wide: the outer bar is print beyond the symbol (a frame, a neighbour), and
// the finder at offset 4 is the one beside the guard.
bool GuardBeforePrint(const KJQIFragmentDecoder::Segments& runs, int edge, int step, int module)
{
    const auto length = [&runs, edge, step](int i) {
        return runs[static_cast<size_t>(edge + i * step)].normalizedLength;
    };
    // The wider guard element is the measure for both tests. At a module of 4 it may be up to 6
    // wide, and the light run must then be at least 12.
    const int guard = std::max(length(2), length(3));
    return runs[static_cast<size_t>(edge + step)].color != kBar && 2 * guard <= 3 * module &&
           length(1) >= 2 * guard;
}

}  // namespace

const int COMBINS[18][6] = {
#define KJQ_COMBINS_ROW(n)                                                                                     \
    {kCombins.values[n][0], kCombins.values[n][1], kCombins.values[n][2], kCombins.values[n][3],              \
     kCombins.values[n][4], kCombins.values[n][5]}
    KJQ_COMBINS_ROW(0),  KJQ_COMBINS_ROW(1),  KJQ_COMBINS_ROW(2),  KJQ_COMBINS_ROW(3),  KJQ_COMBINS_ROW(4),
    KJQ_COMBINS_ROW(5),  KJQ_COMBINS_ROW(6),  KJQ_COMBINS_ROW(7),  KJQ_COMBINS_ROW(8),  KJQ_COMBINS_ROW(9),
    KJQ_COMBINS_ROW(10), KJQ_COMBINS_ROW(11), KJQ_COMBINS_ROW(12), KJQ_COMBINS_ROW(13), KJQ_COMBINS_ROW(14),
    KJQ_COMBINS_ROW(15), KJQ_COMBINS_ROW(16), KJQ_COMBINS_ROW(17),
#undef KJQ_COMBINS_ROW
};

float KJQDatabarFragmentDecoder::matchScore(float a, float b)
{
    return KJQCalculatorCommon::matchScore(a, b);
}

int KJQDatabarFragmentDecoder::GetRSSvalue(const int* widths, int count, int maxWidth, bool narrowAllowed)
{
    if (widths == nullptr || count < 1 || count > 7)
        return 0;
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += widths[i];
    // These limits keep the lookups inside COMBINS: the largest arguments are 19 - 1 - 1 = 17 and
    // 7 - 2 = 5.
    if (n > 19)
        return 0;
    // Counts the width sets that come before this one when each element starts at one module and
    // grows. For {2, 1, 1} with maxWidth 3 these are {1, 1, 2} and {1, 2, 1}: the first element
    // adds Combins(2, 1) = 2, the second nothing, and the value is 2.
    int value = 0;
    unsigned narrowMask = 0;
    for (int bar = 0; bar < count - 1; ++bar) {
        const int left = count - bar;  // elements from this one to the last
        int width = 1;
        // The bit stands while this element is tried at one module; the loop's step clears it once
        // the width grows.
        narrowMask |= 1u << bar;
        for (; width < widths[bar]; ++width, narrowMask &= ~(1u << bar)) {
            // Ways to spread the remaining n - width modules over the left - 1 elements that
            // follow, each at least one module.
            int sub = Combins(n - width - 1, left - 2);
            // Takes off the sets in which every later element has two modules or more. The length
            // test is needed because Combins answers 1, not 0, for impossible arguments.
            if (!narrowAllowed && narrowMask == 0 && n - width - (left - 1) >= left - 1)
                sub -= Combins(n - width - left, left - 2);
            // Takes off the sets with an element above maxWidth. less counts them for one
            // position, and any of the left - 1 elements may be the wide one. When a single
            // element follows, its width is fixed, so there is just one set to drop.
            if (left - 1 > 1) {
                int less = 0;
                for (int widest = n - width - (left - 2); widest > maxWidth; --widest)
                    less += Combins(n - width - widest - 1, left - 3);
                sub -= less * (left - 1);
            } else if (n - width > maxWidth) {
                --sub;
            }
            value += sub;
        }
        n -= width;
    }
    return value;
}

char KJQDatabarFragmentDecoder::GtinCheckDigit(const std::string& digits13)
{
    int s = 0;
    for (size_t i = 0; i < digits13.size() && i < 13; ++i)
        s += (i % 2 == 0 ? 3 : 1) * (digits13[i] - '0');
    return static_cast<char>('0' + (10 - s % 10) % 10);
}

std::string KJQDatabarFragmentDecoder::GtinText(long long value)
{
    char digits[32];
    // A value of more than 13 digits is not cut; its check digit then covers the first 13 only.
    std::snprintf(digits, sizeof digits, "%013lld", value);
    std::string text = digits;
    text.push_back(GtinCheckDigit(text));
    return text;
}

// A bar and the space beside it keep their joint width when the print spreads, so elements are
// rebuilt from sums of neighbours; pairSums needs 2 * pairCount - 2 entries. For {2, 1, 3, 2}, 8
// modules, the sums are 3 and 4: the first pass gives {1, 2, 2, 3}, and a shift by 1 restores the
// widths.
void KJQDatabarFragmentDecoder::GetElementsWidths(int* pairSums, int* widths, int totalModules, int pairCount)
{
    const int n = 2 * pairCount;
    if (pairSums == nullptr || widths == nullptr || n < 2)
        return;
    widths[0] = 1;
    for (int i = 1; i < n - 2; i += 2) {
        widths[i] = pairSums[i - 1] - widths[i - 1];
        widths[i + 1] = pairSums[i] - widths[i];
    }
    int before = 0;
    for (int i = 0; i < n - 1; ++i)
        before += widths[i];
    widths[n - 1] = totalModules - before;
    int m = widths[1];
    for (int i = 3; i < n; i += 2)
        m = std::min(m, widths[i]);
    // The shift changes no pair sum and no total. A minimum of 1 needs none, and one of 0 or less
    // is left in place for callers that test the elements.
    if (m < 2)
        return;
    for (int i = 0; i < n; i += 2) {
        widths[i] += m - 1;
        widths[i + 1] -= m - 1;
    }
}

int KJQDatabarFragmentDecoder::GetcurrentIdx(int, int, int, int)
{
    return 0;
}

const int* KJQDatabarFragmentDecoder::GetFinderPatternTable()
{
    return nullptr;
}

int KJQDatabarFragmentDecoder::TakeUnit(KJQOnedDecoderBase& decoder)
{
    int index = -1;
    OnedUnit* unit = decoder.GetFirstFreeOnedUnit(index);
    *unit = OnedUnit();
    // The assignment above wiped the whole unit, so its pool index is written back.
    unit->poolIndex = index;
    return index;
}

void KJQDatabarFragmentDecoder::RoundElements(const int* widths, int count, float module, int minimum,
                                              int* elements)
{
    for (int j = 0; j < count; ++j)
        elements[j] = std::max(minimum, MathUtils::round(static_cast<float>(widths[j]) / module));
}

int KJQDatabarFragmentDecoder::BestCorrection(DecodeFragmentInfo& info, const int* widths, int count,
                                              const int* elements, bool oddSet, int d, int* scores)
{
    int best = -1;
    int bestScore = -1;
    for (int j = oddSet ? 0 : 1; j < count; j += 2) {
        if (scores != nullptr)
            scores[j] = -1;
        if (elements[j] + d <= 0)
            continue;
        // Fresh copies each round, so that a change tried on one element does not carry over to
        // the next.
        int trial[OnedPattern::kMaxElements];
        int measured[OnedPattern::kMaxElements];
        std::copy(elements, elements + count, trial);
        std::copy(widths, widths + count, measured);
        trial[j] += d;
        const int score = patternMatchVariance(info, measured, count, trial);
        if (scores != nullptr)
            scores[j] = score;
        if (score >= bestScore) {
            bestScore = score;
            best = j;
        }
    }
    return best;
}

bool KJQDatabarFragmentDecoder::FindStartOrEnd(DecodeFragmentInfo& info, int first, int last,
                                               std::vector<int>& unitsOut, std::vector<int>&, bool fromStart, bool)
{
    if (info.segments == nullptr || info.decoder == nullptr || info.formatInfo == nullptr)
        return false;
    const Segments& runs = *info.segments;
    const int count = static_cast<int>(runs.size());
    if (first < 0 || last >= count)
        return false;
    int f = first;
    while (f <= last && runs[static_cast<size_t>(f)].color != kBar)
        ++f;
    int l = last;
    while (l > 0 && l >= first && runs[static_cast<size_t>(l)].color != kBar)
        --l;
    if (f > last || l <= 0 || l < f)
        return false;
    info.formatInfo->estimateModule = true;

    KJQOnedDecoderBase& decoder = *info.decoder;
    const bool omnidirectional = IsOmnidirectionalSearch(decoder.mBarcodeFormat);
    OnedPattern pattern;
    int from = 0;
    int to = 0;
    const bool found = omnidirectional ? FindOmnidirectionalFinder(info, f, l, fromStart, pattern, from, to)
                                       : FindExpandedFinder(info, f, l, fromStart, pattern, from, to);
    if (!found)
        return false;
    // The end-side search reads its widths from the row's end; the unit
    // keeps them in row order like every other unit.
    if (!fromStart && !omnidirectional)
        std::reverse(pattern.widths, pattern.widths + 5);
    pattern.startIdx = from;
    pattern.endIdx = to;
    pattern.elementCount = 5;
    const int index = TakeUnit(decoder);
    // Looked up by index only after the unit is taken, since taking it may move the pool.
    OnedUnit& unit = decoder.mUnitPool[static_cast<size_t>(index)];
    unit.status = OUS_CHARACTER;
    unit.score = pattern.matchScore;
    unit.startIdx = from;
    unit.endIdx = to;
    unit.candidates[0] = pattern;
    unit.runId = omnidirectional ? (fromStart ? 1 : 4) : 0;
    unitsOut.push_back(index);
    return true;
}

// Slides a five-run window inwards, reads each as 15 modules and takes the first that passes both
// tests, not the best one.
bool KJQDatabarFragmentDecoder::FindOmnidirectionalFinder(DecodeFragmentInfo& info, int f, int l, bool fromStart,
                                                          OnedPattern& pattern, int& from, int& to)
{
    const Segments& runs = *info.segments;
    const bool stacked = info.decoder->mBarcodeFormat == BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL;
    // Behind the outside character on a full row; at the row's end on a stacked one.
    const int firstOffset = stacked ? 0 : 8;
    const int endOffset = stacked ? 12 : 16;
    for (int k = firstOffset; k < endOffset; ++k) {
        if (k > l - 4 - f)
            return false;
        int widths[5];
        int sum = 0;
        for (int i = 0; i < 5; ++i) {
            const int s = fromStart ? f + k + i : l - k - i;
            widths[i] = runs[static_cast<size_t>(s)].normalizedLength;
            sum += widths[i];
        }
        const int module = sum / 15;
        info.formatInfo->moduleSize = module;
        // In a DataBar finder the second and third elements together take 10 to 12 modules and the
        // last two take 2, a ratio of 5 to 6. Windows of another shape are dropped before the
        // table match.
        const float ratio = matchScore(static_cast<float>(widths[1] + widths[2]),
                                       static_cast<float>(widths[3] + widths[4]));
        if (ratio <= 50.0f)
            continue;
        OnedPattern match;
        const int row = KJQCalculatorCommon::CalculateFinderPattenCheckSum(&DATABAR_FINDER_PATTERNS[0][0], 9, module,
                                                                          widths, match);
        // A good ratio makes up for a weaker table match: at ratio 100 a match score of 42 is
        // enough, at 51 it takes 75.
        if (row < 0 || 0.6f * static_cast<float>(match.score) + 0.4f * ratio <= 65.0f)
            continue;
        // The finder's wide outer element is a space on the left, a bar on the right.
        const int outer = fromStart ? f + k : l - k;
        // The wrong colour ends the whole search instead of moving on to the next window.
        if ((runs[static_cast<size_t>(outer)].color == kBar) == fromStart)
            return false;
        pattern.score = pattern.matchScore = match.score;
        std::copy(match.widths, match.widths + 5, pattern.widths);
        pattern.charIdx = row;
        pattern.value = row;
        pattern.refPattern = DATABAR_FINDER_PATTERNS[row];
        from = fromStart ? f + k : l - k - 4;
        to = fromStart ? f + k + 4 : l - k;
        return true;
    }
    return false;
}

// Scores windows at up to 20 offsets. A match above 80 at offset 8 or later that beats the earlier
// ones ends the search; otherwise the best above 50 wins, and on equal scores the one nearest the
// searched end.
bool KJQDatabarFragmentDecoder::FindExpandedFinder(DecodeFragmentInfo& info, int f, int l, bool fromStart,
                                                   OnedPattern& pattern, int& from, int& to)
{
    const Segments& runs = *info.segments;
    KJQOnedDecoderBase& decoder = *info.decoder;
    // Added to bars and taken from spaces. Five alternating runs hold three of one colour and two
    // of the other, so a window's sum shifts by one amend only.
    const int amend = static_cast<const int*>(decoder.GetBlackWhiteAmendedVal(true))[1];
    const int* table = GetFinderPatternTable();
    if (table == nullptr)
        table = &DATABAR_EXPANDED_FINDER_PATTERNS[0][0];
    int bestK = -1;
    int bestScore = -1;
    OnedPattern best;
    int acceptedK = -1;
    // The widths of the runs the windows read, from the searched end inwards,
    // each run's worked out once: window k is the five from k on.
    constexpr int kOffsets = 20;
    int runWidths[kOffsets + 4];
    // The last window, at offset 19, reads entries 19 to 23, hence the four extra; a shorter row
    // fills fewer.
    const int reach = std::min(kOffsets + 4, l - f + 1);
    for (int t = 0; t < reach; ++t) {
        const auto& run = runs[static_cast<size_t>(fromStart ? f + t : l - t)];
        runWidths[t] = run.normalizedLength + (run.color == kBar ? amend : -amend);
    }
    for (int k = 0; k < kOffsets && k + 5 <= reach; ++k) {
        const int* widths = runWidths + k;
        const int sum = widths[0] + widths[1] + widths[2] + widths[3] + widths[4];
        info.formatInfo->moduleSize = sum / 15;
        // A long row never carries its finder among its first elements but one,
        // unless print beyond the guard put two more there.
        if (k >= 4 && k <= 7 && l - f > 12 &&
            !(k == 4 && GuardBeforePrint(runs, fromStart ? f : l, fromStart ? 1 : -1, sum / 15)))
            continue;
        const int firstRead = fromStart ? f + k : l - k;
        const bool firstIsSpace = runs[static_cast<size_t>(firstRead)].color != kBar;
        OnedPattern match;
        bool reversed = false;
        if (!KJQCalculatorCommon::MatchDatabarFindPattern(table, 6, sum / 15, widths, match, firstIsSpace, reversed))
            continue;
        // Finder value 0 is the pattern an expanded symbol opens with, so from the row's start it
        // gains 15 points, with 100 as the ceiling: 70 becomes 85 and clears the limit of 80
        // below.
        if (fromStart && match.value == 0)
            match.score = std::min(match.score, 85) + 15;
        // Where no character fits before it, a good match may be the first
        // elements of that character: a later, better one wins over it.
        if (match.score > 80 && k >= kEarlyFinderOffsets && match.score > bestScore) {
            // bestScore can stay as it is because the loop ends here; acceptedK outranks bestK
            // below, and best holds the match that goes with it.
            best = match;
            acceptedK = k;
            break;
        }
        if (match.score > 50 && match.score > bestScore) {
            bestScore = match.score;
            best = match;
            bestK = k;
        }
    }
    const int k = acceptedK >= 0 ? acceptedK : bestK;
    if (k < 0)
        return false;
    pattern = best;
    pattern.matchScore = best.score;
    pattern.charIdx = best.value;
    from = fromStart ? f + k : l - k - 4;
    to = fromStart ? f + k + 4 : l - k;
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
