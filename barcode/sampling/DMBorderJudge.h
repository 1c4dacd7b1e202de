#pragma once

#include <functional>

#include "falvex/VT_BinaryImageProbeLine.h"

namespace veltrosan {
namespace kjq {

// Judges a probe line laid along a DataMatrix border, as the DataMatrix
// classifier's JudgeDataMatrixBorder does (the sampler's default):
// (line, moduleSize, white coverage, score, expected status) -> status.
// Status 1 means a dashed (timing) border; the sampler passes 5 (nothing
// expected) and reads nothing but the test for 1.
using DMBorderJudge =
    std::function<int(const VT_BinaryImageProbeLine& line, float& moduleSize, int& a, int& b, int previous)>;

constexpr int DM_BORDER_DASHED = 1;
constexpr int DM_BORDER_PREVIOUS_NONE = 5;

}  // namespace kjq
}  // namespace veltrosan
