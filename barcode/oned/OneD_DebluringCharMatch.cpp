#include <algorithm>
#include <cmath>
#include <vector>

#include "oned/DeblurCharLayout.h"
#include "oned/MatchedEAN13PatternInfo.h"
#include "oned/OneD_Debluring.h"

// Characters of the target format checked against its table: matched
// elements are marked and may not change, and borders move from them into
// their neighbours.
namespace veltrosan {
namespace kjq {

namespace {

constexpr int kMaxElements = 9;

// A character's current counts and its single ambiguous element.
struct CharCounts {
    int counts[kMaxElements] = {};
    int ambiguous = 0;
    int lastAmbiguous = -1;  // element within the character
};

CharCounts ReadCounts(const std::vector<Bar>& bars, int first, int elements)
{
    CharCounts c;
    for (int k = 0; k < elements; ++k) {
        const Bar& b = bars[static_cast<size_t>(first + k)];
        c.counts[k] = OneD_Debluring::CurrentBarSize(b);
        if (b.altBarSize > 0) {
            ++c.ambiguous;
            c.lastAmbiguous = k;
        }
    }
    return c;
}

// First element of EAN character i of a 59-segment row.
int EanFirst(int i)
{
    return i < 6 ? 3 + 4 * i : 8 + 4 * i;
}

void SettleAmbiguous(Bar& b, bool usedSecond)
{
    if (usedSecond) {
        b.barSize = b.computedBarSize = b.altBarSize;
        b.width = b.altWidth;
    } else {
        b.computedBarSize = b.barSize = OneD_Debluring::CurrentBarSize(b);
    }
    b.altBarSize = 0;
    b.altWidth = 0.0f;
}

}  // namespace

void OneD_Debluring::JudgeBarSegmentSpecificFormatCharMatchedStatus(int dir, std::vector<int>& matchedChars,
                                                                    std::uint64_t format)
{
    matchedChars.clear();
    const int real = RealSegmentCount();
    const int count = real + 1;
    int characters = 0;
    if (format == kDeblurCode128 || format == kDeblurCode93)
        characters = count / 6 - 2;
    else if (format == kDeblurEan13)
        characters = real == 59 ? 12 : 0;
    for (int i = 0; i < characters; ++i) {
        const DeblurCharLayout l = DeblurCharacterLayout(format, dir, i, real);
        if (l.elements == 0 || segments[static_cast<size_t>(l.first)].formatMatchState == 1)
            continue;
        CharCounts c = ReadCounts(segments, l.first, l.elements);
        if (c.ambiguous >= 2)
            continue;
        const bool reversed = dir < 0;
        if (reversed)
            std::reverse(c.counts, c.counts + l.elements);
        int row = DeblurPatternRow(format, c.counts);
        bool usedSecond = false;
        if (row < 0 && c.ambiguous == 1) {
            const int slot = reversed ? l.elements - 1 - c.lastAmbiguous : c.lastAmbiguous;
            c.counts[slot] = segments[static_cast<size_t>(l.first + c.lastAmbiguous)].altBarSize;
            row = DeblurPatternRow(format, c.counts);
            usedSecond = row >= 0;
        }
        if (row < 0)
            continue;
        for (int k = 0; k < l.elements; ++k)
            segments[static_cast<size_t>(l.first + k)].formatMatchState = 1;
        if (c.ambiguous == 1)
            SettleAmbiguous(segments[static_cast<size_t>(l.first + c.lastAmbiguous)], usedSecond);
        matchedChars.push_back(i);
    }
}

int OneD_Debluring::GetUPCEANUnitCharId(int character, int parity) const
{
    if (RealSegmentCount() != 59 || character < 0 || character > 11)
        return -1;
    const int first = EanFirst(character);
    CharCounts c = ReadCounts(segments, first, 4);
    if (c.ambiguous > 1)
        return -1;
    auto allowed = [parity](int row) {
        if (row < 0 || (parity > 0 && DeblurEanIsGCode(row)) || (parity < 0 && !DeblurEanIsGCode(row)))
            return -1;
        return row;
    };
    int row = allowed(DeblurPatternRow(kDeblurEan13, c.counts));
    if (row < 0 && c.ambiguous == 1) {
        c.counts[c.lastAmbiguous] = segments[static_cast<size_t>(first + c.lastAmbiguous)].altBarSize;
        row = allowed(DeblurPatternRow(kDeblurEan13, c.counts));
    }
    return row;
}

int OneD_Debluring::GuessUpcEDirection() const
{
    const int real = RealSegmentCount();
    if (real != 33)
        return 0;
    auto matched = [&](int dir) {
        int n = 0;
        for (int i = 0; i < 6; ++i) {
            const DeblurCharLayout l = DeblurCharacterLayout(kDeblurUpcE, dir, i, real);
            CharCounts c = ReadCounts(segments, l.first, 4);
            if (c.ambiguous > 1)
                continue;
            if (dir < 0)
                std::reverse(c.counts, c.counts + 4);
            int row = DeblurPatternRow(kDeblurUpcE, c.counts);
            if (row < 0 && c.ambiguous == 1) {
                c.counts[dir < 0 ? 3 - c.lastAmbiguous : c.lastAmbiguous] =
                    segments[static_cast<size_t>(l.first + c.lastAmbiguous)].altBarSize;
                row = DeblurPatternRow(kDeblurUpcE, c.counts);
            }
            n += row >= 0 ? 1 : 0;
        }
        // Both guards of one-module elements count as two characters.
        const int opening = dir > 0 ? 3 : 6;
        bool guards = true;
        for (int k = 0; k < real && guards; ++k)
            if (k < opening || k >= opening + 24)
                guards = OneD_Debluring::CurrentBarSize(segments[static_cast<size_t>(k)]) == 1;
        return n + (guards ? 2 : 0);
    };
    // Characters read in the wrong layout straddle two digits and rarely
    // sum to seven, so a clear lead decides.
    const int forward = matched(1);
    const int reverse = matched(-1);
    if (forward >= reverse + 2)
        return 1;
    if (reverse >= forward + 2)
        return -1;
    return 0;
}

void OneD_Debluring::JudgeBarSegmentEAN13CharMatchedStatus(int& dir, std::vector<int>& matchedChars)
{
    if (RealSegmentCount() != 59)
        return;
    matchedChars.clear();
    if (dir == 0) {
        const int a = GetUPCEANUnitCharId(0, 0);
        const int b = GetUPCEANUnitCharId(11, 0);
        if (a >= 0 && !DeblurEanIsGCode(a) && b <= 9) {
            if (b >= 0)
                dir = 1;
        } else if (DeblurEanIsGCode(a) && DeblurEanIsGCode(b)) {
            dir = -1;
        }
    }
    const bool undecided = dir == 0;
    // Forward, the right half holds R codes, which read as L codes; mirrored,
    // the left half holds them reversed, which read as G codes.
    auto refused = [&](int i, int row) { return DeblurEanRowRefused(dir, i, row); };

    struct Kept {
        int character;
        MatchedEAN13PatternInfo info;
    };
    std::vector<Kept> kept;
    int leftL = 0, leftG = 0, rightL = 0, rightG = 0;
    for (int i = 0; i < 12; ++i) {
        const int first = EanFirst(i);
        if (segments[static_cast<size_t>(first)].formatMatchState == 1)
            continue;
        CharCounts c = ReadCounts(segments, first, 4);
        if (c.ambiguous > 1)
            continue;
        int d = DeblurPatternRow(kDeblurEan13, c.counts);
        if (d >= 0 && refused(i, d))
            d = -1;
        bool usedSecond = false;
        if (d < 0 && c.ambiguous == 1) {
            c.counts[c.lastAmbiguous] = segments[static_cast<size_t>(first + c.lastAmbiguous)].altBarSize;
            d = DeblurPatternRow(kDeblurEan13, c.counts);
            if (d >= 0 && refused(i, d))
                d = -1;
            usedSecond = d >= 0;
        }
        if (d < 0)
            continue;
        for (int k = 0; k < 4; ++k)
            segments[static_cast<size_t>(first + k)].formatMatchState = 1;
        matchedChars.push_back(i);
        Kept k;
        k.character = i;
        k.info.patternIndex = d;
        k.info.ambiguousElement = c.ambiguous == 1 ? c.lastAmbiguous : -1;
        k.info.usedSecond = usedSecond ? 1 : 0;
        kept.push_back(k);
        int& tally = i < 6 ? (DeblurEanIsGCode(d) ? leftG : leftL) : (DeblurEanIsGCode(d) ? rightG : rightL);
        ++tally;
    }

    if (undecided) {
        const int right = rightL + rightG;
        if (leftG > 0 && rightL > 0) {
            // G codes alone on the left and L codes alone on the right are
            // what a mirrored row shows as well: wait for more matches.
            if (rightG == 0 && leftL > 0)
                dir = 1;
            else if (rightG > 0 && leftL == 0 && right > 0)
                dir = -1;
        } else if (leftL == 0 && leftG > 0 && right > 0) {
            dir = -1;
        } else if (leftL > 0 && leftG == 0 && rightG == 0 && rightL > 0) {
            dir = 1;
        }
        if (dir == 0) {
            matchedChars.clear();
            for (Bar& b : segments)
                b.formatMatchState = 0;
            return;
        }
    }
    // With the direction known, a code of the wrong set was no match after all.
    matchedChars.clear();
    for (const Kept& k : kept) {
        const int first = EanFirst(k.character);
        if (refused(k.character, k.info.patternIndex)) {
            for (int e = 0; e < 4; ++e)
                segments[static_cast<size_t>(first + e)].formatMatchState = 0;
            continue;
        }
        if (k.info.ambiguousElement >= 0)
            SettleAmbiguous(segments[static_cast<size_t>(first + k.info.ambiguousElement)], k.info.usedSecond == 1);
        matchedChars.push_back(k.character);
    }
}

void OneD_Debluring::IterAdjustSpecficFormatSegsBordersByMatchedBars(std::uint64_t format)
{
    std::vector<int> matched;
    auto match = [&] {
        if (format == kDeblurEan13)
            JudgeBarSegmentEAN13CharMatchedStatus(direction, matched);
        else
            JudgeBarSegmentSpecificFormatCharMatchedStatus(direction, matched, format);
    };
    const int real = RealSegmentCount();
    for (Bar& b : segments)
        b.borderMatched = false;
    match();
    while (!matched.empty()) {
        bool changed = false;
        for (int c : matched) {
            const DeblurCharLayout l = DeblurCharacterLayout(format, direction, c, real);
            if (l.elements == 0)
                continue;
            for (int side = 0; side < 2; ++side) {
                const int e = side == 0 ? l.first : l.first + l.elements - 1;
                Bar& b = segments[static_cast<size_t>(e)];
                const double m = b.moduleSize;
                const double length = b.computedBarSize * m;
                if (std::fabs((b.rightEdge - b.leftEdge) - length) > 0.2 * m) {
                    b.leftEdge = b.centerPos - length / 2.0;
                    b.rightEdge = b.centerPos + length / 2.0;
                }
                const int o = side == 0 ? e - 1 : e + 1;
                if (o < 0 || o >= real)
                    continue;
                Bar& n = segments[static_cast<size_t>(o)];
                // A moved neighbour stays put until the next correction, so
                // two characters cannot pull one segment back and forth.
                if (n.formatMatchState == 1 || n.borderMatched ||
                    std::fabs((n.rightEdge - n.leftEdge) - n.computedBarSize * m) <= 0.2 * m)
                    continue;
                if (side == 0)
                    n.rightEdge = b.leftEdge;
                else
                    n.leftEdge = b.rightEdge;
                const int before = n.computedBarSize;
                CalcSegmentBarSize(n, static_cast<float>(n.rightEdge - n.leftEdge), static_cast<float>(m), false,
                                   o % 2 == 0);
                if (n.computedBarSize != before) {
                    n.leftEdge = n.centerPos - n.computedBarSize * m / 2.0;
                    n.rightEdge = n.centerPos + n.computedBarSize * m / 2.0;
                    n.borderMatched = true;
                    changed = true;
                }
            }
        }
        matched.clear();
        if (!changed)
            break;
        match();
    }
}

}  // namespace kjq
}  // namespace veltrosan
