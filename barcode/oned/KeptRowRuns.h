#pragma once

#include <cstddef>
#include <vector>

#include "falvex/VT_BinaryImageProbeLine.h"

namespace veltrosan {
namespace kjq {

// The run list of a thread's row gone, its runs left to be written over,
// for a row built from runs made apart (the rows probed from an image take
// theirs); empty when none is kept.
std::vector<VT_BinaryImageProbeLine::SegmentInfo> TakeKeptRowRuns();

// Sizes a row's run list, every record of which is to be written over, to
// n records. A shorter list, as one a row of the quiet border gave back, is
// first traded for a kept list that holds n, where one of those given back
// last does: records added to a list are made blank only to be overwritten.
void SizeRowRunsToWrite(std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs, std::size_t n);

}  // namespace kjq
}  // namespace veltrosan
