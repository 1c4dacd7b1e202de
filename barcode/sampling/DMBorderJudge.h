#pragma once

#include <functional>

#include "falvex/VT_BinaryImageProbeLine.h"

namespace veltrosan {
namespace kjq {

// Judges a probe line laid along a DataMatrix border, as the DataMatrix
// border classifier does: (line, moduleSize, a, b, previous status) ->
// status. Status 1 means a dashed (timing) border; the sampler passes 5 as
// the previous status and reads nothing but the test for 1.
using DMBorderJudge =
    std::function<int(const VT_BinaryImageProbeLine& line, float& moduleSize, int& a, int& b, int previous)>;

constexpr int DM_BORDER_DASHED = 1;
constexpr int DM_BORDER_PREVIOUS_NONE = 5;

}  // namespace kjq
}  // namespace veltrosan
