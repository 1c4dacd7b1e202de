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
    if (4 * height > mRows || mWhole)
        MakeRows(top, top + height - 1, 1);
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
    MakeRows(0, mRows - 1, 1);
    return mWhole.get();
}

VTMatrix* DeblurBandCut::WholeRows(int step)
{
    MakeRows(0, mRows - 1, std::max(step, 1));
    return mWhole.get();
}

void DeblurBandCut::MakeRows(int first, int last, int step)
{
    if (mWhole && mMade.empty())
        return;
    std::vector<int> rows;
    for (int y = first; y <= last; y += step)
        if (mMade.empty() || !mMade[static_cast<size_t>(y)])
            rows.push_back(y);
    if (rows.empty())
        return;
    if (!mWhole) {
        // A cut wanted whole, or resampled by nearest pixel, is warped whole at once.
        if (static_cast<int>(rows.size()) == mRows || mImage == nullptr || mImage->empty() ||
            mImage->IsBinaryImage() || mCols <= 0) {
            mWhole = Warp(mForward, mRows);
            return;
        }
        mWhole = MakeRef<VTMatrix>(mRows, mCols, CV_8UC1, 0, true);
        mMade.assign(static_cast<size_t>(mRows), 0);
    }
    // Only read by the warp: shared, not copied.
    VTMatrix transform;
    transform.SetMat(mForward);
    if (!VTTransform::VTWarpPerspectiveRows(mImage, mWhole.get(), &transform, rows, 0)) {
        mWhole = Warp(mForward, mRows);
        mMade.clear();
        return;
    }
    for (const int y : rows)
        mMade[static_cast<size_t>(y)] = 1;
    if (std::find(mMade.begin(), mMade.end(), 0) == mMade.end())
        mMade.clear();
}

}  // namespace kjq
}  // namespace veltrosan
