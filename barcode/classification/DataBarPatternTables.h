#pragma once

namespace veltrosan {
namespace kjq {

// Finder patterns of GS1 DataBar (ISO/IEC 24724), five element widths each,
// read from the outer element inwards.
constexpr int DATABAR_FINDER_PATTERNS[9][5] = {
    {3, 8, 2, 1, 1}, {3, 5, 5, 1, 1}, {3, 3, 7, 1, 1}, {3, 1, 9, 1, 1}, {2, 7, 4, 1, 1},
    {2, 5, 6, 1, 1}, {2, 3, 8, 1, 1}, {1, 5, 7, 1, 1}, {1, 3, 9, 1, 1},
};

// Finder patterns A to F of GS1 DataBar Expanded.
constexpr int DATABAR_EXPANDED_FINDER_PATTERNS[6][5] = {
    {1, 8, 4, 1, 1}, {3, 6, 4, 1, 1}, {3, 4, 6, 1, 1}, {3, 2, 8, 1, 1}, {2, 6, 5, 1, 1}, {2, 2, 9, 1, 1},
};

// The finder-pattern sequences of DataBar Expanded by symbol length; a value
// is 2 x pattern (A = 0 ... F = 5), plus 1 for the reversed form.
constexpr int FINDER_PATTERN_SEQUNECE[10][11] = {
    {0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 3, 2, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 5, 2, 7, -1, -1, -1, -1, -1, -1, -1},
    {0, 9, 2, 7, 4, -1, -1, -1, -1, -1, -1},
    {0, 9, 2, 7, 6, 11, -1, -1, -1, -1, -1},
    {0, 9, 2, 7, 8, 11, 10, -1, -1, -1, -1},
    {0, 1, 2, 3, 4, 5, 6, 7, -1, -1, -1},
    {0, 1, 2, 3, 4, 5, 6, 9, 8, -1, -1},
    {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, -1},
    {0, 1, 2, 3, 4, 7, 6, 9, 8, 11, 10},
};

}  // namespace kjq
}  // namespace veltrosan
