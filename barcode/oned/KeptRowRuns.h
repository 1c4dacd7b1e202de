#pragma once

#include <vector>

#include "falvex/VT_BinaryImageProbeLine.h"

namespace veltrosan {
namespace kjq {

// An empty run list holding the storage of a thread's row gone, for a row
// built from runs made apart (the rows probed from an image take theirs).
std::vector<VT_BinaryImageProbeLine::SegmentInfo> TakeKeptRowRuns();

}  // namespace kjq
}  // namespace veltrosan
