#include "oned/GreyRowsAlongBinary.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "falvex/VTTransform.h"

namespace veltrosan {
namespace kjq {

bool GreyRowsAlongBinary::Holds(const cv::Mat& gray, const VTMatrix& toGray, int cols) const
{
    const cv::Mat& m = toGray.GetMat();
    return mGray == gray.data && mGrayRows == gray.rows && mGrayCols == gray.cols && mCols == cols &&
           mToGray.size == m.size && mToGray.type() == m.type() && cv::norm(mToGray, m, cv::NORM_INF) == 0.0;
}

const VTMatrix* GreyRowsAlongBinary::Row(const cv::Mat& gray, const VTMatrix& toGray, int cols, int y)
{
    if (y < 0 || cols <= 0)
        return nullptr;
    if (!Holds(gray, toGray, cols)) {
        mGray = gray.data;
        mGrayRows = gray.rows;
        mGrayCols = gray.cols;
        mToGray = toGray.GetMat().clone();
        mCols = cols;
        mStates.clear();
        mRows.clear();
    }
    const size_t at = static_cast<size_t>(y);
    if (at >= mStates.size()) {
        mStates.resize(at + 1, State::kUnmapped);
        mRows.resize(at + 1);
    }
    if (mStates[at] != State::kUnmapped)
        return mStates[at] == State::kMapped ? &mRows[at] : nullptr;

    mStates[at] = State::kOutside;
    std::vector<VTPoint_<float>>& centres = mCentres;
    centres.resize(static_cast<size_t>(cols));
    for (int x = 0; x < cols; ++x)
        centres[static_cast<size_t>(x)] = VTPoint_<float>(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    VTTransform::CalOperatePts(centres.data(), centres.data(), cols, &toGray);
    mMapX.create(1, cols, CV_32FC1);
    mMapY.create(1, cols, CV_32FC1);
    float* toX = mMapX.ptr<float>(0);
    float* toY = mMapY.ptr<float>(0);
    for (int x = 0; x < cols; ++x) {
        const VTPoint_<float>& p = centres[static_cast<size_t>(x)];
        if (p.x < 0.0f || p.y < 0.0f || p.x > static_cast<float>(gray.cols) || p.y > static_cast<float>(gray.rows))
            return nullptr;
        // Grey pixel i has its centre at i + 0.5.
        toX[x] = p.x - 0.5f;
        toY[x] = p.y - 0.5f;
    }
    cv::Mat row(1, cols, CV_8UC1);
    if (!VTTransform::RemapRowReplicated(gray, toX, toY, cols, row.ptr<unsigned char>(0)))
        cv::remap(gray, row, mMapX, mMapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    mRows[at].SetMat(row);
    mStates[at] = State::kMapped;
    return &mRows[at];
}

}  // namespace kjq
}  // namespace veltrosan
