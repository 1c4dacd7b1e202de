#pragma once

// Turns the ink box of a symbol page request about its centre: the box of
// inkSize at (left, top) goes onto its corners turned by degrees.

#include <cmath>

#include "testsupport/SymbolPage.h"

namespace symboltools {

inline void turnInkBox(SymbolPageRequest& request, cv::Size inkSize, double degrees)
{
    const double a = degrees * M_PI / 180.0;
    const float l = static_cast<float>(request.left);
    const float t = static_cast<float>(request.top);
    const float w = static_cast<float>(inkSize.width);
    const float h = static_cast<float>(inkSize.height);
    const cv::Point2f centre(l + w / 2, t + h / 2);
    const cv::Point2f box[4] = {{l, t}, {l + w, t}, {l + w, t + h}, {l, t + h}};
    request.distort = true;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f d = box[i] - centre;
        request.targets[i] = centre + cv::Point2f(static_cast<float>(d.x * std::cos(a) - d.y * std::sin(a)),
                                                  static_cast<float>(d.x * std::sin(a) + d.y * std::cos(a)));
    }
}

// A square ink box of inkSize pixels.
inline void turnInkBox(SymbolPageRequest& request, int inkSize, double degrees)
{
    turnInkBox(request, cv::Size(inkSize, inkSize), degrees);
}

}  // namespace symboltools
