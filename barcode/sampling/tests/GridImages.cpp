/*
 * Draws module grids as upright binary and grey images and describes where the symbol lies in
 * them. QrencodeGrid can supply the grid, RenderGrid paints it with a light margin, and zone()
 * works out corners and finder centres from the sizes RenderGrid stored.
 */
#include "GridImages.h"

#include <opencv2/imgproc.hpp>

#include "testsupport/ModuleGrids.h"
#include "testsupport/ShellTools.h"

namespace samplingtest {

GridImage RenderGrid(const zxing::BitMatrix& grid, int pixelsPerModule, int quietModules)
{
    GridImage out;
    out.pixelsPerModule = pixelsPerModule;
    out.quiet = quietModules * pixelsPerModule;
    // Only the width is kept, and zone() uses it for both directions, so its corners fit square
    // grids.
    out.dimension = static_cast<int>(grid.getWidth());
    // The margin counts on both sides: 21 modules of 4 pixels with 4 quiet modules give 84 + 2 *
    // 16 = 116 pixels.
    const int w = static_cast<int>(grid.getWidth()) * pixelsPerModule + 2 * out.quiet;
    const int h = static_cast<int>(grid.getHeight()) * pixelsPerModule + 2 * out.quiet;
    cv::Mat binary(h, w, CV_8UC1, cv::Scalar(0));
    for (int y = 0; y < static_cast<int>(grid.getHeight()); ++y)
        for (int x = 0; x < static_cast<int>(grid.getWidth()); ++x)
            if (grid.get(x, y))
                cv::rectangle(binary,
                              cv::Rect(out.quiet + x * pixelsPerModule, out.quiet + y * pixelsPerModule,
                                       pixelsPerModule, pixelsPerModule),
                              cv::Scalar(255), cv::FILLED);
    cv::Mat grey = 255 - binary;
    out.binary = veltrosan::MakeRef<veltrosan::VTMatrix>(binary);
    out.grey = veltrosan::MakeRef<veltrosan::VTMatrix>(grey);
    return out;
}

veltrosan::kjq::KJQ_CodeArea GridImage::zone(bool qr) const
{
    veltrosan::kjq::KJQ_CodeArea area(binary->cols(), binary->rows());
    const int side = dimension * pixelsPerModule;
    veltrosan::VTPoint_<int> v[4] = {{quiet, quiet}, {quiet + side, quiet}, {quiet + side, quiet + side},
                                     {quiet, quiet + side}};
    area.SetVertices(v);
    const float n = static_cast<float>(dimension);
    // A finder is 7 modules wide, so its centre lies 3.5 modules in from the edges: with 21
    // modules of 4 pixels and a 16-pixel margin, at 30 and 86.
    const float centres[4][2] = {{3.5f, 3.5f}, {n - 3.5f, 3.5f}, {n - 3.5f, n - 3.5f}, {3.5f, n - 3.5f}};
    // Corner 2, the bottom right, has no finder in a QR code; its entry above only keeps the
    // indices in step with the vertices.
    for (int k : {0, 1, 3}) {
        if (!qr && k != 0)
            continue;
        area.qrFinderPatterns[k].centerX = quiet + centres[k][0] * pixelsPerModule;
        area.qrFinderPatterns[k].centerY = quiet + centres[k][1] * pixelsPerModule;
        area.qrFinderPatterns[k].moduleSize = static_cast<float>(pixelsPerModule);
        area.qrFinderPatterns[k].score = 80;
    }
    return area;
}

veltrosan::VTRef<zxing::BitMatrix> QrencodeGrid(const std::string& text, int version, char level, bool micro)
{
    // The generator's own margin is switched off, so the grid holds modules alone and RenderGrid
    // adds the quiet zone.
    const symboltools::Grid grid = symboltools::parseQrencodeAscii(symboltools::runChecked(
        std::string("qrencode") + (micro ? " -M" : "") + " -v " + std::to_string(version) + " -l " +
        std::string(1, level) + " -m 0 -t ASCII -o - " + symboltools::shellQuote(text)));
    if (grid.empty())
        return veltrosan::VTRef<zxing::BitMatrix>();
    return symboltools::toBitMatrix(grid);
}

}  // namespace samplingtest
