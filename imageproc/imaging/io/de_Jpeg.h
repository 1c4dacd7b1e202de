#pragma once
#include <cstddef>
#include "falvex/VTImageNode.h"

struct jpeg_decompress_struct;

namespace veltrosan {

class VT_JPEGNode : public VTImageNode {
public:
    VT_JPEGNode() { m_format = VTIF_JPEG; }
    VTImage* Load() override;
    // Rows the caller owns for a picture of width x height pixels of
    // components bytes each; the top row and the distance between rows, or
    // null when they cannot be had.
    using RowTarget = unsigned char* (*)(void* context, int width, int height, int components, std::ptrdiff_t* step);
    // Decodes top row first into the caller's rows when libjpeg can deliver
    // the samples as they are kept: blue-green-red for colour files (when
    // colour), one byte a pixel for grey files (when grey). 1 when decoded,
    // 0 when the file needs Load (nothing is asked of target), -1 on failure.
    int LoadRows(bool colour, bool grey, RowTarget target, void* context);
    int Save(const VTImage* image) override;
    // EXIF orientation 1..8 from the first saved APP1 marker, or -1.
    static int GetOrientation(jpeg_decompress_struct* decompressor);
    static int GetOrientationFromApp1(const unsigned char* data, unsigned int length);
};

}  // namespace veltrosan
