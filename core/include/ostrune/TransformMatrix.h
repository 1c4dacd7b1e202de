#pragma once

#include "ostrune/VTExport.h"

namespace veltrosan {

// 3x3 row-major matrices of doubles, as the rotation transforms of images use.
VT_API void InitTransformMatrix(double* m);
// Writes the inverse when the determinant is not 0; otherwise leaves inverse as it was.
VT_API void InvertMatrix3_3(const double* m, double* inverse);

}  // namespace veltrosan
