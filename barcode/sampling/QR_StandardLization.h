#pragma once

#include "sampling/All_StandardLization.h"

namespace veltrosan {
namespace kjq {

// Perspective deskew of a QR or DataMatrix zone before sampling. Callers pass
// the vertices reordered (QR 1, 0, 3, 2; DataMatrix 3, 0, 1, 2) and restore
// them from outPoints. The finder-pattern centres in use follow the image.
class QR_StandardLization : public All_StandardLization {
public:
    // The zone (vertices times scale) of image cropped with 16 x scale pixels,
    // turned by its angle when that is 4 degrees or more, and warped onto its
    // layout unless it is already axis-aligned; a refused warp leaves the
    // turned crop. transform (may be null; empty is identity) gains every
    // step from image to out. False only when nothing is left to work on.
    bool QRStandardlizedImage(VTMatrix* image, KJQ_CodeArea& area, int scale, VTMatrix* out,
                              VTPoint_<float>* outPoints, VTMatrix* transform);
    bool QRPerspectiveBasedOnPts(VTMatrix* image, KJQ_CodeArea& area, int scale, VTMatrix* out,
                                 VTPoint_<float>* outPoints, VTMatrix* transform);
};

}  // namespace kjq
}  // namespace veltrosan
