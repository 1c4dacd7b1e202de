#pragma once

// Turns the ink box of a symbol page request about its centre: the box of
// inkSize pixels at (left, top) goes onto its corners turned by degrees.

#include <cmath>

#include "testsupport/SymbolPage.h"

namespace symboltools {

inline void turnInkBox(SymbolPageRequest& request, int inkSize, double degrees)
{
    const double a = degrees * M_PI / 180.0;
    const float l = static_cast<float>(request.left);
    const float t = static_cast<float>(request.top);
    const float n = static_cast<float>(inkSize);
    const cv::Point2f centre(l + n / 2, t + n / 2);
    const cv::Point2f box[4] = {{l, t}, {l + n, t}, {l + n, t + n}, {l, t + n}};
    request.distort = true;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f d = box[i] - centre;
        request.targets[i] = centre + cv::Point2f(static_cast<float>(d.x * std::cos(a) - d.y * std::sin(a)),
                                                  static_cast<float>(d.x * std::sin(a) + d.y * std::cos(a)));
    }
}

}  // namespace symboltools
