#include "decode/DeblurBandCut.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "falvex/VTTransform.h"

namespace veltrosan {
namespace kjq {

DeblurBandCut::DeblurBandCut(VTMatrix* image, const cv::Mat& forward, int cols, int rows)
    : mImage(image), mForward(forward.clone()), mCols(cols), mRows(rows)
{
}

VTRef<VTMatrix> DeblurBandCut::Warp(const cv::Mat& forward, int rows) const
{
    if (mImage == nullptr || mImage->empty() || mCols <= 0 || rows <= 0)
        return {};
    // Only read by the warp: shared, not copied.
    VTMatrix transform;
    transform.SetMat(forward);
    auto out = MakeRef<VTMatrix>();
    VTTransform::VTWarpPerspective(mImage, out.get(), &transform, mCols, rows, mImage->IsBinaryImage() ? 0 : 1, 0);
    return out->empty() ? VTRef<VTMatrix>() : out;
}

VTRef<VTMatrix> DeblurBandCut::Band(int top, int height, bool equalize)
{
    top = std::clamp(top, 0, mRows);
    height = std::clamp(height, 0, mRows - top);
    if (height <= 0)
        return {};
    // A band of more than a quarter of the cut is taken from the whole cut:
    // a weak read of it goes on to need the whole, which would then be
    // resampled on top of the band.
    if (4 * height > mRows)
        Whole();
    cv::Mat band;
    if (mWhole) {
        band = mWhole->GetMat().rowRange(top, top + height);
    } else {
        cv::Mat moved = cv::Mat::eye(3, 3, CV_64F);
        moved.at<double>(1, 2) = -top;
        VTRef<VTMatrix> warped = Warp(moved * mForward, height);
        if (!warped)
            return {};
        band = warped->GetMat();
    }
    cv::Mat out;
    if (equalize)
        cv::equalizeHist(band, out);
    else
        out = mWhole ? band.clone() : band;
    // The band's pixels are its own already: taken over, not copied again.
    auto result = MakeRef<VTMatrix>();
    result->SetMat(out);
    return result;
}

VTMatrix* DeblurBandCut::Whole()
{
    if (!mWhole)
        mWhole = Warp(mForward, mRows);
    return mWhole.get();
}

}  // namespace kjq
}  // namespace veltrosan
