#pragma once

#include <cstdint>
#include <vector>

#include "ostrune/VTObjectBase.h"

namespace zxing {
namespace pdf417 {

// 8-bit single-channel image of the PDF417 stages: 255 for bar (dark)
// pixels, 0 for space pixels; pixel (x, y) at data()[y * stride() + x].
class BinaryImage : public veltrosan::VTObjectBase {
public:
    BinaryImage(int rows, int columns, std::uint8_t value = 0)
        : m_width(columns > 0 ? columns : 0), m_height(rows > 0 ? rows : 0),
          m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), value)
    {
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    int stride() const { return m_width; }
    bool empty() const { return m_pixels.empty(); }
    std::uint8_t* data() { return m_pixels.data(); }
    const std::uint8_t* data() const { return m_pixels.data(); }
    std::uint8_t at(int x, int y) const
    {
        return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)];
    }
    void set(int x, int y, std::uint8_t v)
    {
        m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)] = v;
    }
    // Turns the image by 180 degrees in place.
    void rotate180()
    {
        std::size_t n = m_pixels.size();
        for (std::size_t i = 0; i < n / 2; ++i)
            std::swap(m_pixels[i], m_pixels[n - 1 - i]);
    }

private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
};

}  // namespace pdf417
}  // namespace zxing
