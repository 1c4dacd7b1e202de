#pragma once

#include <cstdint>

namespace veltrosan {

// Integer lookup tables of the YUV to RGB conversion, built once per process.
class YUVTransformer {
public:
    static const YUVTransformer& Instance();

    int16_t y2rgb[256];
    int16_t v2r[256];
    int16_t v2g[256];
    int16_t u2g[256];
    int16_t u2b[256];

private:
    YUVTransformer();
};

}  // namespace veltrosan
