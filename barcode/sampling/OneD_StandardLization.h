#pragma once

#include <vector>

#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTRef.h"
#include "sampling/All_StandardLization.h"

namespace veltrosan {
namespace kjq {

// The left and right edge lines of a linear code: a centre on each and its
// angle in degrees (90 is vertical), direction (cos, sin).
struct TwoLines {
    int leftX = 0;
    int leftY = 0;
    int rightX = 0;
    int rightY = 0;
    double leftAngle = 90.0;
    double rightAngle = 90.0;
};

// Point groups along one edge of the bars, and the index of the largest.
struct PointVec {
    std::vector<std::vector<VTPoint_<int>>> groups;
    int best = -1;
};

// End points of the bar segments: the first list's (all bars that cross the
// zone's axis) and the second's (those not much longer than the reference).
struct BarEndPoints {
    std::vector<VTPoint_<int>> starts;
    std::vector<VTPoint_<int>> ends;
    std::vector<VTPoint_<int>> shortStarts;
    std::vector<VTPoint_<int>> shortEnds;
    std::vector<VT_LineSegmentEnhanced> bars;  // the first list's segments
};

// Turns a located linear-code zone into an upright image, bars vertical and
// the code filling the band: the bars' top and bottom edges come from the
// zone's line segments (area.blockIds index them), the first and last bar's
// edges from a projection search. The zone's centre (oneDReferencePoint)
// follows into the returned image. scale takes zone coordinates to image's;
// outScale receives the working resize (0.5, 1 or 2).
class OneD_StandardLization : public All_StandardLization {
public:
    VTRef<VTMatrix> standardlizedImage(const VTMatrix* image, std::vector<VT_LineSegmentEnhanced>& segments,
                                       KJQ_CodeArea& area, int scale, double& outScale);
    // From the corners alone, with the PDF417 layout.
    VTRef<VTMatrix> standardlizedImage(const VTMatrix* image, KJQ_CodeArea& area, int scale, double& outScale);

    bool perspectiveT2(const VTMatrix* image, VTMatrix* out, std::vector<VT_LineSegmentEnhanced>& segments,
                       KJQ_CodeArea& area, int scale, double& outScale);
    // Bar segments of the list that cross the zone's axis near the zone, in
    // zone coordinates, oriented top to bottom.
    static BarEndPoints GetNicePoints2(const VTMatrix* image, const std::vector<VT_LineSegmentEnhanced>& segments,
                                       const KJQ_CodeArea& area, float referenceLength);
    // Moves points and second (image = zone x scale, less origin, then
    // rotation) into the working frame, sorts both by x and groups points
    // into runs along one edge.
    static void PointsRoSort2(std::vector<VTPoint_<int>>& points, std::vector<VTPoint_<int>>& second,
                              const VTPoint_<int>& origin, const cv::Matx33d& rotation, int scale,
                              float referenceLength, PointVec& groups);
    // The perspective taking the left segment's ends (ordered by x + y) to
    // (0, 0), (0, m) and the right one's to (v, 0), (v, m): m the left
    // length, v the distance between the middles.
    static cv::Matx33d getMatrix(const VT_LineSegmentEnhanced& left, const VT_LineSegmentEnhanced& right);
    // The projection search for the first and last bar's edges of an
    // upright band; column lies inside the code.
    static bool findLRLines(VTMatrix* band, TwoLines& edges, int column);
    // Bars run top to bottom: a segment pointing upwards turns round, a
    // near-level one runs right to left.
    static void OrientSegment(VT_LineSegmentEnhanced& s);

    // Small measurements along rows of a binary image (255 dark) that the
    // standardization itself does not use.
    // Light over dark pixels of row between columns x0 and x1 (inclusive);
    // -1 without dark pixels.
    static double CalB2WRatio(const VTMatrix* binary, int row, int x0, int x1);
    // Share of columns in which the two rows hold the same value.
    static double countSamplepixel(const VTMatrix* image, int rowA, int rowB);
    // The one of five widths with the most others within 3 of it (the first
    // such on ties).
    static int GetMostValue(const int* widths);
    // Where a*x + b*y + c = 0 crosses the border of a width x height image;
    // false when it misses the image.
    static bool line_point(double a, double b, double c, int width, int height, VTPoint_<int>& first,
                           VTPoint_<int>& second);
    // The widths of the five elements met walking from column x0 of row by
    // step (+1 or -1); false when the row ends first or one colour covers
    // less than a third of the other.
    static bool GetSideDis(const VTMatrix* binary, int row, int x0, int step, int* widths);
    // The code's rectangle around start: the module is the smaller of the
    // most frequent widths on either side; the rectangle runs along the row to
    // a light run of ten modules (the quiet zone) and over the rows that agree
    // with start's row in 90 % of the columns.
    static bool expand(const VTMatrix* binary, const VTPoint_<int>& start, cv::Rect& rect);
    // The upright image between two edge segments: the left one becomes
    // column 0, the right one the last column.
    static VTRef<VTMatrix> crop(const VTMatrix* image, const VT_LineSegmentEnhanced& left,
                                const VT_LineSegmentEnhanced& right);

private:
    VTRef<VTMatrix> fallbackBand(const VTMatrix* image, KJQ_CodeArea& area, int scale);
};

// Plain entries of the module table.
void standardlizedImageByLines(VTRef<VTMatrix>& out, const VTMatrix* image,
                               std::vector<VT_LineSegmentEnhanced>& segments, KJQ_CodeArea& area, int scale,
                               double& outScale);
void standardlizedImageByArea(VTRef<VTMatrix>& out, const VTMatrix* image, KJQ_CodeArea& area, int scale,
                              double& outScale);

}  // namespace kjq
}  // namespace veltrosan
