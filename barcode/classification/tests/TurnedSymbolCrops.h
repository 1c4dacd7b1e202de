#pragma once

// Square symbols (qrencode, zint) rendered at test time, turned about their
// centre and binarised with dark modules at 255, with the map from module
// coordinates to pixels the classifiers' answers are checked against.

#include <cmath>
#include <string>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"
#include "testsupport/TurnedSymbolPage.h"

namespace classificationtest {

struct TurnedCrop {
    cv::Mat binary;  // 0 light, 255 dark
    int modules = 0;  // symbol side in modules
    int moduleSize = 0;
    double degrees = 0.0;
    int left = 0, top = 0;

    bool ok() const { return !binary.empty(); }

    // The pixel-centre position of module coordinate (u, v), (0, 0) being
    // the symbol's outer top-left corner.
    cv::Point2f modulePoint(double u, double v) const
    {
        const double n = static_cast<double>(modules) * moduleSize;
        const double cx = left + n / 2, cy = top + n / 2;
        const double x = left + u * moduleSize - cx, y = top + v * moduleSize - cy;
        const double a = degrees * M_PI / 180.0;
        return cv::Point2f(static_cast<float>(cx + x * std::cos(a) - y * std::sin(a) - 0.5),
                           static_cast<float>(cy + x * std::sin(a) + y * std::cos(a) - 0.5));
    }

    veltrosan::VTPoint_<int> modulePixel(double u, double v) const
    {
        const cv::Point2f p = modulePoint(u, v);
        return veltrosan::VTPoint_<int>(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    }

    // A zone on the symbol's outer corners, clockwise from its top-left.
    veltrosan::VTRef<veltrosan::kjq::KJQ_CodeArea> zone(int formats) const
    {
        auto zone = veltrosan::MakeRef<veltrosan::kjq::KJQ_CodeArea>(binary.cols, binary.rows);
        const veltrosan::VTPoint_<int> corners[4] = {modulePixel(0, 0), modulePixel(modules, 0),
                                                     modulePixel(modules, modules), modulePixel(0, modules)};
        zone->SetVertices(corners);
        zone->formatContainer.locatedType = formats;
        return zone;
    }
};

// tool "qrencode" or "zint"; options as SymbolPageRequest takes them.
inline TurnedCrop renderTurned(const std::string& tool, const std::string& options, const std::string& data,
                               int moduleSize, double degrees)
{
    symboltools::SymbolPageRequest request;
    request.tool = tool;
    request.options = options;
    request.data = data;
    request.moduleSize = moduleSize;
    // Sized once the ink is known: render upright first.
    request.pageWidth = request.pageHeight = 40;
    request.left = request.top = 0;
    symboltools::SymbolPage probe = symboltools::makeSymbolPage(request);
    TurnedCrop crop;
    if (probe.inkSize.width <= 0 || probe.inkSize.width != probe.inkSize.height)
        return crop;
    const int ink = probe.inkSize.width;
    const int margin = ink / 3 + 12;
    request.pageWidth = request.pageHeight = ink + 2 * margin;
    request.left = request.top = margin;
    if (degrees != 0.0)
        symboltools::turnInkBox(request, ink, degrees);
    const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
    if (page.page.empty())
        return crop;
    crop.binary = symboltools::binarize(page.page);
    crop.modules = ink / moduleSize;
    crop.moduleSize = moduleSize;
    crop.degrees = degrees;
    crop.left = crop.top = margin;
    return crop;
}

}  // namespace classificationtest
