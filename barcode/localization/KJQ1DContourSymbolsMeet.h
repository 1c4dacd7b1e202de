#pragma once

#include <vector>

#include "falvex/CodeConnBlock.h"

namespace veltrosan {
namespace kjq {

// Where two PDF417 symbols printed side by side meet among the entries
// [first, last] of a group's bars (null entries hold no plain bar), gaps[i]
// the centre gap after entry i. Returns the entry before the quiet zone, or
// -1. Shared by the one-dimensional contour locator's assembly.
int SymbolsMeetAfter(const std::vector<const CodeConnBlock*>& bars, const std::vector<float>& gaps, int first,
                     int last);

}  // namespace kjq
}  // namespace veltrosan
