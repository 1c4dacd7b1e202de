#pragma once

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"

namespace veltrosan {
namespace kjq {

// The crops a zone's kind is re-judged on: its contours must still look
// like the code the locator took it for.

// window cut out of a grey image and binarized with its inner space filled
// (blocks of seven modules); null when the crop fails. transform: the
// crop's operate matrix, may be null.
VT_API VTRef<VTMatrix> BinarizedZoneCrop(const VTMatrix* gray, KJQ_CodeArea& window, float module,
                                         VTMatrix* transform, int maxThreads);
// window cut out of an image as it is; null when the crop fails.
VT_API VTRef<VTMatrix> PlainZoneCrop(const VTMatrix* image, KJQ_CodeArea& window, VTMatrix* transform);
// binary closed by half a module (at least 3) when window is thin against
// its image, so the contours of thin bars hold together; else binary.
VT_API VTRef<VTMatrix> ClosedIfThin(VTRef<VTMatrix> binary, const VTMatrix& image, const KJQ_CodeArea& window,
                                    float module);
// Whether a contour of binary passes the PDF417 block test for a zone of
// the given angle and size (its extent across the rows).
VT_API bool HoldsPdf417Block(VTRef<VTMatrix> binary, int angle, int size);

}  // namespace kjq
}  // namespace veltrosan
