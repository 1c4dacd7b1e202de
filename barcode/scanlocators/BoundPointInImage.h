#pragma once

#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// Whether a point lies on a w by h image: the bound rules of several formats
// test the side points they move with it.
inline bool inImage(const VTPoint_<int>& p, int w, int h)
{
    return p.x >= 0 && p.y >= 0 && p.x < w && p.y < h;
}

}  // namespace kjq
}  // namespace veltrosan
