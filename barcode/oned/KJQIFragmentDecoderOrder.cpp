// Orderings of a character's widths, widest first, that the table match's
// pre-selection uses.
#include <algorithm>

#include "oned/KJQIFragmentDecoder.h"

namespace veltrosan {
namespace kjq {

void KJQIFragmentDecoder::SortIdx(const int* values, int n, int* order)
{
    for (int i = 0; i < n; ++i) {
        int j = i;
        for (; j > 0 && values[i] > values[order[j - 1]]; --j)
            order[j] = order[j - 1];
        order[j] = i;
    }
}

namespace {

// Positions first, first + 2, ... (n of them) of widths, widest first and
// equal widths in position order: SortIdx over every other width, sorting
// the positions themselves (every character takes this).
inline void SortEveryOtherIdx(const int* widths, int first, int n, int* order)
{
    for (int i = 0; i < n; ++i) {
        const int position = first + 2 * i;
        const int value = widths[position];
        int j = i;
        for (; j > 0 && value > widths[order[j - 1]]; --j)
            order[j] = order[j - 1];
        order[j] = position;
    }
}

// SortEveryOtherIdx for three positions, by rank: each position goes where
// the wider ones and the equal ones before it put it. Without the insertion's
// branches on the widths, which the characters' random widths mispredict.
inline void SortThreeEveryOtherIdx(const int* widths, int first, int* order)
{
    const int a = widths[first];
    const int b = widths[first + 2];
    const int c = widths[first + 4];
    const int rankA = (b > a) + (c > a);
    const int rankB = (a >= b) + (c > b);
    const int rankC = (a >= c) + (b >= c);
    order[rankA] = first;
    order[rankB] = first + 2;
    order[rankC] = first + 4;
}

}  // namespace

void KJQIFragmentDecoder::SortedBarAndSpaceIdx(const int* widths, int bars, int spaces, int* order)
{
    if (bars == 3 && spaces == 3) {
        SortThreeEveryOtherIdx(widths, 0, order);
        SortThreeEveryOtherIdx(widths, 1, order + 3);
        return;
    }
    SortEveryOtherIdx(widths, 0, std::min(bars, 9), order);
    SortEveryOtherIdx(widths, 1, std::min(spaces, 9), order + bars);
}

}  // namespace kjq
}  // namespace veltrosan
