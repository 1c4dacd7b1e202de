#pragma once

// Module grids as the Debian symbol generators print them (zint --dump,
// qrencode -t ASCII) and their conversion into bit grids.

#include <string>
#include <vector>

#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"

namespace symboltools {

using Grid = std::vector<std::vector<bool>>;  // [row][column], true = dark

// The lines of a text, without line ends; a last line without one counts.
inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::string current;
    for (char c : text) {
        if (c == '\n') {
            result.push_back(current);
            current.clear();
        } else if (c != '\r') {
            current += c;
        }
    }
    if (!current.empty())
        result.push_back(current);
    return result;
}

// zint --dump: one line per row, hexadecimal digits (blank separated) holding
// the modules most significant bit first. width chooses how many bits of a
// row are modules; 0 takes the row count (square symbols).
inline Grid parseZintDump(const std::string& dump, int width = 0)
{
    Grid grid;
    for (const std::string& line : lines(dump)) {
        std::vector<bool> row;
        for (char c : line) {
            int v = -1;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            if (v < 0)
                continue;
            for (int b = 3; b >= 0; --b)
                row.push_back(((v >> b) & 1) != 0);
        }
        if (!row.empty())
            grid.push_back(row);
    }
    const int w = width > 0 ? width : static_cast<int>(grid.size());
    for (auto& row : grid)
        row.resize(static_cast<std::size_t>(w), false);
    return grid;
}

// Bits per dumped row (whole hex digits), to bound the width of a symbol
// that is not square.
inline int dumpRowBits(const std::string& dump)
{
    std::vector<std::string> all = lines(dump);
    if (all.empty())
        return 0;
    int digits = 0;
    for (char c : all[0])
        if (c != ' ')
            ++digits;
    return digits * 4;
}

// qrencode -t ASCII -m 0: each module is two characters, "##" dark.
inline Grid parseQrencodeAscii(const std::string& text)
{
    Grid grid;
    for (const std::string& line : lines(text)) {
        if (line.empty())
            continue;
        std::vector<bool> row;
        for (std::size_t i = 0; i < line.size(); i += 2)
            row.push_back(line[i] == '#');
        grid.push_back(row);
    }
    return grid;
}

inline veltrosan::VTRef<zxing::BitMatrix> toBitMatrix(const Grid& grid)
{
    const int height = static_cast<int>(grid.size());
    const int width = height ? static_cast<int>(grid[0].size()) : 0;
    veltrosan::VTRef<zxing::BitMatrix> bits(new zxing::BitMatrix(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width && x < static_cast<int>(grid[static_cast<std::size_t>(y)].size()); ++x)
            if (grid[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
                bits->set(x, y);
    return bits;
}

// True when the bit grid holds exactly the grid's modules.
inline bool sameGrid(const Grid& grid, const zxing::BitMatrix& matrix)
{
    if (grid.empty() || matrix.getHeight() != grid.size() || matrix.getWidth() != grid[0].size())
        return false;
    for (std::size_t y = 0; y < grid.size(); ++y)
        for (std::size_t x = 0; x < grid[y].size(); ++x)
            if (matrix.get(static_cast<int>(x), static_cast<int>(y)) != grid[y][x])
                return false;
    return true;
}

}  // namespace symboltools
