#pragma once

// Pixel layouts of CImageData buffers. Names give the byte (or 16-bit
// channel) order in memory; 16-bit values are little-endian.
enum ImagePixelFormat : int {
    IPF_BINARY = 0,           // 1 bit, MSB first; 0 black, 1 white
    IPF_BINARY_INVERTED = 1,  // 1 bit, MSB first; 0 white, 1 black
    IPF_GRAYSCALE = 2,        // 8-bit gray
    IPF_NV21 = 3,             // Y plane, then interleaved V,U at 2x2 subsampling
    IPF_RGB565 = 4,           // 16 bits: blue 0-4, green 5-10, red 11-15
    IPF_RGB555 = 5,           // 16 bits: blue 0-4, green 5-9, red 10-14
    IPF_BGR24 = 6,            // bytes B, G, R
    IPF_BGRA32 = 7,           // bytes B, G, R, A
    IPF_BGR48 = 8,            // three 16-bit channels
    IPF_RGBA64 = 9,           // four 16-bit channels, colour from channels 2, 1, 0
    IPF_RGBA32 = 10,          // bytes R, G, B, A
    IPF_BGRA64 = 11,          // four 16-bit channels, colour from channels 0, 1, 2
    IPF_RGB24 = 12,           // bytes R, G, B
    IPF_BINARY8 = 13,         // 8-bit gray holding only 0 and 255
    IPF_NV12 = 14,            // as NV21 with the chroma pairs U,V
};
