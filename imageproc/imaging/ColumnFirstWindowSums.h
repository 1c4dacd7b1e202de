#pragma once

#include <vector>

#include <opencv2/core.hpp>

namespace veltrosan {

// The sums over an odd window around every pixel of an 8-bit image, edge
// pixels repeated, made one row at a time: each row moves the running column
// sums down a pixel, then slides the window along them. Per pixel that is
// one step down and one along, whatever the window.
class ColumnFirstWindowSums {
public:
    // columns is storage the caller may keep between images; the sums of a
    // window over 2^23 pixels would not fit 32 bits and are not served.
    ColumnFirstWindowSums(const cv::Mat& src, int windowWidth, int windowHeight, std::vector<int>& columns);
    ColumnFirstWindowSums(const ColumnFirstWindowSums&) = delete;
    ColumnFirstWindowSums& operator=(const ColumnFirstWindowSums&) = delete;

    // The sums of the next row, from row 0, into out (src.cols values).
    void NextRow(int* out);

private:
    const cv::Mat& m_src;
    int m_halfWidth;
    int m_halfHeight;
    int m_y = 0;
    // The column sums with m_halfWidth copies of each edge column either side.
    int* m_columns;
};

}  // namespace veltrosan
