#pragma once

#include <cstddef>

#include <opencv2/core/mat.hpp>

namespace veltrosan {
namespace kjq {

// A matrix's pixels (their first channel) as the samplers read them: the
// layout read once, not again at every point.
struct PixelView {
    explicit PixelView(const cv::Mat& m)
        : data(m.data), step(m.step[0]), channels(static_cast<std::size_t>(m.channels())), cols(m.cols), rows(m.rows)
    {
    }

    unsigned char at(int x, int y) const
    {
        return data[static_cast<std::size_t>(y) * step + static_cast<std::size_t>(x) * channels];
    }

    const unsigned char* data;
    std::size_t step;
    std::size_t channels;
    int cols;
    int rows;
};

}  // namespace kjq
}  // namespace veltrosan
