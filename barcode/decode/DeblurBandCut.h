#pragma once

#include <opencv2/core.hpp>

#include "falvex/VTMatrix.h"

namespace veltrosan {
namespace kjq {

// The upright cut of a linear zone that the deblur decode reads, made a
// band at a time: a read that holds on its first band never needs the rest
// of a tall cut, which may be four times the zone's size. A narrow band is
// resampled through the cut's transform moved to its first row, so its
// pixels are the cut's but for the resampler's rounding of the moved
// coordinates; a wide one comes from the whole cut.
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

private:
    VTRef<VTMatrix> Warp(const cv::Mat& forward, int rows) const;

    VTMatrix* mImage;
    cv::Mat mForward;
    int mCols;
    int mRows;
    VTRef<VTMatrix> mWhole;
};

}  // namespace kjq
}  // namespace veltrosan
