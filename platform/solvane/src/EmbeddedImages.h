#pragma once
#include <functional>
#include <vector>

namespace solvane {

// One image a page draws, decoded into a packed 24-bit DIB.
struct EmbeddedImage {
    int page = 0;
    std::vector<unsigned char> dib;
    int angle = 0;                  // counter-clockwise degrees
    float scaleX = 0, scaleY = 0;   // image pixels to points
    int placement[4] = {0, 0, 0, 0};  // upright box: x, y, width, height in points from the top left
};

// Calls visit for every image drawn on every page, in page and drawing
// order, until visit returns non-zero (returned). Images of a kind it cannot
// decode are passed over. -1 when the document cannot be read.
int ForEachEmbeddedImage(const std::vector<char>& pdf, const char* password,
                         const std::function<int(const EmbeddedImage&)>& visit);

}  // namespace solvane
