/*
 * Makes reference symbols by running the qrencode and zint command line tools, and offers two
 * helpers for working with the grids. Both generators write the data to a file in the caller's
 * directory, run the tool, parse its text output and convert that to a BitMatrix. A result that
 * parses to no modules becomes an empty reference, which callers must test.
 */
#include "SymbolGrids.h"

#include "testsupport/ModuleGrids.h"
#include "testsupport/ShellTools.h"

namespace symbolgrids {

using veltrosan::MakeRef;
using veltrosan::VTRef;
using zxing::BitMatrix;

VTRef<BitMatrix> qrencodeGrid(const std::string& dir, const std::string& data, const std::string& extraOptions)
{
    // Passing the data in a file lets it hold zero bytes and shell characters. The name is fixed,
    // so calls that share a directory must not overlap.
    std::string input = symboltools::writeFile(dir, "qrencode-input.bin", data);
    // -m 0 leaves out the quiet zone, so the grid is the bare symbol. The options are not quoted,
    // as the shell has to split them into words.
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
    // Width and height change places: a grid 3 wide and 5 high becomes 5 wide and 3 high, and (2,
    // 4) moves to (4, 2).
    VTRef<BitMatrix> out = MakeRef<BitMatrix>(height, width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (grid.get(x, y))
                out->set(y, x);
    return out;
}

bool sameGrid(const BitMatrix& a, const BitMatrix& b)
{
    // Sizes are compared first, so the loop does not read outside b.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (std::size_t y = 0; y < a.getHeight(); ++y)
        for (std::size_t x = 0; x < a.getWidth(); ++x)
            if (a.get(static_cast<int>(x), static_cast<int>(y)) != b.get(static_cast<int>(x), static_cast<int>(y)))
                return false;
    return true;
}

}  // namespace symbolgrids
