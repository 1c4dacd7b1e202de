/*
 * Moves or turns a line and then refits its ends to two bounding lines, in that order, since the
 * ends have to be cut from the line in its final position.
 */
#include "classification/ConstraintLines.h"

namespace veltrosan {
namespace kjq {

namespace {

void ClipToConstraintLines(VT_LineSegmentEnhanced& line, const VT_LineSegment& first, const VT_LineSegment& second)
{
    // Both crossings are computed from the line as it stands before either end is set; if one is
    // missing, neither end is refitted.
    VTPoint_<int> start, end;
    if (line.CalcIntersectionOfTwoLines(first, start, -1, -1, 0.0f) &&
        line.CalcIntersectionOfTwoLines(second, end, -1, -1, 0.0f))
        line.SetVertices(start, end);
}

}  // namespace

void TranslateLineWithinTwoConstraintLines(VT_LineSegmentEnhanced& line, const VT_LineSegment& first,
                                           const VT_LineSegment& second, VT_LS_Translating_Direction direction,
                                           int distance)
{
    line.TranslateBasedOnDirection(direction, distance);
    ClipToConstraintLines(line, first, second);
}

void RotateLineWithinTwoConstraintLines(VT_LineSegmentEnhanced& line, const VT_LineSegment& first,
                                        const VT_LineSegment& second, bool sign, VT_LS_Point_Alignment alignment,
                                        int distance)
{
    line.RotateBasedOnDistance(distance, sign, alignment);
    ClipToConstraintLines(line, first, second);
}

}  // namespace kjq
}  // namespace veltrosan
