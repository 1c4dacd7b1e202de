#pragma once

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// Rectifies a QR or DataMatrix zone of src (vertices times scale) into an
// upright result, writing its four corners there and the perspective that
// maps src onto result. False when it cannot. The zone rectifier binds this
// when it loads; until then no zone is rectified this way.
using QRStandardizeFunc = bool (*)(VTMatrix* src, KJQ_CodeArea& area, int scale, VTMatrix* result,
                                   VTPoint_<float>* corners, VTMatrix* perspective);

VT_API void SetQRStandardizer(QRStandardizeFunc func);
VT_API QRStandardizeFunc GetQRStandardizer();

}  // namespace kjq
}  // namespace veltrosan
