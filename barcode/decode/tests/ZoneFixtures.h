#pragma once

#include <algorithm>
#include <initializer_list>

#include <opencv2/core.hpp>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"

namespace veltrosan {
namespace kjq {

// A zone of the given located type on a 1000 x 1000 image.
inline VTRef<KJQ_CodeArea> Zone(int type, std::initializer_list<VTPoint_<int>> corners)
{
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(1000, 1000);
    VTPoint_<int> v[4];
    std::copy(corners.begin(), corners.end(), v);
    zone->SetVertices(v);
    zone->formatContainer.locatedType = type;
    return zone;
}

// An upright w x h zone at (x, y).
inline VTRef<KJQ_CodeArea> BoxZone(int type, int x, int y, int w, int h)
{
    return Zone(type, {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// A w x h grey image of uniform noise, the same on every call: drawn from
// a generator of its own, not the process-wide one, whose state depends on
// which tests ran before.
inline VTRef<VTMatrix> NoiseImage(int w, int h)
{
    cv::Mat m(h, w, CV_8UC1);
    cv::RNG generator;
    generator.fill(m, cv::RNG::UNIFORM, 0, 255);
    return MakeRef<VTMatrix>(m);
}

}  // namespace kjq
}  // namespace veltrosan
