#pragma once
#include "falvex/VTImageNode.h"

namespace veltrosan {

// Windows bitmaps, read and written without an outside library.
class VT_BMPNode : public VTImageNode {
public:
    VT_BMPNode() { m_format = VTIF_BMP; }
    VTImage* Load() override;
    int Save(const VTImage* image) override;
};

}  // namespace veltrosan
