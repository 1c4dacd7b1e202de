/*
 * Matches runs of bar and space widths to Codabar characters. One pattern table, with rows 0 to 3
 * for the guards A..D and rows 4 to 19 for data, ties the steps together: a match carries its row
 * as charIdx, and PatternToChar turns that row into text. Guards are compared row by row at either
 * end of the runs, while a data character comes from a single lookup on which of its widths are
 * widest. The decoder is one static object that adds no fields to its base, so results leave
 * through the arguments.
 */
#include "oned/KJQCodaBarFragmentDecoder.h"

#include <algorithm>

#include "falvex/BarcodeFormats.h"
#include "oned/FragmentDecoderFamilies.h"
#include "oned/OneDIntermediateResultInfo.h"
#include "oned/PatternFormatInfo.h"

namespace veltrosan {
namespace kjq {

const int CODABAR_ALL_PATTERNS[kCodabarRows * kCodabarElements] = {
    1, 1, 3, 3, 1, 3, 1,  // A
    1, 3, 1, 3, 1, 1, 3,  // B
    1, 1, 1, 3, 1, 3, 3,  // C
    1, 1, 1, 3, 3, 3, 1,  // D
    1, 1, 1, 1, 1, 3, 3,  // 0
    1, 1, 1, 1, 3, 3, 1,  // 1
    1, 1, 1, 3, 1, 1, 3,  // 2
    3, 3, 1, 1, 1, 1, 1,  // 3
    1, 1, 3, 1, 1, 3, 1,  // 4
    3, 1, 1, 1, 1, 3, 1,  // 5
    1, 3, 1, 1, 1, 1, 3,  // 6
    1, 3, 1, 1, 3, 1, 1,  // 7
    1, 3, 3, 1, 1, 1, 1,  // 8
    3, 1, 1, 3, 1, 1, 1,  // 9
    1, 1, 1, 3, 3, 1, 1,  // -
    1, 1, 3, 3, 1, 1, 1,  // $
    3, 1, 1, 1, 3, 1, 3,  // :
    3, 1, 3, 1, 1, 1, 3,  // /
    3, 1, 3, 1, 3, 1, 1,  // .
    1, 1, 3, 1, 3, 1, 3,  // +
};

// Dividing by 3 loses nothing: a wide bar sets an even bit (1 mod 3) and a wide space an odd one
// (2 mod 3), so one of each, or three bars, sum to a multiple of 3. For '5', elements 0 and 5 are
// wide: 64 + 2 = 66, entry 22 holds 5, and row 4 + 5 = 9.
const int CODABAR_MIDDLE_HASH[kCodabarHashSize] = {
    -1, 0,  1,  2,  10, -1, 4,  15, 11, -1, -1, 6,  7,  -1, -1, -1, 8,
    -1, -1, -1, -1, -1, 5,  12, 9,  -1, -1, 13, 14, -1, -1, -1, 3,
};

// Indexed by pattern row, so its order must stay that of CODABAR_ALL_PATTERNS.
const char kCodabarCharacters[kCodabarRows + 1] = "ABCD0123456789-$:/.+";

namespace {

const PatternTable kCodabarTable = {CODABAR_ALL_PATTERNS, kCodabarRows, kCodabarElements,
                                    static_cast<int>(BF_CODABAR), nullptr, nullptr, CODABAR_MIDDLE_HASH, nullptr};

KJQCodaBarFragmentDecoder* MakeCodabar()
{
    static KJQCodaBarFragmentDecoder decoder;
    RegisterFamilyFragmentDecoder(FragmentDecoderFamily::Codabar, &decoder);
    return &decoder;
}

// Score of count widths of a row's start or end against the best of A..D.
int BestGuardScore(KJQIFragmentDecoder::Segments& runs, bool atEnd)
{
    const int n = static_cast<int>(runs.size());
    if (n < kCodabarElements)
        return 0;
    int widths[kCodabarElements];
    const int from = atEnd ? n - kCodabarElements : 0;
    for (int i = 0; i < kCodabarElements; ++i)
        widths[i] = runs[static_cast<size_t>(from + i)].normalizedLength;
    int best = 0;
    for (int row = 0; row < 4; ++row)
        best = std::max(best, KJQIFragmentDecoder::CalculateMatchScore(
                                  10, widths, kCodabarElements, CODABAR_ALL_PATTERNS + row * kCodabarElements, 1));
    return best;
}

}  // namespace

// Initialising this pointer is what registers the decoder for its family.
KJQCodaBarFragmentDecoder* const CodaBarFragmentDecoder = MakeCodabar();

void KJQCodaBarFragmentDecoder::GetPatternTab(PatternTable& out, bool, bool)
{
    out = kCodabarTable;
}

bool KJQCodaBarFragmentDecoder::FindStartOrEndInner(DecodeFragmentInfo& info, int* widths, int* barWidths, int count,
                                                    OnedPattern& pattern, std::vector<OnedPattern>& found,
                                                    int direction, bool isStart, int* sizes, int* startRows)
{
    if (info.useCustomPatterns)
        return KJQIFragmentDecoder::FindStartOrEndInner(info, widths, barWidths, count, pattern, found, direction,
                                                        isStart, sizes, startRows);
    const int origin = direction > 0 ? 0 : count - 1;
    // Bars and spaces alternate, so a step of two stays on widths of the origin's colour.
    const int step = 2 * (direction > 0 ? 1 : -1);
    const bool deblurred = info.formatInfo != nullptr && info.formatInfo->deblurred;
    // The caller's list may already hold matches; those before base do not count towards the
    // result.
    const size_t base = found.size();
    for (int row = 0; row < 4; ++row) {
        OnedPattern guard = pattern;
        guard.refPattern = CODABAR_ALL_PATTERNS + row * kCodabarElements;
        guard.elementCount = kCodabarElements;
        guard.charIdx = row;
        if (deblurred)
            DeblurPatternMatch(info, widths, barWidths, count, origin, &guard, found, step, true);
        else
            StartEndPatternMatch(info, widths, count, origin, &guard, found, step);
    }
    SortPatternsByScore(found, base);
    return found.size() > base;
}

long long KJQCodaBarFragmentDecoder::GetStartOrEndPatternRange(const Segments& runs, int first, int last,
                                                               bool fromStart, std::uint64_t format, int)
{
    const long long range = KJQIFragmentDecoder::GetStartOrEndPatternRange(runs, first, last, fromStart, format, 4);
    // Must come before the widening below, which would turn the "no range" value into a real one.
    if (range == PackRange(-1, -1))
        return range;
    // Widens the range to reach at least ten runs in from its end of the row, clipped to the runs
    // given: with first 0 and last 60, a high of 8 becomes 10, and a low of 55 on the other side
    // becomes 50.
    if (fromStart)
        return PackRange(RangeLow(range), std::min(std::max(RangeHigh(range), first + 10), last));
    return PackRange(std::max(std::min(RangeLow(range), last - 10), first), RangeHigh(range));
}

void KJQCodaBarFragmentDecoder::CalculateStartAndEndScore(Segments& runs, oneDIntermediateResultInfo& info,
                                                          std::uint64_t)
{
    // An end with fewer than seven runs scores 0, so it halves the result instead of voiding it.
    info.startEndScore = (BestGuardScore(runs, false) + BestGuardScore(runs, true)) >> 1;
}

bool KJQCodaBarFragmentDecoder::DecodeFragmentInner(DecodeFragmentInfo& info, int* barWidths, int* widths, bool&,
                                                    bool&, int& charCount, OnedUnit& unit, OnedUnit&)
{
    int order[kCodabarElements];
    SortedBarAndSpaceIdx(widths, 4, 3, order);
    if (!PatternTableMatch(info, barWidths, widths, kCodabarElements, unit, order, 0))
        return false;
    ++charCount;
    return true;
}

bool KJQCodaBarFragmentDecoder::TableMatchInner(DecodeFragmentInfo& info, std::vector<OnedPattern>& candidates,
                                                std::vector<OnedPattern>& scratch, OnedPattern&, int* widths,
                                                int* barWidths, int count, int* order, int, bool* fullSearch)
{
    if (fullSearch != nullptr)
        *fullSearch = false;
    if (info.formatInfo == nullptr || count < kCodabarElements)
        return false;
    // order holds element indexes, the four bars first and then the three spaces, each group
    // widest first.
    const auto w = [&](int k) { return widths[order[k]]; };
    const int b1 = w(0), b2 = w(1), b3 = w(2), b4 = w(3);
    const int s1 = w(4), s2 = w(5);
    // Gaps must exceed half a narrow width, rounded down: for a narrow width of 3, b is 1 and a
    // gap of 2 passes.
    const int b = static_cast<int>(0.5 * info.formatInfo->narrowWidth);
    int mask = 0;
    // With narrow 2 and wide 6, one wide bar and space give 2 + 2 < 12, three wide bars 6 + 6 >=
    // 4. The guards A..D also land in the first case, but their two wide spaces leave s1 - s2 near
    // 0, so they are refused as data.
    if (b2 + b3 < 2 * s1) {
        // One wide bar and one wide space.
        if (s1 - s2 <= b || b1 - b2 <= b)
            return false;
        mask = (1 << (6 - order[0])) | (1 << (6 - order[4]));
    } else {
        // Three wide bars.
        if (b3 - b4 <= b)
            return false;
        mask = (1 << (6 - order[0])) | (1 << (6 - order[1])) | (1 << (6 - order[2]));
    }
    // Keeps the index within the table: 96, elements 0 and 1 wide as in '3', gives 32, the last
    // entry.
    if (mask == 0 || mask > 96)
        return false;
    const int entry = CODABAR_MIDDLE_HASH[mask / 3];
    if (entry < 0)
        return false;
    const int row = 4 + entry;
    // The match is the only candidate.
    const size_t before = candidates.size();
    if (!AppendTableRowMatch(info, widths, barWidths, count, CODABAR_ALL_PATTERNS + row * kCodabarElements,
                             kCodabarElements, row, scratch, candidates))
        return false;
    // Runs after a successful append only, so a failed match does not drop the earlier candidates
    // here.
    candidates.erase(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(before));
    return true;
}

void KJQCodaBarFragmentDecoder::PatternToChar(OnedPattern& p, int, bool, char)
{
    // A row outside the table gives a newline, which is no Codabar character.
    p.ch = p.charIdx >= 0 && p.charIdx < kCodabarRows ? kCodabarCharacters[p.charIdx] : '\n';
}

}  // namespace kjq
}  // namespace veltrosan
