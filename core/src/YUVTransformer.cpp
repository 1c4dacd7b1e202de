/*
 * Fills the YUV to RGB tables once, on first use.
 */
#include "YUVTransformer.h"

namespace veltrosan {

const YUVTransformer& YUVTransformer::Instance()
{
    static const YUVTransformer tables;
    return tables;
}

YUVTransformer::YUVTransformer()
{
    for (int i = 0; i < 256; ++i) {
        const int y = i - 16 > 0 ? i - 16 : 0;
        // >> on negative values is an arithmetic shift (floor division).
        y2rgb[i] = static_cast<int16_t>((y * 149) >> 7);
        // The offset makes entry 128 zero (128 * 409 = 52352); entry 0 is -205. Sums can leave
        // 0..255: y2rgb[255] alone is 278.
        v2r[i] = static_cast<int16_t>((i * 409 - 52352) >> 8);
        v2g[i] = static_cast<int16_t>((i * 208 - 26624) >> 8);
        u2g[i] = static_cast<int16_t>((i * 100 - 12800) >> 8);
        u2b[i] = static_cast<int16_t>((i * 517 - 66176) >> 8);
    }
}

}  // namespace veltrosan
