#pragma once
#include "falvex/VTImageNode.h"
#include "imaging/io/VTRowTarget.h"

namespace veltrosan {

class VT_PNGNode : public VTImageNode {
public:
    VT_PNGNode() { m_format = VTIF_PNG; }
    VTImage* Load() override;
    // Decodes top row first into the caller's rows when the file's pixels
    // come out of libpng as they are kept: 8-bit blue-green-red for colour
    // files, their alpha or transparent colour dropped (when colour), one
    // byte a pixel for 8-bit grey (when grey). 1 when decoded, 0 when the file needs Load (the
    // stream is back where it was, nothing is asked of target), -1 on failure.
    int LoadRows(bool colour, bool grey, VTRowTarget target, void* context);
    int Save(const VTImage* image) override;
};

}  // namespace veltrosan
