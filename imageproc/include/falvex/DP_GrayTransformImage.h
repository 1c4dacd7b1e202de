/*
 * Computes its matrix once from the colour-conversion parent and serves later requests from the
 * kept result.
 */
#pragma once

#include "falvex/DP_ColourConvertImage.h"
#include "falvex/VTLX_GrayscaleTransformationModeStruct.h"

namespace veltrosan {

// The grayscale image after one transformation mode (kept or inverted).
class VT_API DP_GrayTransformImage : public DP_Template<VTMatrix, DP_ColourConvertImage> {
public:
    DP_GrayTransformImage(DP_ColourConvertImage* parent, VTLX_GrayscaleTransformationModeStruct* mode);

    void CalcEntityData() override;
    VTMatrix* OutputImageData() const { return m_entity.get(); }
    // Returns a copy made through the pointer, so the mode given to the constructor must be
    // non-null and still alive.
    VTLX_GrayscaleTransformationModeStruct GetGrayscaleTransformationMode() const { return *m_mode; }

private:
    VTLX_GrayscaleTransformationModeStruct* m_mode;
};

}  // namespace veltrosan
