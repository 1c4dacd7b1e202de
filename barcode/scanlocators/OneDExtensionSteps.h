#pragma once

#include <vector>

#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {
namespace onedext {

using Segments = std::vector<VT_BinaryImageProbeLine::SegmentInfo>;

// A bar and its neighbouring space whose widths (plus one) differ by more
// than five times.
bool RatioViolated(int a, int b);
// Whether the pairs (1st, 2nd), (3rd, 4th) ... of the first countA widths
// of a and then of the first countB widths of b hold a third violation.
bool ThirdRatioViolation(const std::vector<int>& a, int countA, const std::vector<int>& b, int countB);
// Runs of two scan lines at the same place match unless they differ by more
// than 3 pixels and by at least a fifth of the smaller one.
bool RunsMatch(int a, int b);
// Closeness of two run lists, each scaled by its own total; the shorter
// list sets the length.
float ListCloseness(const std::vector<int>& a, int sumA, const std::vector<int>& b, int sumB);
// Where the ray from start through start + (dx, dy) leaves the image whose
// last column and row are lastX, lastY; start itself when it does not move.
VTPoint_<int> BorderEnd(const VTPoint_<int>& start, double dx, double dy, int lastX, int lastY);
VTPoint_<int> BorderEndAtAngle(const VTPoint_<int>& start, int angle, int lastX, int lastY);
// Index of the last segment before the first one longer than limit, moved
// back off a space; -1 when nothing is left. With borderCut the last
// segment, which the image border cuts, is never taken.
int StopBefore(const Segments& s, int limit, bool borderCut);

}  // namespace onedext
}  // namespace kjq
}  // namespace veltrosan
