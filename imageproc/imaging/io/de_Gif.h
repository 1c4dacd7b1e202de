#pragma once
#include "falvex/VTImageNode.h"

namespace veltrosan {

// First frame of a GIF file; read only.
class VT_GIFNode : public VTImageNode {
public:
    VT_GIFNode() { m_format = VTIF_GIF; }
    VTImage* Load() override;
    static void InterlaceData(unsigned char* destination, const unsigned char* source, int rowBytes, int rows);
};

}  // namespace veltrosan
