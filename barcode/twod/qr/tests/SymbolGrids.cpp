#include "SymbolGrids.h"

#include "testsupport/ModuleGrids.h"
#include "testsupport/ShellTools.h"

namespace symbolgrids {

using veltrosan::MakeRef;
using veltrosan::VTRef;
using zxing::BitMatrix;

VTRef<BitMatrix> qrencodeGrid(const std::string& dir, const std::string& data, const std::string& extraOptions)
{
    std::string input = symboltools::writeFile(dir, "qrencode-input.bin", data);
    std::string output = symboltools::runChecked("qrencode -t ASCII -m 0 " + extraOptions + " -r " +
                                                 symboltools::shellQuote(input) + " -o -");
    symboltools::Grid grid = symboltools::parseQrencodeAscii(output);
    return grid.empty() ? VTRef<BitMatrix>() : symboltools::toBitMatrix(grid);
}

VTRef<BitMatrix> zintGrid(const std::string& dir, const std::string& data, const std::string& options)
{
    std::string input = symboltools::writeFile(dir, "zint-input.bin", data);
    std::string output =
        symboltools::runChecked("zint " + options + " --dump -i " + symboltools::shellQuote(input));
    symboltools::Grid grid = symboltools::parseZintDump(output);
    return grid.empty() ? VTRef<BitMatrix>() : symboltools::toBitMatrix(grid);
}

VTRef<BitMatrix> transposed(const BitMatrix& grid)
{
    int width = static_cast<int>(grid.getWidth());
    int height = static_cast<int>(grid.getHeight());
    VTRef<BitMatrix> out = MakeRef<BitMatrix>(height, width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (grid.get(x, y))
                out->set(y, x);
    return out;
}

bool sameGrid(const BitMatrix& a, const BitMatrix& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (std::size_t y = 0; y < a.getHeight(); ++y)
        for (std::size_t x = 0; x < a.getWidth(); ++x)
            if (a.get(static_cast<int>(x), static_cast<int>(y)) != b.get(static_cast<int>(x), static_cast<int>(y)))
                return false;
    return true;
}

std::vector<std::pair<int, int>> formatCells(int copy, int d)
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

void writeWord(BitMatrix& grid, int copy, int word, bool mirrored)
{
    const auto cells = formatCells(copy, static_cast<int>(grid.getWidth()));
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const int x = mirrored ? cells[k].second : cells[k].first;
        const int y = mirrored ? cells[k].first : cells[k].second;
        if (grid.get(x, y) != (((word >> (14 - k)) & 1) != 0))
            grid.flip(x, y);
    }
}

int readWord(const BitMatrix& grid, int copy, bool mirrored)
{
    int word = 0;
    for (const auto& c : formatCells(copy, static_cast<int>(grid.getWidth())))
        word = (word << 1) | (grid.get(mirrored ? c.second : c.first, mirrored ? c.first : c.second) ? 1 : 0);
    return word;
}

}  // namespace symbolgrids
