#pragma once

#include "falvex/DP_ScalingDownImage.h"
#include "falvex/VTLX_ColourConversionModeStruct.h"

namespace veltrosan {

// The grayscale image of the scaled-down colour image under one conversion mode.
class VT_API DP_ColourConvertImage : public DP_Template<VTMatrix, DP_ScalingDownImage> {
public:
    // mode: not owned, its hash value text filled.
    DP_ColourConvertImage(DP_ScalingDownImage* parent, VTLX_ColourConversionModeStruct* mode);

    void CalcEntityData() override;
    VTMatrix* OutputImageData() const { return m_entity.get(); }
    VTLX_ColourConversionModeStruct GetColourConversionModeMode() const { return *m_mode; }

private:
    VTLX_ColourConversionModeStruct* m_mode;
};

}  // namespace veltrosan
