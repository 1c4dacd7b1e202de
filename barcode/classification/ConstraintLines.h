#pragma once

#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {
namespace kjq {

// Moves line sideways by distance, then lays its ends on the unbounded lines
// first and second (first vertex on first). A line parallel to either keeps
// its moved ends.
VT_API void TranslateLineWithinTwoConstraintLines(VT_LineSegmentEnhanced& line, const VT_LineSegment& first,
                                                  const VT_LineSegment& second,
                                                  VT_LS_Translating_Direction direction, int distance);

// Turns line by moving its ends distance pixels across it, then lays its
// ends on first and second as above.
VT_API void RotateLineWithinTwoConstraintLines(VT_LineSegmentEnhanced& line, const VT_LineSegment& first,
                                               const VT_LineSegment& second, bool sign,
                                               VT_LS_Point_Alignment alignment, int distance);

}  // namespace kjq
}  // namespace veltrosan
