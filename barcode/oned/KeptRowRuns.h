#pragma once

#include <vector>

#include "falvex/VT_BinaryImageProbeLine.h"

namespace veltrosan {
namespace kjq {

// The run list of a thread's row gone, its runs left to be written over,
// for a row built from runs made apart (the rows probed from an image take
// theirs); empty when none is kept.
std::vector<VT_BinaryImageProbeLine::SegmentInfo> TakeKeptRowRuns();

}  // namespace kjq
}  // namespace veltrosan
