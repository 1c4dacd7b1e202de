/*
 * Fetches zint's module grid for a symbol, cuts the padding off its rows and renders a grid as an
 * image. Trimming comes before decoding or rendering, because padding would otherwise count as
 * modules.
 */
#include "ZintSymbols.h"

#include <algorithm>

#include "testsupport/ShellTools.h"

namespace pdf417test {

Grid zintDump(const std::string& options, const std::string& data)
{
    const std::string dump =
        symboltools::runChecked("zint --dump " + options + " -d " + symboltools::shellQuote(data));
    return symboltools::parseZintDump(dump, symboltools::dumpRowBits(dump));
}

namespace {
Grid cut(const Grid& raw, std::size_t width)
{
    Grid out;
    for (const auto& row : raw)
        out.emplace_back(row.begin(), row.begin() + static_cast<long>(std::min(width, row.size())));
    return out;
}
}  // namespace

Grid trimPdf417(const Grid& raw, bool compact)
{
    if (raw.empty())
        return raw;
    // Rows are padded to whole hex digits; the real width is the largest
    // of the format's widths that fits.
    std::size_t bits = raw[0].size();
    std::size_t width = 0;
    for (std::size_t c = 1; c <= 30; ++c) {
        // A full symbol spends 69 modules on start, stop and both row indicators; a compact one
        // drops the right indicator and keeps one module of the stop, 35 in all. One full column
        // makes 86, dumped as 88 bits.
        std::size_t w = compact ? 17 * c + 35 : 17 * c + 69;
        if (w <= bits && bits - w < 8)
            width = w;
    }
    return cut(raw, width);
}

Grid trimMicro(const Grid& raw)
{
    if (raw.empty())
        return raw;
    std::size_t bits = raw[0].size();
    // The widths of one to four columns; 38 arrives as 40 bits, and no match gives an empty grid.
    for (std::size_t w : {38u, 55u, 82u, 99u})
        if (w <= bits && bits - w < 8)
            return cut(raw, w);
    return Grid();
}

veltrosan::VTRef<veltrosan::VTMatrix> render(const Grid& grid, int scale, int rowHeight, int quiet)
{
    const int w = static_cast<int>(grid[0].size());
    const int h = static_cast<int>(grid.size());
    auto image = veltrosan::MakeRef<veltrosan::VTMatrix>((h * rowHeight + 2 * quiet) * scale, (w + 2 * quiet) * scale,
                                                         CV_8UC1, 0, true);
    // At scale 1 and row height 2, pixel rows 0 and 1 both show grid row 0.
    for (int y = 0; y < h * rowHeight * scale; ++y)
        for (int x = 0; x < w * scale; ++x)
            if (grid[static_cast<std::size_t>(y / (rowHeight * scale))][static_cast<std::size_t>(x / scale)])
                image->GetMat().at<std::uint8_t>(y + quiet * scale, x + quiet * scale) = 255;
    return image;
}

}  // namespace pdf417test
