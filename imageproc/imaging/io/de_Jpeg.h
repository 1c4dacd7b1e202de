#pragma once
#include "falvex/VTImageNode.h"

struct jpeg_decompress_struct;

namespace veltrosan {

class VT_JPEGNode : public VTImageNode {
public:
    VT_JPEGNode() { m_format = VTIF_JPEG; }
    VTImage* Load() override;
    int Save(const VTImage* image) override;
    // EXIF orientation 1..8 from the first saved APP1 marker, or -1.
    static int GetOrientation(jpeg_decompress_struct* decompressor);
    static int GetOrientationFromApp1(const unsigned char* data, unsigned int length);
};

}  // namespace veltrosan
