/*
 * The symbol is rendered twice: a plain pass measures its ink box, then a second pass distorts
 * that box onto four target corners computed from the measured size.
 */
#pragma once

// A zint symbol on a grainy page, its ink box turned about the page centre
// and, with perspective, its right side shrunk by a fifth.

#include <cmath>
#include <string>

#include "testsupport/SymbolPage.h"

namespace locator_test {

inline symboltools::SymbolPage TurnedZintPage(const std::string& options, const std::string& data, int moduleSize,
                                              int pageWidth, int pageHeight, double degrees, bool perspective)
{
    symboltools::SymbolPageRequest request;
    request.tool = "zint";
    request.options = options;
    request.data = data;
    request.moduleSize = moduleSize;
    request.pageWidth = pageWidth;
    request.pageHeight = pageHeight;
    request.noise = 0.3;
    const symboltools::SymbolPage plain = symboltools::makeSymbolPage(request);
    // A failed first pass is returned as it is, so callers see an empty page.
    if (plain.page.empty())
        return plain;
    const float w = static_cast<float>(plain.inkSize.width), h = static_cast<float>(plain.inkSize.height);
    const cv::Point2f centre(pageWidth / 2.0f, pageHeight / 2.0f);
    request.left = static_cast<int>(centre.x - w / 2);
    request.top = static_cast<int>(centre.y - h / 2);
    // A tenth of the height comes off at each end: a 160 px high box keeps 128 px on the right.
    const float shrink = perspective ? 0.1f * h : 0.0f;
    const cv::Point2f box[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2 + shrink}, {w / 2, h / 2 - shrink}, {-w / 2, h / 2}};
    const double a = degrees * M_PI / 180.0;
    // Targets run clockwise from the symbol's top-left corner, and with y pointing down a positive
    // angle turns clockwise too.
    for (int i = 0; i < 4; ++i)
        request.targets[i] = centre + cv::Point2f(static_cast<float>(box[i].x * std::cos(a) - box[i].y * std::sin(a)),
                                                  static_cast<float>(box[i].x * std::sin(a) + box[i].y * std::cos(a)));
    request.distort = true;
    return symboltools::makeSymbolPage(request);
}

}  // namespace locator_test
