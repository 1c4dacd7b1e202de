#include "ostrune/ConvertData.h"

namespace veltrosan {

void ConvertData::UpdateByFormat(ImagePixelFormat format)
{
    switch (format) {
    case IPF_BINARY:
        palette = {0, 255};
        bitsPerPixel = 1;
        break;
    case IPF_BINARY_INVERTED:
        palette = {255, 0};
        bitsPerPixel = 1;
        break;
    case IPF_GRAYSCALE:
    case IPF_BINARY8:
        bitsPerPixel = 8;
        break;
    case IPF_NV12:
        isSwappedOrder = true;
        [[fallthrough]];
    case IPF_NV21:
        isYUV = true;
        // Only the Y plane is read for Y-only use.
        bitsPerPixel = channelUsage == CCUT_Y_CHANNEL_ONLY ? 8 : 24;
        break;
    case IPF_RGB565:
        bitsPerPixel = 16;
        isRGB565 = true;
        break;
    case IPF_RGB555:
        bitsPerPixel = 16;
        break;
    case IPF_BGR24:
        bitsPerPixel = 24;
        break;
    case IPF_RGB24:
        bitsPerPixel = 24;
        isSwappedOrder = true;
        break;
    case IPF_BGRA32:
        bitsPerPixel = 32;
        break;
    case IPF_RGBA32:
        bitsPerPixel = 32;
        isSwappedOrder = true;
        break;
    case IPF_BGR48:
        bitsPerPixel = 48;
        break;
    case IPF_RGBA64:
        bitsPerPixel = 64;
        break;
    case IPF_BGRA64:
        bitsPerPixel = 64;
        isSwappedOrder = true;
        break;
    }
}

}  // namespace veltrosan
