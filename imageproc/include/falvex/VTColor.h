#pragma once

#include "falvex/VTMatrix.h"
#include "ostrune/VTExport.h"

namespace veltrosan {

// Gray conversion, channel extraction, inversion and colour-space conversion.
class VT_API VTColor {
public:
    // Weights in thousandths, in memory order; weights that are negative or
    // do not sum to 1000 fall back to the standard conversion.
    static void Gray(const VTMatrix* src, VTMatrix* dst, float blueWeight, float greenWeight, float redWeight);
    static void GrayByOneChannel(const VTMatrix* src, VTMatrix* dst, int channel);
    static void InvertColor(const VTMatrix* src, VTMatrix* dst);
    static void ConvertColor(const VTMatrix* src, VTMatrix* dst, int code);
};

}  // namespace veltrosan
