#pragma once

#include <algorithm>

namespace veltrosan {
namespace kjq {

// The confidence the application sees: 0 to 100, whatever scale a
// decoder's score ended on.
inline int ClampConfidence(int confidence) { return std::min(100, std::max(0, confidence)); }

}  // namespace kjq
}  // namespace veltrosan
