#pragma once

#include <utility>
#include <vector>

#include "decode/ThresholdBinarizationInfo.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTPoint.h"

// Divide lines of a linear code strip: straight lines along bar edges
// between which a blurred local-block binary image is repainted as clean
// bars. Binary images hold 255 for dark; lines run from row innerTop to
// row innerBottom of the zone's threshold record.
namespace veltrosan {
namespace kjq {

constexpr int kDivideBlack = 255;
constexpr int kDivideWhite = 0;

// One scanned row: its index and, per black run in the scan window, the
// run's first column and the column after its last.
using DivideRowRecord = std::pair<int, std::vector<int>>;

// One scan window of a run: row, first column, pixel count.
struct DivideScanWindow {
    int row = 0;
    int x = 0;
    int width = 0;
};

// The windows a run [runStart, runEnd) of the middle row rm is followed
// through: every t-th inner row (at most 16), each window m pixels wider
// than the run on both sides and slid along the bar angle; cut at column
// imageWidth - 1. Empty for angle -1.
VT_API std::vector<DivideScanWindow> CalcDivideScanWindows(const ThresholdBinarizationInfo& info, int runStart,
                                                           int runEnd, int rm, int m, int angle, int imageWidth);

// True when the line's pixels of colour make up more than 0.35 of it, or
// the line was moved (right or left, up to about a module) onto such a
// position; the line ends at the best position found.
VT_API bool AdjustDivideLineByBlockBinImg(const VTMatrix& image, VT_LineSegmentEnhanced& line, int colour, int m,
                                          bool moveRight);
// Share of the line's pixels that have colour; pixels off the image count
// as other.
VT_API float CalcLineReferColorRatio(const VTMatrix& image, const VT_LineSegmentEnhanced& line, int colour);
// Paints width pixels of each row, starting on the segment p0-p1, with
// value; nothing when the band would leave the image.
VT_API void FillPixelsInBinImgAngle(VTMatrix& image, VTPoint_<int> p0, VTPoint_<int> p1, int width, int value);
// Majority colours of the length pixels from frontColumn and of the length
// pixels ending at behindColumn; a tie makes the front white and the
// behind black.
VT_API void CalcFrontAndBehindColor(const VTMatrix& image, int row, int frontColumn, int behindColumn, int length,
                                    int& front, int& behind);
VT_API void CalcHorizontalShiftLine(VT_LineSegmentEnhanced& line, int shift);
// Slides end points off the columns [0, width) back onto the border column
// along the line.
VT_API void MakeLineInTheBoundary(VT_LineSegmentEnhanced& line, int width);
// 2 when value equals both neighbours, 1 when one, 0 when none.
VT_API int IsBlackWhiteDividedPoint(int value, int upper, int lower);
// Longer number lists first (used with a stable sort).
VT_API bool CmpByVectorNumberLargeToSmall(const DivideRowRecord& a, const DivideRowRecord& b);

}  // namespace kjq
}  // namespace veltrosan
