#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "falvex/VTMatrix.h"
#include "ostrune/VTRef.h"

namespace zxing {
namespace pdf417 {

// The rows of an image as they are, or as they read with the image turned
// by 180 degrees. The guard searches read a few rows of a turned image and
// most often find nothing: a turned row is reversed out of the image when
// first read, and the whole turned copy is made only when it is wanted.
class HalfTurnRows {
public:
    HalfTurnRows(const veltrosan::VTMatrix& image, bool turned);

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    bool empty() const { return m_rows == 0 || m_cols == 0; }
    // Row y of the view, cols() pixels; y within [0, rows()).
    const std::uint8_t* row(int y) const;
    // The turned image in full, as VTTransform::Rotate by 180 degrees makes it.
    veltrosan::VTRef<veltrosan::VTMatrix> TurnedImage() const;
    // Bounds {top, bottom, left, right} (inclusive) of a region of the image,
    // as the region lies in this view.
    std::array<int, 4> ViewBounds(const int bounds[4]) const;
    // Such bounds of a region of a rows x cols image, as the region lies in
    // the image turned by 180 degrees: a zone off the middle moves.
    static std::array<int, 4> TurnedBounds(const int bounds[4], int rows, int cols);

private:
    const veltrosan::VTMatrix& m_image;
    bool m_turned = false;
    int m_rows = 0;
    int m_cols = 0;
    // Rows reversed so far; m_done[y] tells which.
    mutable cv::Mat m_reversed;
    mutable std::vector<char> m_done;
    // Other pixel formats are turned in full up front.
    veltrosan::VTRef<veltrosan::VTMatrix> m_whole;
};

}  // namespace pdf417
}  // namespace zxing
