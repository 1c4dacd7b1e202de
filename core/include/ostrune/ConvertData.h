#pragma once

#include <vector>

#include "ostrune/ColourChannelUsageType.h"
#include "ostrune/ImagePixelFormat.h"
#include "ostrune/VTExport.h"

namespace veltrosan {

// Description of a source pixel buffer for VT_ConvertToGrayscale and
// VT_ConvertToRGB.
struct VT_API ConvertData {
    const unsigned char* bytes = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per source row
    int bitsPerPixel = 0;
    int dibReserved1 = 0;  // filled by the bitmap reader, not read here
    int dibReserved2 = 0;
    bool bottomUp = false;  // the first row in memory is the bottom row
    bool isRGB565 = false;
    bool isSwappedOrder = false;  // R,G,B for 24/32 bits, U,V for YUV, channel order for 64 bits
    bool isYUV = false;
    ColourChannelUsageType channelUsage = CCUT_UNSET;
    std::vector<unsigned char> palette;  // gray value per palette index
    // Bytes readable at bytes; negative when the caller does not know it
    // (then only the row layout is checked).
    long long bytesLength = -1;

    // Sets bitsPerPixel, the flags and the palette from a pixel format.
    void UpdateByFormat(ImagePixelFormat format);
};

}  // namespace veltrosan
