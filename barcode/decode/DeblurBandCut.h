#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "falvex/VTMatrix.h"

namespace veltrosan {
namespace kjq {

// The upright cut of a linear zone that the deblur decode reads, made a
// band at a time: a read that holds on its first band never needs the rest
// of a tall cut, which may be four times the zone's size. A narrow band is
// resampled through the cut's transform moved to its first row, so its
// pixels are the cut's but for the resampler's rounding of the moved
// coordinates; a wide one, and any once the whole cut is begun, comes from
// the whole cut, whose rows are made as they are asked for.
class DeblurBandCut {
public:
    // forward maps the image's points into the cut, cols by rows pixels.
    DeblurBandCut(VTMatrix* image, const cv::Mat& forward, int cols, int rows);

    int rows() const { return mRows; }
    // Rows top..top+height-1, clipped to the cut and histogram-equalised on
    // request; null when no row is left.
    VTRef<VTMatrix> Band(int top, int height, bool equalize);
    // The whole cut, made on the first call.
    VTMatrix* Whole();
    // The whole cut with only its rows 0, step, 2 * step... sure to be made:
    // rows not asked for yet are black.
    VTMatrix* WholeRows(int step);

private:
    VTRef<VTMatrix> Warp(const cv::Mat& forward, int rows) const;
    // Makes the rows of the whole cut from first to last at step that are
    // not made yet: they are the whole warp's rows to the bit.
    void MakeRows(int first, int last, int step);

    VTMatrix* mImage;
    cv::Mat mForward;
    int mCols;
    int mRows;
    VTRef<VTMatrix> mWhole;
    std::vector<char> mMade;
};

}  // namespace kjq
}  // namespace veltrosan
