#pragma once

#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTPoint.h"

namespace zxing {
namespace qrcode {

// Private stand-in for the image library's binary probe line until that
// library provides it: rasterises a segment over a binary image (non-zero =
// dark) and splits its pixels into runs of one colour.
class VT_BinaryImageProbeLine {
public:
    struct ParameterObject {
        ParameterObject(const veltrosan::VTMatrix* img, const veltrosan::VTPoint_<int>& s,
                        const veltrosan::VTPoint_<int>& e)
            : image(img), start(s), end(e)
        {
        }
        const veltrosan::VTMatrix* image;
        veltrosan::VTPoint_<int> start;
        veltrosan::VTPoint_<int> end;
    };

    // One run of equal colour along the line.
    struct SegmentInfo {
        int index = 0;
        int length = 0;
        int reserved0 = -1;
        int startPixelIndex = 0;
        int reserved1 = -1;
        int startX = 0;
        int startY = 0;
        int colour = 0;  // 0 or 255
        int endPixelIndex = 0;
        int endX = 0;
        int endY = 0;
    };

    // Only plain single-line probing (mode 0) exists.
    VT_BinaryImageProbeLine(const ParameterObject& parameters, int mode);

    const std::vector<veltrosan::VTPoint_<int>>& pixels() const { return m_pixels; }
    std::vector<SegmentInfo>& segments() { return m_segments; }
    const std::vector<SegmentInfo>& segments() const { return m_segments; }
    // Colour of the first pixel; 0 for a line without pixels.
    int firstColour() const { return m_firstColour; }

private:
    std::vector<veltrosan::VTPoint_<int>> m_pixels;
    std::vector<SegmentInfo> m_segments;
    int m_firstColour = 0;
};

}  // namespace qrcode
}  // namespace zxing
