#pragma once

#include <cstddef>
#include <map>

#include "ostrune/VTTargetROIDef.h"

namespace veltrosan {

// For each definition reached from top through child links, the number of
// its parent links that come from top or from definitions so reached: what
// a walk that settles each definition after all its parents waits for.
VT_API std::map<VTTargetROIDef*, std::size_t> CountParentLinksBelow(VTTargetROIDef* top);

}  // namespace veltrosan
