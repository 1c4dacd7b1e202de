#pragma once

#include <algorithm>
#include <initializer_list>

#include "api/KJQ_CodeArea.h"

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

}  // namespace kjq
}  // namespace veltrosan
