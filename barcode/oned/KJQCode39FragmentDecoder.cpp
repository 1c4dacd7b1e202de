/*
 * Reads Code 39 characters by finding which three of their nine elements are wide.
 * DecodeFragmentInner sorts the bars and spaces by width, and TableMatchInner decides between the
 * two possible layouts and turns the wide positions into a nine-bit mask. That mask indexes a
 * table built at compile time from the patterns, so no search over the rows is needed.
 * PatternToChar then turns the row into a character, optionally combined with the one before it.
 * The pattern rows and the character string must keep the same order.
 */
#include "oned/KJQCode39FragmentDecoder.h"

#include <algorithm>

#include "falvex/BarcodeFormats.h"
#include "oned/FragmentDecoderFamilies.h"
#include "oned/FullAsciiPairs.h"
#include "oned/PatternFormatInfo.h"

namespace veltrosan {
namespace kjq {

// Even positions are bars and odd ones spaces. The first 39 rows have two wide bars and one wide
// space; the last four have three wide spaces and no wide bar. The start and stop character '*'
// has no row, so its mask 148 finds nothing.
constexpr int CODE39_MIDDLE_PATTERNS[kCode39Rows * kCode39Elements] = {
    1, 1, 1, 3, 3, 1, 3, 1, 1,  // 0
    3, 1, 1, 3, 1, 1, 1, 1, 3,  // 1
    1, 1, 3, 3, 1, 1, 1, 1, 3,  // 2
    3, 1, 3, 3, 1, 1, 1, 1, 1,  // 3
    1, 1, 1, 3, 3, 1, 1, 1, 3,  // 4
    3, 1, 1, 3, 3, 1, 1, 1, 1,  // 5
    1, 1, 3, 3, 3, 1, 1, 1, 1,  // 6
    1, 1, 1, 3, 1, 1, 3, 1, 3,  // 7
    3, 1, 1, 3, 1, 1, 3, 1, 1,  // 8
    1, 1, 3, 3, 1, 1, 3, 1, 1,  // 9
    3, 1, 1, 1, 1, 3, 1, 1, 3,  // A
    1, 1, 3, 1, 1, 3, 1, 1, 3,  // B
    3, 1, 3, 1, 1, 3, 1, 1, 1,  // C
    1, 1, 1, 1, 3, 3, 1, 1, 3,  // D
    3, 1, 1, 1, 3, 3, 1, 1, 1,  // E
    1, 1, 3, 1, 3, 3, 1, 1, 1,  // F
    1, 1, 1, 1, 1, 3, 3, 1, 3,  // G
    3, 1, 1, 1, 1, 3, 3, 1, 1,  // H
    1, 1, 3, 1, 1, 3, 3, 1, 1,  // I
    1, 1, 1, 1, 3, 3, 3, 1, 1,  // J
    3, 1, 1, 1, 1, 1, 1, 3, 3,  // K
    1, 1, 3, 1, 1, 1, 1, 3, 3,  // L
    3, 1, 3, 1, 1, 1, 1, 3, 1,  // M
    1, 1, 1, 1, 3, 1, 1, 3, 3,  // N
    3, 1, 1, 1, 3, 1, 1, 3, 1,  // O
    1, 1, 3, 1, 3, 1, 1, 3, 1,  // P
    1, 1, 1, 1, 1, 1, 3, 3, 3,  // Q
    3, 1, 1, 1, 1, 1, 3, 3, 1,  // R
    1, 1, 3, 1, 1, 1, 3, 3, 1,  // S
    1, 1, 1, 1, 3, 1, 3, 3, 1,  // T
    3, 3, 1, 1, 1, 1, 1, 1, 3,  // U
    1, 3, 3, 1, 1, 1, 1, 1, 3,  // V
    3, 3, 3, 1, 1, 1, 1, 1, 1,  // W
    1, 3, 1, 1, 3, 1, 1, 1, 3,  // X
    3, 3, 1, 1, 3, 1, 1, 1, 1,  // Y
    1, 3, 3, 1, 3, 1, 1, 1, 1,  // Z
    1, 3, 1, 1, 1, 1, 3, 1, 3,  // -
    3, 3, 1, 1, 1, 1, 3, 1, 1,  // .
    1, 3, 3, 1, 1, 1, 3, 1, 1,  // space
    1, 3, 1, 3, 1, 3, 1, 1, 1,  // $
    1, 3, 1, 3, 1, 1, 1, 3, 1,  // /
    1, 3, 1, 1, 1, 3, 1, 3, 1,  // +
    1, 1, 1, 3, 1, 3, 1, 3, 1,  // %
};

const char kCode39Characters[kCode39Rows + 1] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

namespace {

// Element 0 is the highest bit, 8. Row 0 is wide at elements 3, 4 and 6, which gives 32 + 16 + 4 =
// 52, so entry 52 holds 0. Unused masks need -1 because 0 is a valid row.
constexpr std::array<int, kCode39HashSize> MakeWideMaskHash()
{
    std::array<int, kCode39HashSize> hash{};
    for (int& entry : hash)
        entry = -1;
    for (int row = 0; row < kCode39Rows; ++row) {
        int mask = 0;
        for (int e = 0; e < kCode39Elements; ++e)
            if (CODE39_MIDDLE_PATTERNS[row * kCode39Elements + e] > 1)
                mask |= 1 << (8 - e);
        hash[mask] = row;
    }
    return hash;
}

constexpr int kStartRow = 7;
constexpr int kStopRow = 5;
constexpr int kBar = 255;

}  // namespace

constexpr std::array<int, kCode39HashSize> CODE39_MIDDLE_HASH = MakeWideMaskHash();

namespace {

const PatternTable kCode39Table = {CODE39_MIDDLE_PATTERNS, kCode39Rows, kCode39Elements,
                                   static_cast<int>(BF_CODE_39), nullptr, nullptr, CODE39_MIDDLE_HASH.data(),
                                   nullptr};

// The static object keeps its address for the rest of the program, so the registered pointer and
// Code39FragmentDecoder stay the same.
KJQCode39FragmentDecoder* MakeCode39()
{
    static KJQCode39FragmentDecoder decoder;
    RegisterFamilyFragmentDecoder(FragmentDecoderFamily::Code39, &decoder);
    return &decoder;
}

}  // namespace

KJQCode39FragmentDecoder* const Code39FragmentDecoder = MakeCode39();

// Masks that are zero, negative or too large give -1, like masks that belong to no row. Mask 52
// gives row 0 and 448 gives row 32, 'W'.
int KJQCode39FragmentDecoder::RowOfWideMask(int mask)
{
    return mask > 0 && mask < kCode39HashSize ? CODE39_MIDDLE_HASH[static_cast<size_t>(mask)] : -1;
}

void KJQCode39FragmentDecoder::GetPatternTab(PatternTable& out, bool, bool)
{
    out = kCode39Table;
}

void KJQCode39FragmentDecoder::SetStartOrEndPattern(DecodeFragmentInfo&, OnedPattern& p, bool isStart)
{
    p.charIdx = isStart ? kStartRow : kStopRow;
}

// Takes the base range with 4 in place of the caller's last argument and widens it where it is too
// short for a guard. The pair -1, -1 means no range and is passed on as it is.
long long KJQCode39FragmentDecoder::GetStartOrEndPatternRange(const Segments& runs, int first, int last,
                                                              bool fromStart, std::uint64_t format, int)
{
    const long long range = KJQIFragmentDecoder::GetStartOrEndPatternRange(runs, first, last, fromStart, format, 4);
    if (range == PackRange(-1, -1))
        return range;
    // The minimum spans count from the outermost bars: a start must take in
    // its nine elements, the gap and the next bar, a stop its nine elements,
    // also when the caller's range begins or ends in the quiet zone.
    if (fromStart) {
        int bar = first;
        while (bar < last && runs[static_cast<size_t>(bar)].color != kBar)
            ++bar;
        // Elements take bar to bar + 8, the gap is bar + 9 and the next bar is bar + 10. With the
        // first bar at run 1, the range reaches at least run 11, unless last comes earlier.
        return PackRange(RangeLow(range), std::min(std::max(RangeHigh(range), bar + 10), last));
    }
    int bar = last;
    while (bar > first && runs[static_cast<size_t>(bar)].color != kBar)
        --bar;
    // Nine elements ending at bar begin at bar - 8: with the last bar at run 59 the range begins
    // at 51 or before, but never before first.
    return PackRange(std::max(std::min(RangeLow(range), bar - 8), first), RangeHigh(range));
}

bool KJQCode39FragmentDecoder::DecodeFragmentInner(DecodeFragmentInfo& info, int* barWidths, int* widths, bool&,
                                                   bool&, int& charCount, OnedUnit& unit, OnedUnit&)
{
    int order[kCode39Elements];
    // Puts the indexes of the five bars first and those of the four spaces after them, each group
    // from wide to narrow. TableMatchInner depends on this layout; the key of 0 passed below is
    // unused.
    SortedBarAndSpaceIdx(widths, 5, 4, order);
    if (!PatternTableMatch(info, barWidths, widths, kCode39Elements, unit, order, 0))
        return false;
    ++charCount;
    return true;
}

// Sorts the widths into wide and narrow by comparing them with each other, without a module size.
// Widths that do not separate clearly are rejected, and fullSearch is cleared even then.
bool KJQCode39FragmentDecoder::TableMatchInner(DecodeFragmentInfo& info, std::vector<OnedPattern>& candidates,
                                               std::vector<OnedPattern>& scratch, OnedPattern&, int* widths,
                                               int* barWidths, int count, int* order, int, bool* fullSearch)
{
    if (fullSearch != nullptr)
        *fullSearch = false;
    if (info.formatInfo == nullptr || count < kCode39Elements)
        return false;
    const auto w = [&](int k) { return widths[order[k]]; };
    const int b1 = w(0), b2 = w(1), b3 = w(2);
    const int s1 = w(5), s2 = w(6), s3 = w(7), s4 = w(8);
    // The tolerance is half of a width for very thin elements and a quarter otherwise: 22 allows
    // 11 or 5.
    const int shift = info.formatInfo->narrowWidth < 2 ? 1 : 2;
    const auto t = [shift](int x) { return x >> shift; };

    // Two wide bars and one wide space, or three wide spaces.
    bool twoBars = s2 + s3 < b1 + b2;
    // The widest space is wide in both layouts and so decides nothing; the next two spaces are
    // weighed against the two widest bars. Bars of 30 and 30 against spaces of 10 and 10 mean two
    // wide bars.
    if (twoBars) {
        if (s2 - b1 > t(s2))
            return false;
    } else if (s2 + s3 > b1 + b2) {
        if (b1 - s2 > t(b1))
            return false;
    } else if (b1 > s2 || (b1 == s2 && b2 > s3)) {
        twoBars = true;
    } else if (b1 == s2 && b2 == s3) {
        return false;
    }
    int mask = 0;
    if (twoBars) {
        // Wide and narrow must differ by at least the tolerance within bars and within spaces:
        // next to a narrow bar of 22, a wide one of 26 is rejected and one of 28 passes. Across
        // colours, a narrow element may exceed a wide one by no more than the tolerance.
        if (b2 - b3 < t(b3) || s1 - s2 < t(s2) || b3 - s1 > t(b3) || s2 - b2 > t(s2))
            return false;
        mask = (1 << (8 - order[0])) | (1 << (8 - order[1])) | (1 << (8 - order[5]));
    } else {
        if (s3 - s4 < t(s4) || b1 - s3 > t(b1))
            return false;
        mask = (1 << (8 - order[5])) | (1 << (8 - order[6])) | (1 << (8 - order[7]));
    }
    // 448 is the three leftmost elements, the largest mask that three bits can give.
    const int row = mask > 448 ? -1 : RowOfWideMask(mask);
    if (row < 0)
        return false;
    // The match is the only candidate.
    const size_t before = candidates.size();
    if (!AppendTableRowMatch(info, widths, barWidths, count, CODE39_MIDDLE_PATTERNS + row * kCode39Elements,
                             kCode39Elements, row, scratch, candidates))
        return false;
    // Earlier candidates are removed only after the new match succeeded, so a failed match leaves
    // them in place.
    candidates.erase(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(before));
    return true;
}

// rawCh keeps the character as printed, and an unknown row gives a line feed. In extended mode ch
// takes the value of the pair: 'A' after '+' becomes 'a'. Only p changes, not the character passed
// as prev.
void KJQCode39FragmentDecoder::PatternToChar(OnedPattern& p, int, bool extended, char prev)
{
    p.rawCh = p.charIdx >= 0 && p.charIdx < kCode39Rows ? kCode39Characters[p.charIdx] : '\n';
    p.ch = p.rawCh;
    if (!extended)
        return;
    const int value = FullAsciiPairValue(prev, p.rawCh);
    if (value >= 0)
        p.ch = static_cast<char>(value);
}

}  // namespace kjq
}  // namespace veltrosan
