#pragma once

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTPoint.h"
#include "twod/common/Result.h"

namespace veltrosan {
namespace kjq {

// Moving a located zone between images: duplicate test, transfer of its
// inner location details, the crop of its region and the range a decoded
// result clears. Operate matrices are 3x3 doubles, each step multiplied on
// the left, mapping zone coordinates into the current image.
class VT_API BarcodeImageProcess {
public:
    // True when every vertex of a pairs with a distinct vertex of b less than
    // dx apart horizontally and dy vertically (each vertex of a takes the
    // first unpaired one); zones of different located types never pair
    // unless anyType. same, when given, tells whether all paired offsets are
    // 0.
    static bool IsDuplicatedCodeArea(KJQ_CodeArea& a, KJQ_CodeArea& b, int dx, int dy, bool* same, bool anyType);

    // Maps the zone's finder, indicator and centre records through
    // transform and multiplies their sizes by scale; the vertices stay.
    static void TransferCodeAreaInnerPts(KJQ_CodeArea& area, const VTMatrix* transform, int scale,
                                         const VTMatrix* image);

    // dst := the zone's bounding region of image (coordinates times scale)
    // with a margin (-1: by located type), turned upright when the zone is
    // tilted, enlarged by upscale; operateMatrix (may be null) gains the
    // steps; a grey rotation fills mask. The inner records follow unless
    // keepInnerPts; the vertices stay. False without an image or when the
    // rotation leaves nothing (operateMatrix then keeps the steps so far).
    // shareUpright: an upright crop that is not enlarged stays a view of
    // image's pixels, for callers whose readers never write into it.
    static bool CropBarcodeRegion(const VTMatrix* image, KJQ_CodeArea& area, int scale, VTMatrix* dst, int margin,
                                  int borderValue, VTMatrix* operateMatrix, VTRef<VTMatrix>* mask, int upscale,
                                  bool keepInnerPts, bool shareUpright = false);

    // quad := the result's first four points, less the offset, over scale;
    // grown by 3 to 5 pixels unless the result is linear; kept inside a
    // width x height image. A result with fewer points leaves quad alone.
    static void GetSuccessResultClearRange(VTRef<zxing::Result>& result, VTPoint_<int>* quad, float scale,
                                           int offsetX, int offsetY, int width, int height);
};

}  // namespace kjq
}  // namespace veltrosan
