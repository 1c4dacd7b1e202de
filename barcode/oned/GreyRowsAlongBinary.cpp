#include "oned/GreyRowsAlongBinary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "falvex/VTTransform.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

// A row that one of the thread's row sets mapped, with all the mapping read:
// the row and width of the binary image, the grey image's size, the
// transform, and the grey pixels the row's samples lie among. The decoders a
// zone tries, one a format, map the same rows of the same images again: a row
// whose inputs equal a kept one's takes its grey levels.
struct MappedGreyRow {
    int y = -1;
    int cols = 0;
    int grayRows = 0;
    int grayCols = 0;
    cv::Mat toGray;
    cv::Rect around;                    // empty for a row mapped outside the grey image
    std::vector<unsigned char> pixels;  // those of around, row after row
    cv::Mat row;

    bool Matches(const cv::Mat& gray, const cv::Mat& transform, int binaryCols, int binaryY) const
    {
        if (y != binaryY || cols != binaryCols || grayRows != gray.rows || grayCols != gray.cols ||
            toGray.size != transform.size || toGray.type() != transform.type() ||
            std::memcmp(toGray.data, transform.data, transform.total() * transform.elemSize()) != 0)
            return false;
        const size_t width = static_cast<size_t>(around.width);
        for (int r = 0; r < around.height; ++r)
            if (std::memcmp(pixels.data() + static_cast<size_t>(r) * width,
                            gray.ptr<unsigned char>(around.y + r) + around.x, width) != 0)
                return false;
        return true;
    }

    void Keep(const cv::Mat& gray, const cv::Mat& transform, int binaryCols, int binaryY, const cv::Rect& sampled,
              const cv::Mat& mapped)
    {
        y = binaryY;
        cols = binaryCols;
        grayRows = gray.rows;
        grayCols = gray.cols;
        transform.copyTo(toGray);
        around = sampled;
        pixels.resize(static_cast<size_t>(around.width) * static_cast<size_t>(around.height));
        for (int r = 0; r < around.height; ++r)
            std::memcpy(pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(around.width),
                        gray.ptr<unsigned char>(around.y + r) + around.x, static_cast<size_t>(around.width));
        row = mapped;
    }
};

// The rows the thread mapped last, each replaced in turn.
struct MappedGreyRows {
    static constexpr size_t kKept = 128;
    std::vector<MappedGreyRow> rows;
    size_t next = 0;

    const MappedGreyRow* Find(const cv::Mat& gray, const cv::Mat& transform, int cols, int y) const
    {
        for (const MappedGreyRow& row : rows)
            if (row.Matches(gray, transform, cols, y))
                return &row;
        return nullptr;
    }

    MappedGreyRow& Next()
    {
        if (rows.size() < kKept)
            rows.emplace_back();
        MappedGreyRow& row = rows[next];
        next = (next + 1) % kKept;
        return row;
    }
};

// Rows whose samples spread over more grey rows than this are not kept: a
// slanted row's pixels would cost more to compare than to map.
constexpr int kMostKeptGreyRows = 8;

}  // namespace

bool GreyRowsAlongBinary::Holds(const cv::Mat& gray, const VTMatrix& toGray, int cols) const
{
    const cv::Mat& m = toGray.GetMat();
    if (!(mGray == gray.data && mGrayRows == gray.rows && mGrayCols == gray.cols && mCols == cols &&
          mToGray.size == m.size && mToGray.type() == m.type()))
        return false;
    // The same transform, as a row's is nearly always, maps the same: its
    // bytes compared cost far less than the norm of the difference.
    if (!m.empty() && m.isContinuous() && std::memcmp(mToGray.data, m.data, m.total() * m.elemSize()) == 0)
        return true;
    return cv::norm(mToGray, m, cv::NORM_INF) == 0.0;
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
    // Kept for grey pixels of a byte each, and a transform that is one block
    // of bytes to compare.
    const cv::Mat& transform = toGray.GetMat();
    MappedGreyRows* kept =
        gray.type() == CV_8UC1 && transform.isContinuous() ? &PerThread<MappedGreyRows>() : nullptr;
    if (kept != nullptr)
        if (const MappedGreyRow* same = kept->Find(gray, transform, cols, y)) {
            if (same->row.empty())
                return nullptr;
            mRows[at].SetMat(same->row);
            mStates[at] = State::kMapped;
            return &mRows[at];
        }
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
        if (p.x < 0.0f || p.y < 0.0f || p.x > static_cast<float>(gray.cols) || p.y > static_cast<float>(gray.rows)) {
            if (kept != nullptr)
                kept->Next().Keep(gray, transform, cols, y, cv::Rect(), cv::Mat());
            return nullptr;
        }
        // Grey pixel i has its centre at i + 0.5.
        toX[x] = p.x - 0.5f;
        toY[x] = p.y - 0.5f;
    }
    cv::Mat row(1, cols, CV_8UC1);
    if (!VTTransform::RemapRowReplicated(gray, toX, toY, cols, row.ptr<unsigned char>(0)))
        cv::remap(gray, row, mMapX, mMapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    mRows[at].SetMat(row);
    mStates[at] = State::kMapped;
    if (kept != nullptr) {
        // A sample reads the four grey pixels around it, its place rounded
        // to 1/32 of a pixel: none two pixels or more past the samples' span.
        const auto [lowX, highX] = std::minmax_element(toX, toX + cols);
        const auto [lowY, highY] = std::minmax_element(toY, toY + cols);
        const int x0 = std::max(0, static_cast<int>(std::floor(*lowX)) - 2);
        const int x1 = std::min(gray.cols - 1, static_cast<int>(std::floor(*highX)) + 2);
        const int y0 = std::max(0, static_cast<int>(std::floor(*lowY)) - 2);
        const int y1 = std::min(gray.rows - 1, static_cast<int>(std::floor(*highY)) + 2);
        if (x0 <= x1 && y0 <= y1 && y1 - y0 < kMostKeptGreyRows)
            kept->Next().Keep(gray, transform, cols, y, cv::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1), row);
    }
    return &mRows[at];
}

}  // namespace kjq
}  // namespace veltrosan
