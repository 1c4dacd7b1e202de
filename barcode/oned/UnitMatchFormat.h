#pragma once

#include "oned/PatternFormatInfo.h"

namespace veltrosan {
namespace kjq {

// A row's pattern widths and the decoder's average module as a unit match
// reads them, kept from the first match of the row for the ones after it
// while the decoder's statistics stay as they are.
struct UnitMatchFormat {
    PatternFormatInfo info;
    float averModule = 0.0f;
    bool filled = false;
};

}  // namespace kjq
}  // namespace veltrosan
