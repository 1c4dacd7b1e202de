#pragma once

#include "oned/OnedPattern.h"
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

struct PatternTable;

// A unit's widths as a unit match measures them, read once for the unit's
// matches against several characters of the table.
struct UnitMatchWidths {
    PatternTable* table = nullptr;
    int widths[OnedPattern::kMaxElements];
    int count = 0;
    int sum = 0;
};

}  // namespace kjq
}  // namespace veltrosan
