#pragma once
#include "falvex/VTImageNode.h"
#include "imaging/io/VTRowTarget.h"

struct jpeg_decompress_struct;

namespace veltrosan {

class VT_JPEGNode : public VTImageNode {
public:
    VT_JPEGNode() { m_format = VTIF_JPEG; }
    VTImage* Load() override;
    // Decodes top row first into the caller's rows when libjpeg can deliver
    // the samples as they are kept: blue-green-red for colour files (when
    // colour), one byte a pixel for grey files (when grey). 1 when decoded,
    // 0 when the file needs Load (nothing is asked of target), -1 on failure.
    int LoadRows(bool colour, bool grey, VTRowTarget target, void* context);
    int Save(const VTImage* image) override;
    // EXIF orientation 1..8 from the first saved APP1 marker, or -1.
    static int GetOrientation(jpeg_decompress_struct* decompressor);
    static int GetOrientationFromApp1(const unsigned char* data, unsigned int length);
};

}  // namespace veltrosan
