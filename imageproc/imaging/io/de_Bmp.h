#pragma once
#include "falvex/VTImageNode.h"
#include "imaging/io/VTRowTarget.h"

namespace veltrosan {

// Windows bitmaps, read and written without an outside library.
class VT_BMPNode : public VTImageNode {
public:
    VT_BMPNode() { m_format = VTIF_BMP; }
    VTImage* Load() override;
    // Reads 24-bit files (when colour) top row first into the caller's rows,
    // which keep blue-green-red pixels as the file does. 1 when read, 0 when
    // the file needs Load (the stream is back where it was, nothing is asked
    // of target), -1 on failure.
    int LoadRows(bool colour, bool grey, VTRowTarget target, void* context);
    int Save(const VTImage* image) override;
};

}  // namespace veltrosan
