#pragma once

// The two copies of the 15-bit format word of a QR module grid.

#include <cstddef>
#include <utility>
#include <vector>

#include "twod/common/BitMatrix.h"

namespace symboltools {

// The grid cells of the two copies (copy 0 beside the top-left finder, 1
// split under the top-right and beside the bottom-left one) in reading
// order, the word's top bit first, as printed.
inline std::vector<std::pair<int, int>> formatCells(int copy, int d)
{
    std::vector<std::pair<int, int>> cells;
    if (copy == 0) {
        for (int x : {0, 1, 2, 3, 4, 5, 7, 8})
            cells.emplace_back(x, 8);
        for (int y : {7, 5, 4, 3, 2, 1, 0})
            cells.emplace_back(8, y);
    } else {
        for (int y = d - 1; y >= d - 7; --y)
            cells.emplace_back(8, y);
        for (int x = d - 8; x < d; ++x)
            cells.emplace_back(x, 8);
    }
    return cells;
}

// Writes or reads one copy, optionally in the mirrored grid (rows and
// columns exchanged).
inline void writeWord(zxing::BitMatrix& grid, int copy, int word, bool mirrored)
{
    const auto cells = formatCells(copy, static_cast<int>(grid.getWidth()));
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const int x = mirrored ? cells[k].second : cells[k].first;
        const int y = mirrored ? cells[k].first : cells[k].second;
        if (grid.get(x, y) != (((word >> (14 - k)) & 1) != 0))
            grid.flip(x, y);
    }
}

inline int readWord(const zxing::BitMatrix& grid, int copy, bool mirrored)
{
    int word = 0;
    for (const auto& c : formatCells(copy, static_cast<int>(grid.getWidth())))
        word = (word << 1) | (grid.get(mirrored ? c.second : c.first, mirrored ? c.first : c.second) ? 1 : 0);
    return word;
}

}  // namespace symboltools
