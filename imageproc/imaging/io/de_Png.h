#pragma once
#include "falvex/VTImageNode.h"

namespace veltrosan {

class VT_PNGNode : public VTImageNode {
public:
    VT_PNGNode() { m_format = VTIF_PNG; }
    VTImage* Load() override;
    int Save(const VTImage* image) override;
};

}  // namespace veltrosan
