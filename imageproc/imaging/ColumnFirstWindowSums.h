#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

namespace veltrosan {

// The sums over an odd window around every pixel of an 8-bit image, edge
// pixels repeated, made one row at a time: each row moves the running column
// sums down a pixel, then slides the window along them. Per pixel that is
// one step down and one along, whatever the window.
class ColumnFirstWindowSums {
public:
    // Storage the caller may keep between images. Column sums of a window up
    // to kNarrowHeight rows high are kept in 16 bits, taller ones in 32. The
    // sums of a window over 2^23 pixels would not fit 32 bits and are not served.
    struct Columns {
        std::vector<int> wide;
        std::vector<std::uint16_t> narrow;
    };
    static constexpr int kNarrowHeight = 32;

    ColumnFirstWindowSums(const cv::Mat& src, int windowWidth, int windowHeight, Columns& columns);
    ColumnFirstWindowSums(const ColumnFirstWindowSums&) = delete;
    ColumnFirstWindowSums& operator=(const ColumnFirstWindowSums&) = delete;

    // The sums of the next row, from row 0, into out (src.cols values).
    void NextRow(int* out);

private:
    template <typename T>
    void Start(std::vector<T>& storage, T*& columns);
    template <typename T>
    void Next(T* columns, int* out);

    const cv::Mat& m_src;
    int m_halfWidth;
    int m_halfHeight;
    int m_y = 0;
    // The column sums with m_halfWidth copies of each edge column either
    // side, in one of the two widths.
    int* m_wide = nullptr;
    std::uint16_t* m_narrow = nullptr;
};

}  // namespace veltrosan
